#pragma once

#include <QLocale>
#include <QString>

namespace platform {

// The regional date settings that the date forms depend on.
struct RegionalSettings {
    // 1 selects the month-first (United States) order; any other value the
    // day-first order.
    int countryCode = 1;
    QString shortDatePicture = QStringLiteral("dd/mm/yy");
    QString longDatePicture = QStringLiteral("dd MMMM YYYY");
};

// Keys iCountry, sShortDate and sLongDate of section [intl] of the program ini
// where present (a picture only when not empty); each missing key comes from
// the system locale, or from the defaults above when the locale is the neutral
// "C" locale.
RegionalSettings ReadRegionalSettings(const QString& programIniPath);

// The same with the given locale in place of the system locale.
RegionalSettings ReadRegionalSettings(const QString& programIniPath, const QLocale& locale);

// The telephone-style country code of a territory as the regional settings
// give it (United States 1, Canada 2, United Kingdom 44, Germany 49 ...); for
// a territory without one, 1 when the locale writes the month before the day
// and 0 otherwise.
int CountryCodeOf(const QLocale& locale);

} // namespace platform
