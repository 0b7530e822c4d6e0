/*
 * Checks the password scrambler end to end. It round-trips text with non-ASCII characters, maps
 * empty to empty, turns each character into three digits and gives no value for a two-digit input.
 * The key comes from ScrambleKey, which takes a 52-character ScrambleKey from the ini's Password
 * section and falls back to DefaultScrambleKey when the file is missing or the value is short.
 */
#include "carddb/PasswordScramble.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

using namespace carddb;

TEST(PasswordScramble, RoundTripsAndUsesTheConfiguredKey)
{
    const QString key = DefaultScrambleKey();
    ASSERT_EQ(key.size(), 52);
    EXPECT_EQ(PWencrypt(QString(), key), QString());
    const QString plain = QStringLiteral("unset lock! \u00e9\u00ff");
    const QString scrambled = PWencrypt(plain, key);
    EXPECT_EQ(scrambled.size(), plain.size() * 3);
    // The first group is key[0]'s code plus the code of 'u' (117), zero-padded to three digits.
    EXPECT_EQ(scrambled.left(3), QString::number(key[0].unicode() + 'u').rightJustified(3, QLatin1Char('0')));
    EXPECT_EQ(PWdecrypt(scrambled, key), plain);
    EXPECT_FALSE(PWdecrypt(QStringLiteral("12"), key).has_value());

    testsupport::TempHome tmp;
    const QString ini = tmp.file(QStringLiteral("Ini/velcat32.ini"));
    EXPECT_EQ(ScrambleKey(ini), key);
    const QString other(52, QLatin1Char('k'));
    tmp.write(QStringLiteral("Ini/velcat32.ini"), "[Password]\nScrambleKey=" + other.toLatin1() + "\n");
    EXPECT_EQ(ScrambleKey(ini), other);
    tmp.write(QStringLiteral("Ini/velcat32.ini"), "[Password]\nScrambleKey=short\n");
    EXPECT_EQ(ScrambleKey(ini), key);
}
