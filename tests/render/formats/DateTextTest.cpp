/*
 * Tests the date text conversions. Dates are stored as "month,day,year" numbers and shown as
 * display text whose order follows the country code. TodayText builds the display text that
 * DisplayToStored, StoredToDisplay, AddToDate and FormatDateForPrint take in, so most cases chain
 * these calls. Further cases cover typed-date parsing, the twelve-hour time text and the
 * scanf-like reading of comma-separated numbers. Every expectation states a literal result, and
 * those literals are the behaviour to keep when changing the code.
 */
#include "render/formats/DateText.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>

namespace {

constexpr int kUs = 1;  // month-first order
constexpr int kUk = 44; // day-first order

// Builds regional settings with only the country and the pictures set; the long picture is empty
// unless given.
platform::RegionalSettings Regional(int country, const QString& shortPicture, const QString& longPicture = {})
{
    platform::RegionalSettings r;
    r.countryCode = country;
    r.shortDatePicture = shortPicture;
    r.longDatePicture = longPicture;
    return r;
}

// The style comes from the first letter alone, in either case: l gives Long, m gives Medium, and
// any other letter or an empty format gives Short.
TEST(DateStyle, FromFirstLetterOfDateFormat)
{
    EXPECT_EQ(render::DateStyleFromFormat("ldd MMMM yyyy"), render::DateStyle::Long);
    EXPECT_EQ(render::DateStyleFromFormat("Ldd"), render::DateStyle::Long);
    EXPECT_EQ(render::DateStyleFromFormat("mdd/MM/yy"), render::DateStyle::Medium);
    EXPECT_EQ(render::DateStyleFromFormat("M"), render::DateStyle::Medium);
    EXPECT_EQ(render::DateStyleFromFormat("sdd/MM/yy"), render::DateStyle::Short);
    EXPECT_EQ(render::DateStyleFromFormat("x"), render::DateStyle::Short);
    EXPECT_EQ(render::DateStyleFromFormat(""), render::DateStyle::Short);
}

// Country 0 falls back to day-first order, September is shown with four letters, and an invalid
// QDate gives the fixed text "00 XXX 0".
TEST(TodayText, OrderFollowsCountryAndSeptemberHasFourLetters)
{
    EXPECT_EQ(render::TodayText(kUs, QDate(2001, 1, 5)), "Jan 05 2001");
    EXPECT_EQ(render::TodayText(kUk, QDate(2001, 1, 5)), "05 Jan 2001");
    EXPECT_EQ(render::TodayText(0, QDate(2001, 1, 5)), "05 Jan 2001");
    EXPECT_EQ(render::TodayText(kUk, QDate(2001, 9, 30)), "30 Sept 2001");
    EXPECT_EQ(render::TodayText(kUs, QDate(2001, 12, 31)), "Dec 31 2001");
    EXPECT_EQ(render::TodayText(kUk, QDate()), "00 XXX 0");
}

// The clock is read before and after the call, so the test still passes when midnight falls
// between the two reads.
TEST(TodayText, CurrentDateIsTodayInDisplayForm)
{
    const QDate before = QDate::currentDate();
    const QString text = render::TodayText(kUk);
    const QDate after = QDate::currentDate();
    EXPECT_TRUE(text == render::TodayText(kUk, before) || text == render::TodayText(kUk, after)) << text.toStdString();
}

// The stored text is read as month, then day, then year, and the display keeps the country's
// order. A month that cannot be used prints as Dec, and any number that is not read stays 0. The
// day 99999999999 is beyond int range and prints as 2147483647 rather than wrapping.
TEST(StoredToDisplay, BothOrdersAndOutOfRangeMonths)
{
    struct Case {
        const char* stored;
        int country;
        const char* display;
    };
    // With semicolons, only the month 03 is read, so the day and year stay 0 and give "00 Mar 0".
    const Case cases[] = {
        {"01,05,2001", kUk, "05 Jan 2001"},
        {"01,05,2001", kUs, "Jan 05 2001"},
        {"09,15,2001", kUk, "15 Sept 2001"},
        {"11,30,1999", kUs, "Nov 30 1999"},
        {"12,25,2001", kUk, "25 Dec 2001"},
        {"1,5,2001", kUk, "05 Jan 2001"},      // read as numbers
        {" 2, 7, 2003", kUk, "07 Feb 2003"},   // blanks before numbers
        {"13,05,2001", kUk, "05 Dec 2001"},    // month outside 1..11 → Dec
        {"00,05,2001", kUs, "Dec 05 2001"},
        {"-3,05,2001", kUk, "05 Dec 2001"},
        {"", kUk, "00 Dec 0"},                 // nothing read: all numbers 0
        {"garbage", kUs, "Dec 00 0"},
        {"03,17", kUk, "17 Mar 0"},            // year missing
        {"03;17;2001", kUk, "00 Mar 0"},       // wrong separator stops reading
        {"05,99999999999,2001", kUk, "2147483647 May 2001"}, // clamped, no crash
    };
    for (const Case& c : cases)
        EXPECT_EQ(render::StoredToDisplay(c.stored, c.country), c.display) << c.stored << " country " << c.country;
}

// Month words are matched case-insensitively, and "Sep" and "Sept" both give 09. Some three-letter
// words that are not month names still map to one, as Axg to 08, Jxn to 06 and Mxy to 05. Shorter
// words, digits and unknown words give 01.
TEST(DisplayToStored, MonthWordsByTheirLetters)
{
    struct Case {
        const char* word;
        const char* month;
    };
    const Case cases[] = {
        {"Jan", "01"}, {"Feb", "02"}, {"Mar", "03"}, {"Apr", "04"}, {"May", "05"}, {"Jun", "06"},
        {"Jul", "07"}, {"Aug", "08"}, {"Sept", "09"}, {"Sep", "09"}, {"Oct", "10"}, {"Nov", "11"},
        {"Dec", "12"}, {"JANUARY", "01"}, {"july", "07"}, {"jUnE", "06"}, {"march", "03"},
        {"AUGUST", "08"}, {"april", "04"}, {"Ax", "01"}, {"Ag", "01"}, {"Ar", "01"}, {"Axg", "08"}, {"Ju", "01"}, {"Mai", "01"},
        {"Jxn", "06"}, {"Mxy", "05"}, {"Zzz", "01"}, {"12", "01"}, {"J", "01"}, {"M", "01"},
    };
    // Each word is checked in both orders, after the day for day-first and before it for
    // month-first, and the stored form is month-first in both.
    for (const Case& c : cases) {
        EXPECT_EQ(render::DisplayToStored(QStringLiteral("05 %1 2001").arg(c.word), kUk),
                  QStringLiteral("%1,05,2001").arg(c.month))
            << c.word;
        EXPECT_EQ(render::DisplayToStored(QStringLiteral("%1 05 2001").arg(c.word), kUs),
                  QStringLiteral("%1,05,2001").arg(c.month))
            << c.word;
    }
}

// The day and year are copied as typed, not padded: "5 Jan 01" gives "01,5,01". Compact form joins
// the three parts without commas. When month-first text is read with the day-first order, "05"
// lands in the month slot and gives 01, and "Jan" is copied as the day.
TEST(DisplayToStored, DayAndYearAsTypedAndCompactForm)
{
    EXPECT_EQ(render::DisplayToStored("05 Jan 2001", kUk), "01,05,2001");
    EXPECT_EQ(render::DisplayToStored("Jan 05 2001", kUs), "01,05,2001");
    EXPECT_EQ(render::DisplayToStored("5 Jan 01", kUk), "01,5,01");
    EXPECT_EQ(render::DisplayToStored("05 Jan 2001", kUk, render::StoredForm::Compact), "01052001");
    EXPECT_EQ(render::DisplayToStored("Sept 30 2001", kUs, render::StoredForm::Compact), "09302001");
    // The order is the country's, not the text's.
    EXPECT_EQ(render::DisplayToStored("Jan 05 2001", kUk), "01,Jan,2001");
}

// Empty text still gives month 01 with an empty day and year. Runs of blanks are skipped, and
// anything after the year, such as a time, is dropped.
TEST(DisplayToStored, IrregularTextGivesDefinedResult)
{
    EXPECT_EQ(render::DisplayToStored("", kUk), "01,,");
    EXPECT_EQ(render::DisplayToStored("", kUs, render::StoredForm::Compact), "01");
    EXPECT_EQ(render::DisplayToStored("05 Feb", kUk), "02,05,");
    EXPECT_EQ(render::DisplayToStored("  05   Feb  2001 ", kUk), "02,05,2001");
    EXPECT_EQ(render::DisplayToStored("05 Feb 2001 10:30", kUk), "02,05,2001");
}

// Uses the day month*2 of 2001, for example 12 June. The four checks make the two conversions, and
// their compositions in either direction, exact inverses.
TEST(DateForms, RoundTripsInBothOrders)
{
    for (int country : {kUs, kUk}) {
        for (int month = 1; month <= 12; ++month) {
            const QDate date(2001, month, month * 2);
            const QString display = render::TodayText(country, date);
            // Zero padding matches the two-digit day and month that TodayText produces, so the
            // strings compare equal.
            const QString stored = QString::asprintf("%02d,%02d,%04d", month, month * 2, 2001);
            EXPECT_EQ(render::DisplayToStored(display, country), stored) << display.toStdString();
            EXPECT_EQ(render::StoredToDisplay(stored, country), display) << stored.toStdString();
            EXPECT_EQ(render::StoredToDisplay(render::DisplayToStored(display, country), country), display);
            EXPECT_EQ(render::DisplayToStored(render::StoredToDisplay(stored, country), country), stored);
        }
    }
}

// One AddToDate case: the base display text, the three increment parts and the expected display
// text.
struct AddCase {
    const char* base;
    int days;
    int months;
    int years;
    const char* result;
};

// Runs each case under one country and prints the base and all parts when a case fails.
void ExpectAdds(const AddCase* begin, const AddCase* end, int country)
{
    for (const AddCase* c = begin; c != end; ++c)
        EXPECT_EQ(render::AddToDate(c->base, c->days, c->months, c->years, country), c->result)
            << c->base << " +" << c->days << "d +" << c->months << "m +" << c->years << "y";
}

// Only one part of the increment is applied: years win over months, and months win over days. The
// change carries across month and year ends, as with 31 Dec plus one day giving 01 Jan of the next
// year.
TEST(AddToDate, OnePartOfTheIncrementWithCarry)
{
    const AddCase cases[] = {
        {"30 Jan 2001", 5, 0, 0, "04 Feb 2001"},
        {"28 Feb 2000", 1, 0, 0, "29 Feb 2000"},
        {"28 Feb 2001", 1, 0, 0, "01 Mar 2001"},
        {"30 Apr 2001", 1, 0, 0, "01 May 2001"},
        {"31 Dec 2001", 1, 0, 0, "01 Jan 2002"},
        {"15 Dec 2001", 0, 12, 0, "15 Dec 2002"},
        {"15 Nov 2001", 0, 2, 0, "15 Jan 2002"},
        {"15 Jan 2001", 0, 6, 1, "15 Jan 2002"},  // years win over months
        {"15 Jan 2001", 10, 6, 0, "15 Jul 2001"}, // months win over days
        {"15 Jan 2001", 10, 0, 2, "15 Jan 2003"},
        {"15 Sept 2001", 0, 0, 0, "15 Sept 2001"},
    };
    ExpectAdds(std::begin(cases), std::end(cases), kUk);
}

// Results are normalised to real dates. 31 Jan plus one month is 31 Feb, which carries on to 03
// Mar in 2001 and to 02 Mar in the leap year 2000. Negative parts count back.
TEST(AddToDate, ResultIsARealCalendarDate)
{
    const AddCase cases[] = {
        {"28 Feb 1900", 1, 0, 0, "01 Mar 1900"}, // 1900 is not a leap year
        {"28 Feb 2100", 1, 0, 0, "01 Mar 2100"}, // nor is 2100
        {"28 Feb 2004", 1, 0, 0, "29 Feb 2004"},
        {"15 Jan 2001", 60, 0, 0, "16 Mar 2001"}, // through February and into March
        {"31 Jan 2001", 400, 0, 0, "07 Mar 2002"},
        {"31 Jan 2001", 0, 1, 0, "03 Mar 2001"},  // 31 Feb carries on
        {"31 Jan 2000", 0, 1, 0, "02 Mar 2000"},
        {"29 Feb 2000", 0, 0, 1, "01 Mar 2001"},
        {"29 Feb 2000", 0, 0, 4, "29 Feb 2004"},
        {"31 Mar 2001", 0, 25, 0, "01 May 2003"},
        {"05 Mar 2001", -5, 0, 0, "28 Feb 2001"}, // negative parts count back
        {"15 Jan 2001", 0, -1, 0, "15 Dec 2000"},
        {"15 Jan 2001", 0, -13, 0, "15 Dec 1999"},
        {"15 Jan 2001", 0, 0, -1, "15 Jan 2000"},
        {"32 Jan 2001", 0, 0, 0, "01 Feb 2001"},  // a typed day past the month carries too
    };
    ExpectAdds(std::begin(cases), std::end(cases), kUk);
}

// Month-first text is read and written in month-first order, and September keeps its four-letter
// form in the result.
TEST(AddToDate, MonthFirstOrder)
{
    const AddCase cases[] = {
        {"Jan 30 2001", 5, 0, 0, "Feb 04 2001"},
        {"Aug 31 2001", 30, 0, 0, "Sept 30 2001"},
        {"Sept 30 2001", 0, 0, 10, "Sept 30 2011"},
    };
    ExpectAdds(std::begin(cases), std::end(cases), kUs);
}

// The result is empty when the text has no full date, the year is 0, or the result leaves years 1
// to 9999. The same holds when an extreme increment would overflow.
TEST(AddToDate, TextWithoutADateOrOutOfRangeGivesEmpty)
{
    const AddCase cases[] = {
        {"", 5, 0, 0, ""},
        {"garbage", 0, 0, 1, ""},
        {"05 Jan", 1, 0, 0, ""},
        {"xx Jan 2001", 1, 0, 0, ""},
        {"05 Jan 0", 0, 0, 0, ""},
        {"05 Jan 9999", 0, 0, 1, ""},
        {"31 Dec 9999", 1, 0, 0, ""},
        {"01 Jan 0001", -1, 0, 0, ""},
        {"05 Jan 2001", INT_MAX, 0, 0, ""},
        {"05 Jan 2001", 0, INT_MIN, 0, ""},
        {"05 Jan 2001", 0, 0, INT_MAX, ""},
    };
    ExpectAdds(std::begin(cases), std::end(cases), kUk);
    // The top date itself is accepted when nothing is added.
    EXPECT_EQ(render::AddToDate("31 Dec 9999", 0, 0, 0, kUk), "31 Dec 9999");
    // Year 1 is printed without padding, as "1".
    EXPECT_EQ(render::AddToDate("02 Jan 0001", -1, 0, 0, kUk), "01 Jan 1");
}

// Medium style ignores the picture and prints the day unpadded, a three-letter month (Sep even for
// Sept) and the four-digit year, joined by hyphens. The input is read in the country's order.
TEST(FormatDateForPrint, MediumStyle)
{
    const auto regional = Regional(kUk, "dd/MM/yyyy");
    EXPECT_EQ(render::FormatDateForPrint("05 Jan 2001", render::DateStyle::Medium, regional), "5-Jan-2001");
    EXPECT_EQ(render::FormatDateForPrint("30 Sept 2001", render::DateStyle::Medium, regional), "30-Sep-2001");
    EXPECT_EQ(render::FormatDateForPrint("Dec 25 2001", render::DateStyle::Medium, Regional(kUs, "")),
              "25-Dec-2001");
}

// Every case uses Short style, so the picture comes from the short-date picture. The cases show
// how day, month and year tokens of each length and case print, and that quotes, percent signs and
// non-ASCII characters pass through as written.
TEST(FormatDateForPrint, PictureTokens)
{
    struct Case {
        const char* picture;
        const char* display; // day-first
        const char* printed;
    };
    const Case cases[] = {
        {"dd/MM/yyyy", "05 Jan 2001", "05/01/2001"},
        {"d-m-yy", "05 Jan 2001", "5-1-01"},
        {"dd/mm/yy", "05 Jan 2001", "05/01/01"},
        {"MMM d, YYYY", "30 Sept 2001", "Sep 30, 2001"},
        {"mmm", "30 Sept 2001", "Sep"},
        {"MMMM", "30 Sept 2001", "September"},
        {"mmmm yy", "05 Jan 2009", "January 09"},
        {"dddd, MMMM dd, yyyy", "05 Jan 2001", "Friday, January 05, 2001"},
        {"DDDD d", "07 Jan 2001", "Sun 7"},
        {"M/d/Yy", "25 Dec 2001", "12/25/01"},
        // "dd", "d", "dddd", "DDDD" only as written; other tokens dropped.
        {"DD.Dd.ddd.D.ddddd", "05 Jan 2001", "...."},
        {"yyy y Y", "05 Jan 2001", "  "},
        {"ddMM", "05 Jan 2001", ""},
        {"dd' de 'MMMM", "05 Jan 2001", "05'  'January"},
        {"dd%mm 100%", "05 Jan 2001", "05%01 100%"},
        {"\xC3\xA9 dd", "05 Jan 2001", "\xC3\xA9 05"},
        {"", "05 Jan 2001", ""},
    };
    // Each picture is given as UTF-8 so the non-ASCII case compares correctly.
    for (const Case& c : cases)
        EXPECT_EQ(render::FormatDateForPrint(c.display, render::DateStyle::Short,
                                             Regional(kUk, QString::fromUtf8(c.picture))),
                  QString::fromUtf8(c.printed))
            << c.picture;
}

// Long style uses the long-date picture and Short style the short one. Default-constructed
// settings still hold pictures of their own, which give "05/01/01" and "05 January 2001".
TEST(FormatDateForPrint, StyleChoosesThePicture)
{
    const auto regional = Regional(kUs, "M/d/yy", "dddd, MMMM d, yyyy");
    EXPECT_EQ(render::FormatDateForPrint("Jan 05 2001", render::DateStyle::Short, regional), "1/5/01");
    EXPECT_EQ(render::FormatDateForPrint("Jan 05 2001", render::DateStyle::Long, regional),
              "Friday, January 5, 2001");
    // Defaults of the regional settings.
    platform::RegionalSettings defaults;
    defaults.countryCode = kUk;
    EXPECT_EQ(render::FormatDateForPrint("05 Jan 2001", render::DateStyle::Short, defaults), "05/01/01");
    EXPECT_EQ(render::FormatDateForPrint("05 Jan 2001", render::DateStyle::Long, defaults), "05 January 2001");
}

// A one-digit day is read as a number, so a dd token pads it back to two digits.
TEST(FormatDateForPrint, OneDigitDayIsReadAsANumber)
{
    EXPECT_EQ(render::FormatDateForPrint("5 Jan 2001", render::DateStyle::Medium, Regional(kUk, "")), "5-Jan-2001");
    EXPECT_EQ(render::FormatDateForPrint("Jan 5 2001", render::DateStyle::Short, Regional(kUs, "dd/MM/yyyy")),
              "05/01/2001");
}

// Text that does not form a real calendar date, including 31 Feb, day 0, year 0 and a missing
// year, is returned unchanged in both styles.
TEST(FormatDateForPrint, TextThatIsNoDateIsPrintedAsTyped)
{
    const auto regional = Regional(kUk, "dd/MM/yyyy");
    for (const char* text : {"", "garbage", "31 Feb 2001", "05 Jan", "00 Jan 2001", "05 Jan 0"}) {
        EXPECT_EQ(render::FormatDateForPrint(text, render::DateStyle::Short, regional), text) << text;
        EXPECT_EQ(render::FormatDateForPrint(text, render::DateStyle::Medium, regional), text) << text;
    }
}

// Hours 0 and 12 both print as 12, hours are not padded, minutes are always two digits, and an
// invalid time gives empty text.
TEST(TimeText, TwelveHourClock)
{
    struct Case {
        QTime time;
        const char* text;
    };
    const Case cases[] = {
        {QTime(0, 0), "12:00 am"},   {QTime(0, 5), "12:05 am"},  {QTime(9, 7), "9:07 am"},
        {QTime(11, 59), "11:59 am"}, {QTime(12, 0), "12:00 pm"}, {QTime(13, 30), "1:30 pm"},
        {QTime(23, 59), "11:59 pm"}, {QTime(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(render::TimeText(c.time), c.text) << c.time.toString().toStdString();
}

// Slashes, hyphens, dots, full month names and surrounding blanks are accepted, and all-numeric
// text follows the country's order. The result is nullopt for an impossible date, a two-digit
// year, a partial month name, trailing text or day 0.
TEST(TypedDateToStored, ReadsTheCountrysOrderAndRefusesWhatIsNoDate)
{
    struct Case {
        const char* typed;
        int country;
        const char* stored;   // nullptr: refused
    };
    const Case cases[] = {
        {"Jan 05 2001", 1, "01,05,2001"},     {"05 Jan 2001", 44, "01,05,2001"},
        {"1/5/2001", 1, "01,05,2001"},        {"1/5/2001", 44, "05,01,2001"},
        {"5-september-2001", 44, "09,05,2001"}, {"  29.02.2000 ", 44, "02,29,2000"},
        {"29 Feb 2001", 44, nullptr},         {"13/13/2001", 1, nullptr},
        {"5 Jan", 44, nullptr},               {"tomorrow", 1, nullptr},
        {"05 Ja 2001", 44, nullptr},          {"05 Jan 01", 44, nullptr},
        {"05 Jan 2001 x", 44, nullptr},       {"0 Jan 2001", 44, nullptr},
    };
    for (const Case& c : cases) {
        const auto stored = render::TypedDateToStored(QString::fromLatin1(c.typed), c.country);
        if (c.stored)
            EXPECT_EQ(stored, QString::fromLatin1(c.stored)) << c.typed;
        else
            EXPECT_EQ(stored, std::nullopt) << c.typed;
    }
}

} // namespace

// The date increment and the stored date are read as "%d,%d,%d" reads them.
TEST(ScanCommaNumbers, ReadsAsScanfDoes)
{
    // One ScanCommaNumbers case: the text, the three values expected and how many numbers were
    // read.
    struct Case {
        const char* text;
        std::array<int, 3> values;
        int read;
    };
    const Case cases[] = {
        {"1,2,3", {1, 2, 3}, 3},
        {" 7, -2,+3", {7, -2, 3}, 3},    // blanks before a number, signs
        {"5 ,2,3", {5, 0, 0}, 1},        // a blank before the comma stops reading
        {"5,,3", {5, 0, 0}, 1},
        {"1.5,2,3", {1, 0, 0}, 1},
        {"30,6", {30, 6, 0}, 2},
        {"10x,1,1", {10, 0, 0}, 1},
        {"1,2,3,4", {1, 2, 3}, 3},
        {"", {0, 0, 0}, 0},
        {"x", {0, 0, 0}, 0},
    };
    // Values that are not read stay 0, and the count stops at the first text that does not match:
    // a blank before a comma, an empty field, a decimal point or trailing letters.
    for (const Case& c : cases) {
        const render::CommaNumbers n = render::ScanCommaNumbers(QString::fromLatin1(c.text));
        EXPECT_EQ(n.values, c.values) << c.text;
        EXPECT_EQ(n.read, c.read) << c.text;
    }
}
