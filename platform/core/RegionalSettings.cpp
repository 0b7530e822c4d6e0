/*
 * Builds the date settings in two layers. The struct defaults are replaced by the locale's country
 * code and date pictures unless the locale is "C", and then any [intl] key in the program ini
 * replaces those. The country code comes from a fixed territory table, or from the order of day
 * and month letters in the locale's short date picture when the territory is not in the table.
 */
#include "platform/core/RegionalSettings.h"

#include "platform/core/ProfileFile.h"

#include <QHash>

namespace platform {

namespace {

// Section names are matched without regard to case by ProfileFile, so "[INTL]" in the file also
// counts.
const QString kSection = QStringLiteral("intl");

// Country codes as the Windows regional settings number them (iCountry):
// the international dialling code, except Canada (2); the North American
// numbering area shares 1.
int KnownCountryCode(QLocale::Territory territory)
{
    using T = QLocale::Territory;
    // The table is built once, on the first call, and shared by every later call. Codes are the
    // territory's dialling code except Canada, and several territories share one code (1, 7, 33,
    // 41).
    static const QHash<T, int> codes = {
        {T::UnitedStates, 1}, {T::PuertoRico, 1}, {T::UnitedStatesVirginIslands, 1},
        {T::UnitedStatesOutlyingIslands, 1}, {T::Guam, 1}, {T::AmericanSamoa, 1},
        {T::NorthernMarianaIslands, 1}, {T::Jamaica, 1}, {T::DominicanRepublic, 1},
        {T::TrinidadAndTobago, 1}, {T::Bahamas, 1}, {T::Barbados, 1}, {T::Bermuda, 1},
        {T::Canada, 2},
        {T::Egypt, 20}, {T::SouthAfrica, 27}, {T::Greece, 30}, {T::Netherlands, 31},
        {T::Belgium, 32}, {T::France, 33}, {T::Monaco, 33}, {T::Spain, 34},
        {T::Hungary, 36}, {T::Italy, 39}, {T::Romania, 40}, {T::Switzerland, 41},
        {T::Liechtenstein, 41}, {T::Austria, 43}, {T::UnitedKingdom, 44}, {T::Denmark, 45},
        {T::Sweden, 46}, {T::Norway, 47}, {T::Poland, 48}, {T::Germany, 49},
        {T::Peru, 51}, {T::Mexico, 52}, {T::Argentina, 54}, {T::Brazil, 55},
        {T::Chile, 56}, {T::Colombia, 57}, {T::Venezuela, 58}, {T::Malaysia, 60},
        {T::Australia, 61}, {T::Indonesia, 62}, {T::Philippines, 63}, {T::NewZealand, 64},
        {T::Singapore, 65}, {T::Thailand, 66}, {T::Japan, 81}, {T::SouthKorea, 82},
        {T::Vietnam, 84}, {T::China, 86}, {T::Turkey, 90}, {T::India, 91},
        {T::Pakistan, 92}, {T::Iran, 981}, {T::Morocco, 212}, {T::Algeria, 213},
        {T::Tunisia, 216}, {T::Libya, 218}, {T::Kenya, 254}, {T::Zimbabwe, 263},
        {T::FaroeIslands, 298}, {T::Portugal, 351}, {T::Luxembourg, 352}, {T::Ireland, 353},
        {T::Iceland, 354}, {T::Albania, 355}, {T::Finland, 358}, {T::Bulgaria, 359},
        {T::Lithuania, 370}, {T::Latvia, 371}, {T::Estonia, 372}, {T::Armenia, 374},
        {T::Belarus, 375}, {T::Ukraine, 380}, {T::Serbia, 381}, {T::Croatia, 385},
        {T::Slovenia, 386}, {T::Macedonia, 389}, {T::Czechia, 420}, {T::Slovakia, 421},
        {T::Belize, 501}, {T::Guatemala, 502}, {T::ElSalvador, 503}, {T::Honduras, 504},
        {T::Nicaragua, 505}, {T::CostaRica, 506}, {T::Panama, 507}, {T::Bolivia, 591},
        {T::Ecuador, 593}, {T::Paraguay, 595}, {T::Uruguay, 598}, {T::Brunei, 673},
        {T::HongKong, 852}, {T::Macao, 853}, {T::Taiwan, 886}, {T::Maldives, 960},
        {T::Lebanon, 961}, {T::Jordan, 962}, {T::Syria, 963}, {T::Iraq, 964},
        {T::Kuwait, 965}, {T::SaudiArabia, 966}, {T::Yemen, 967}, {T::Oman, 968},
        {T::UnitedArabEmirates, 971}, {T::Israel, 972}, {T::Bahrain, 973}, {T::Qatar, 974},
        {T::Mongolia, 976}, {T::Azerbaijan, 994}, {T::Georgia, 995}, {T::Kyrgyzstan, 996},
        {T::Russia, 7}, {T::Kazakhstan, 7}, {T::Uzbekistan, 7},
    };
    // -1 marks a territory absent from the table; CountryCodeOf treats any negative value as "not
    // known".
    return codes.value(territory, -1);
}

// True when the first day or month letter of the picture (outside quoted
// text) is a month letter.
bool MonthFirst(const QString& picture)
{
    // Each apostrophe toggles quoting, so letters inside quoted literal text are skipped. For
    // example "M/d/yy" returns true at the first letter, "dd.MM.yyyy" returns false, and "'Mon' d
    // MMM" skips the quoted M and returns false at d.
    bool quoted = false;
    for (const QChar c : picture) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('M'))
            return true;
        else if (!quoted && c == QLatin1Char('d'))
            return false;
    }
    // A picture with neither letter counts as day-first, so CountryCodeOf yields 0.
    return false;
}

} // namespace

int CountryCodeOf(const QLocale& locale)
{
    const int known = KnownCountryCode(locale.territory());
    if (known >= 0)
        return known;
    // Example: an unlisted territory whose short format is "M/d/yy" gives 1 (month-first);
    // "d/M/yy" gives 0.
    return MonthFirst(locale.dateFormat(QLocale::ShortFormat)) ? 1 : 0;
}

RegionalSettings ReadRegionalSettings(const QString& programIniPath)
{
    return ReadRegionalSettings(programIniPath, QLocale::system());
}

RegionalSettings ReadRegionalSettings(const QString& programIniPath, const QLocale& locale)
{
    RegionalSettings settings;
    // For the "C" locale the struct defaults stay: 1, "dd/mm/yy" and "dd MMMM YYYY".
    if (locale.language() != QLocale::C) {
        settings.countryCode = CountryCodeOf(locale);
        settings.shortDatePicture = locale.dateFormat(QLocale::ShortFormat);
        settings.longDatePicture = locale.dateFormat(QLocale::LongFormat);
    }

    // The ini is opened afresh here; a missing file or section leaves every locale value in place.
    const ProfileFile ini(programIniPath);
    // The locale's code is the default only when the key is absent. A present but non-numeric
    // value such as "us" reads as 0, which selects day-first order.
    settings.countryCode = ini.readInt(kSection, QStringLiteral("iCountry"), settings.countryCode);
    // An empty picture would print an empty date: it counts as missing.
    const QString shortPicture = ini.readString(kSection, QStringLiteral("sShortDate"));
    if (!shortPicture.isEmpty())
        settings.shortDatePicture = shortPicture;
    const QString longPicture = ini.readString(kSection, QStringLiteral("sLongDate"));
    if (!longPicture.isEmpty())
        settings.longDatePicture = longPicture;
    return settings;
}

} // namespace platform
