/*
 * Scrambles a password into decimal digits and back with a text key: each character's code is
 * added to the code of the key character at the same position, cycling through the key, and
 * written as three digits. PWdecrypt subtracts the same codes.
 */
#include "carddb/PasswordScramble.h"

#include "platform/core/ProfileFile.h"

namespace carddb {

QString DefaultScrambleKey()
{
    return QStringLiteral("UJZpDEiGXlDgNCFbaEPFjbDkHOoolDklZDOCjISaJiHkTjrLGlko");
}

QString ScrambleKey(const QString& designerIniPath)
{
    const QString key = platform::ProfileFile(designerIniPath)
                            .readString(QStringLiteral("Password"), QStringLiteral("ScrambleKey"));
    // Any stored key not exactly 52 characters long, a missing one included, gives way to the
    // default.
    return key.size() == 52 ? key : DefaultScrambleKey();
}

namespace {

// Characters above 255 become '?', so they do not come back from PWdecrypt.
int Code(QChar c) { return c.unicode() < 256 ? c.unicode() : '?'; }

} // namespace

QString PWencrypt(const QString& plain, const QString& key)
{
    if (key.isEmpty())
        return QString();
    QString out;
    out.reserve(plain.size() * 3);
    for (int i = 0; i < plain.size(); ++i) {
        const int sum = Code(key[i % key.size()]) + Code(plain[i]);
        // A sum is at most 510, so three digits suffice: 65 plus 98 gives "163".
        out += QStringLiteral("%1").arg(sum, 3, 10, QLatin1Char('0'));
    }
    return out;
}

std::optional<QString> PWdecrypt(const QString& scrambled, const QString& key)
{
    if (key.isEmpty() || scrambled.size() % 3 != 0)
        return std::nullopt;
    QString out;
    for (int i = 0; i < scrambled.size() / 3; ++i) {
        bool ok = false;
        const int sum = scrambled.mid(i * 3, 3).toInt(&ok);
        const int code = sum - Code(key[i % key.size()]);
        if (!ok || code < 0 || code > 255)
            return std::nullopt;
        out += QChar(code);
    }
    return out;
}

} // namespace carddb
