#pragma once

#include "platform/core/RegionalSettings.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <array>
#include <optional>

// The card date's text forms and the printed forms of dates and times.
//  display form: "05 Jan 2001" (day-first) or "Jan 05 2001" (country code 1)
//  stored form:  "01,05,2001" (month, day, year; "%02d,%02d,%04d")
//  compact form: "01052001"
// Country code 1 selects the month-first order, any other value the
// day-first order; callers resolve the code from the regional settings.
// Month and weekday names are English whatever the locale.
namespace render {

enum class DateStyle { Short = 1, Medium = 2, Long = 3 };

// From the first letter of CTRL.DATEFORMAT: L/l long, M/m medium, else short.
DateStyle DateStyleFromFormat(const QString& dateFormat);

// The date in display form ("Sept" for September). An invalid date gives the
// month "XXX " with day and year 0: "00 XXX 0".
QString TodayText(int countryCode);
QString TodayText(int countryCode, const QDate& today);

// Three numbers as "%d,%d,%d" reads them: blanks before each number and a
// sign are taken, reading stops at the first mismatch, and the numbers not
// read stay 0 ("5,x,2" gives 5, 0, 0).
struct CommaNumbers {
    std::array<int, 3> values{};
    int read = 0;   // how many were read
};
CommaNumbers ScanCommaNumbers(const QString& text);

// Month, day and year are read as "%d,%d,%d" would read them; a number that
// cannot be read counts as 0. The day is printed "%02d", the year "%d"; a
// month outside 1..11 shows as "Dec", so "" gives "00 Dec 0".
QString StoredToDisplay(const QString& stored, int countryCode);

// The words of the display form (separated by one or more spaces; missing
// words are empty, extra words ignored) become month, day and year. The
// month comes from the letters of the month word without regard to case
// (an unknown or empty word gives "01"); the day and year words are copied
// as typed, so "5 Jan 2001" gives "01,5,2001".
enum class StoredForm { Stored, Compact };
QString DisplayToStored(const QString& display, int countryCode, StoredForm form = StoredForm::Stored);

// A date as an operator types it, as its stored form "MM,DD,YYYY" (zero
// padded): three parts separated by blanks, '/', '-', '.' or ',', in the
// order the country code gives (month first for 1, day first otherwise);
// the month as a number or a word of at least three letters of its English
// name, the year in four digits. nullopt for anything that is not a real
// date.
std::optional<QString> TypedDateToStored(const QString& typed, int countryCode);

// Adds one part of the increment: years when not 0, else months when not 0,
// else days. The result is always a real calendar date in display form:
// a day past the end of the month carries on into the following months as
// often as needed (31 Jan 2001 + 1 month → 03 Mar 2001), months carry into
// years, negative parts count back, and leap years follow the Gregorian
// rule. Empty when the text does not give a month, day and year, or when the
// result falls outside the years 1 to 9999.
QString AddToDate(const QString& display, int days, int months, int years, int countryCode);

// The printed text of a display-form date: medium style as "%d-%b-%Y"
// (5-Jan-2001); short and long styles through the regional picture of the
// style (runs of letters are tokens such as "dd", "MMM", "yyyy"; unknown tokens
// are dropped, other characters copied). An empty picture prints nothing.
// A text that is not a real calendar date is returned as typed.
QString FormatDateForPrint(const QString& display, DateStyle style, const platform::RegionalSettings& regional);

// "%d:%02d " followed by "am" or "pm", on a 12-hour clock with hour 0 shown
// as 12 ("12:00 am", "12:00 pm", "11:59 pm"). An invalid time gives "".
QString TimeText();
QString TimeText(const QTime& now);

} // namespace render
