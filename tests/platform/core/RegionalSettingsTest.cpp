/*
 * Tests ReadRegionalSettings, which takes the country code and the short and long date pictures
 * from the [intl] keys iCountry, sShortDate and sLongDate of an ini file and, for keys that are
 * missing or empty, from a QLocale, and tests CountryCodeOf, which maps a locale to a country
 * code. The C locale gives fixed defaults. The one-argument form is checked in a child process
 * started with LC_ALL and LANG set to C, which must give those same defaults.
 */
#include "platform/core/RegionalSettings.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace {

using platform::ReadRegionalSettings;
using platform::RegionalSettings;

const QLocale kUnitedStates(QLocale::English, QLocale::UnitedStates);
const QLocale kGermany(QLocale::German, QLocale::Germany);

TEST(RegionalSettingsTest, IniKeysWinOverTheLocale)
{
    testsupport::TempHome home;
    // Section and key names match regardless of case ([INTL], icountry, SLONGDATE), and the
    // [Print] section has no effect.
    home.write("Ini/Velkarion.ini",
               "[Print]\nCopies=1\n[INTL]\nicountry=44\nsShortDate=dd/MM/yyyy\nSLONGDATE=dddd d MMMM yyyy\n");
    const RegionalSettings s = ReadRegionalSettings(home.file("Ini/Velkarion.ini"), kUnitedStates);
    EXPECT_EQ(s.countryCode, 44);
    EXPECT_EQ(s.shortDatePicture, "dd/MM/yyyy");
    EXPECT_EQ(s.longDatePicture, "dddd d MMMM yyyy");
}

TEST(RegionalSettingsTest, MissingOrEmptyKeysComeFromTheLocale)
{
    testsupport::TempHome home;
    // iCountry=1 wins over Germany's own code, while the empty sShortDate and the absent sLongDate
    // both take Germany's formats.
    home.write("Ini/Velkarion.ini", "[intl]\niCountry=1\nsShortDate=\n");
    const RegionalSettings s = ReadRegionalSettings(home.file("Ini/Velkarion.ini"), kGermany);
    EXPECT_EQ(s.countryCode, 1);
    EXPECT_EQ(s.shortDatePicture, kGermany.dateFormat(QLocale::ShortFormat));
    EXPECT_EQ(s.longDatePicture, kGermany.dateFormat(QLocale::LongFormat));

    // With no file at all every value comes from the locale: 1 and "M/d/yy" for the United States.
    const RegionalSettings us = ReadRegionalSettings(home.dir() + "/none.ini", kUnitedStates);
    EXPECT_EQ(us.countryCode, 1);
    EXPECT_EQ(us.shortDatePicture, "M/d/yy");
}

TEST(RegionalSettingsTest, CLocaleGivesTheFixedDefaults)
{
    testsupport::TempHome home;
    const RegionalSettings s = ReadRegionalSettings(home.dir() + "/none.ini", QLocale::c());
    EXPECT_EQ(s.countryCode, 1);
    // These exact strings, not any locale's formats, are what the C locale must produce.
    EXPECT_EQ(s.shortDatePicture, "dd/mm/yy");
    EXPECT_EQ(s.longDatePicture, "dd MMMM YYYY");
}

// Both Canadian locales give 2, so the code follows the country rather than the language.
TEST(RegionalSettingsTest, CountryCodeOfLocales)
{
    const struct {
        QLocale locale;
        int expected;
    } cases[] = {
        {kUnitedStates, 1},
        {QLocale(QLocale::English, QLocale::Canada), 2},
        {QLocale(QLocale::French, QLocale::Canada), 2},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), 44},
        {kGermany, 49},
        {QLocale(QLocale::French, QLocale::France), 33},
        {QLocale(QLocale::English, QLocale::MarshallIslands), 1}, // no code of its own, month first
        {QLocale(QLocale::English, QLocale::Gibraltar), 0}, // no code of its own, day first
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::CountryCodeOf(c.locale), c.expected) << c.locale.name().toStdString();
}

// Child: the system locale of a process started with LC_ALL=C.
TEST(RegionalSettingsChild, SystemCLocale)
{
    if (!testsupport::IsChildRole("RegionalSettingsChild.SystemCLocale"))
        GTEST_SKIP() << "runs only as a child of RegionalSettingsTest";
    // The one-argument call reads the ini file and takes no locale from the caller; the parent
    // started this process with a C locale environment.
    const RegionalSettings s = ReadRegionalSettings(testsupport::ChildArgument("VELK_CHILD_FILE"));
    EXPECT_EQ(s.countryCode, 1);
    EXPECT_EQ(s.shortDatePicture, "dd/mm/yy");
    EXPECT_EQ(s.longDatePicture, "dd MMMM YYYY");
}

TEST(RegionalSettingsTest, SystemCLocaleGivesTheFixedDefaults)
{
    testsupport::TempHome home;
    // LANGUAGE is cleared along with LC_ALL and LANG, and the settings file does not exist, so
    // every value must come from the fixed defaults.
    testsupport::ChildProcess child("RegionalSettingsChild.SystemCLocale",
                                  {{"LC_ALL", "C"}, {"LANG", "C"}, {"LANGUAGE", ""},
                                   {"VELK_CHILD_FILE", home.dir() + "/none.ini"}});
    EXPECT_TRUE(child.passed()) << child.output().toStdString();
}

} // namespace
