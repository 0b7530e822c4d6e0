/*
 * Converts between the program's date texts: a display form of month word, two-digit day and year,
 * month first only for country code 1; a stored form of three comma-separated numbers; a compact
 * form without commas; typed entries; and printed forms. Most conversions go display to stored
 * through DisplayToStored, then to three numbers through ScanCommaNumbers, after which QDate
 * validates or shifts the date. Printing uses fixed English month and weekday names and the tokens
 * of the regional date pictures. AddToDate and FormatDateForPrint refuse results outside years 1
 * to 9999.
 */
#include "render/formats/DateText.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <cstdint>
#include <limits>

namespace render {

namespace {

// The display form spells September "Sept", while printed short months use "Sep";
// MonthNumberFromWord reads both back as 09.
constexpr std::array<const char*, 12> kDisplayMonths = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sept", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 12> kShortMonths = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 12> kLongMonths = {
    "January", "February", "March", "April", "May", "June",
    "July", "August", "September", "October", "November", "December"};
// Indexed by QDate::dayOfWeek() - 1 (Monday first).
constexpr std::array<const char*, 7> kShortWeekdays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<const char*, 7> kLongWeekdays = {
    "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

constexpr int kMinYear = 1;
constexpr int kMaxYear = 9999;

// Every country code other than 1 puts the day first.
bool MonthFirst(int countryCode) { return countryCode == 1; }

QString DisplayFromParts(int countryCode, int day, const QString& monthWord, int year)
{
    if (MonthFirst(countryCode))
        return QStringLiteral("%1 %2 %3").arg(monthWord, QString::asprintf("%02d", day)).arg(year);
    return QStringLiteral("%1 %2 %3").arg(QString::asprintf("%02d", day), monthWord).arg(year);
}

bool IsScanSpace(QChar c)
{
    // The same six characters C's isspace accepts in the C locale.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// One "%d" conversion at pos: blanks, an optional sign, at least one digit.
// Values beyond the int range are clamped.
bool ScanInt(const QString& text, qsizetype& pos, int& out)
{
    qsizetype i = pos;
    while (i < text.size() && IsScanSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    const qsizetype digitsStart = i;
    std::int64_t value = 0;
    // The limit is one above INT_MAX so that INT_MIN can be reached after negation. Digits stop
    // accumulating once value reaches it but are still consumed; the last step can overshoot,
    // hence the clamp below. "99999999999" gives INT_MAX and "-99999999999" gives INT_MIN.
    constexpr std::int64_t limit = std::int64_t(std::numeric_limits<int>::max()) + 1;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        if (value < limit)
            value = value * 10 + (text[i].unicode() - u'0');
        ++i;
    }
    // Without digits the scan fails and pos is left where it was, even when blanks or a sign were
    // passed over.
    if (i == digitsStart)
        return false;
    if (value > limit)
        value = limit;
    value = negative ? -value : value;
    if (value > std::numeric_limits<int>::max())
        value = std::numeric_limits<int>::max();
    out = int(value);
    pos = i;
    return true;
}

struct StoredParts {
    int month = 0;
    int day = 0;
    int year = 0;
    int read = 0; // how many of the three numbers were read
};

StoredParts ScanStored(const QString& stored)
{
    const CommaNumbers n = ScanCommaNumbers(stored);
    return StoredParts{n.values[0], n.values[1], n.values[2], n.read};
}

QChar UpperAt(const QString& word, qsizetype i)
{
    // Past the end gives a null character, which matches no letter tested below.
    return i < word.size() ? word[i].toUpper() : QChar();
}

QString MonthNumberFromWord(const QString& word)
{
    // Only the first three letters, upper-cased, decide, and anything not recognised becomes "01":
    // "Jun" gives 06, "Jul" 07, but "Jn" or "Ma" gives 01.
    const QChar first = UpperAt(word, 0);
    const QChar second = UpperAt(word, 1);
    const QChar third = UpperAt(word, 2);
    // Apr and Aug differ in their third letter.
    if (first == u'A')
        return third == u'G' ? QStringLiteral("08") : third == u'R' ? QStringLiteral("04") : QStringLiteral("01");
    if (first == u'D')
        return QStringLiteral("12");
    if (first == u'F')
        return QStringLiteral("02");
    if (first == u'J') {
        if (second == u'A')
            return QStringLiteral("01");
        return third == u'L' ? QStringLiteral("07") : third == u'N' ? QStringLiteral("06") : QStringLiteral("01");
    }
    if (first == u'M')
        return third == u'R' ? QStringLiteral("03") : third == u'Y' ? QStringLiteral("05") : QStringLiteral("01");
    if (first == u'N')
        return QStringLiteral("11");
    if (first == u'O')
        return QStringLiteral("10");
    if (first == u'S')
        return QStringLiteral("09");
    return QStringLiteral("01");
}

// The date a display-form text names, or an invalid QDate.
QDate DateFromDisplay(const QString& display, int countryCode)
{
    const StoredParts parts = ScanStored(DisplayToStored(display, countryCode));
    if (parts.read < 3)
        return {};
    // QDate gives an invalid date for a day or month out of range, such as day 31 in month 4.
    return QDate(parts.year, parts.month, parts.day);
}

bool IsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The text one token of a regional picture stands for; empty for an unknown
// token.
QString TokenText(const QString& token, const QDate& date)
{
    const int month = date.month();
    // The weekday and day tokens are case-sensitive, lower-case "dddd" being the long weekday and
    // upper-case "DDDD" the short one, so "DD" or "D" gives nothing; the month and year tokens
    // ignore case, and "mm" is always the month.
    if (token == u"dddd")
        return QString::fromLatin1(kLongWeekdays[date.dayOfWeek() - 1]);
    if (token == u"DDDD")
        return QString::fromLatin1(kShortWeekdays[date.dayOfWeek() - 1]);
    if (token == u"dd")
        return QString::asprintf("%02d", date.day());
    if (token == u"d")
        return QString::number(date.day());
    const auto is = [&token](const char* name) {
        return token.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("yyyy"))
        return QString::number(date.year());
    // The last two digits of the year, zero-padded.
    if (is("yy"))
        return QString::asprintf("%02d", date.year() % 100);
    if (is("mmmm"))
        return QString::fromLatin1(kLongMonths[month - 1]);
    if (is("mmm"))
        return QString::fromLatin1(kShortMonths[month - 1]);
    if (is("mm"))
        return QString::asprintf("%02d", month);
    if (is("m"))
        return QString::number(month);
    return {};
}

QString FormatWithPicture(const QDate& date, const QString& picture)
{
    QString out;
    qsizetype i = 0;
    while (i < picture.size()) {
        // A whole run of letters is one token, so "ddmm" is a single unknown token and prints
        // nothing; every other character is copied through.
        if (!IsAsciiLetter(picture[i])) {
            out += picture[i++];
            continue;
        }
        const qsizetype start = i;
        while (i < picture.size() && IsAsciiLetter(picture[i]))
            ++i;
        // An unknown token gives empty text, so it drops out of the result.
        out += TokenText(picture.mid(start, i - start), date);
    }
    return out;
}

} // namespace

CommaNumbers ScanCommaNumbers(const QString& text)
{
    CommaNumbers n;
    qsizetype pos = 0;
    // Reads like "%d,%d,%d": blanks are allowed before each number but the comma must follow the
    // digits directly, so "3 ,4" stops after one number and "3,x,5" likewise gives read 1.
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            if (pos >= text.size() || text[pos] != u',')
                break;
            ++pos;
        }
        if (!ScanInt(text, pos, n.values[static_cast<size_t>(k)]))
            break;
        n.read = k + 1;
    }
    return n;
}

DateStyle DateStyleFromFormat(const QString& dateFormat)
{
    // Only the first character decides; an empty or unrecognised format gives Short.
    const QChar first = dateFormat.isEmpty() ? QChar() : dateFormat[0];
    if (first == u'L' || first == u'l')
        return DateStyle::Long;
    if (first == u'M' || first == u'm')
        return DateStyle::Medium;
    return DateStyle::Short;
}

QString TodayText(int countryCode)
{
    return TodayText(countryCode, QDate::currentDate());
}

QString TodayText(int countryCode, const QDate& today)
{
    const int month = today.month();
    const QString monthWord =
        month >= 1 && month <= 12 ? QString::fromLatin1(kDisplayMonths[month - 1]) : QStringLiteral("XXX");
    return DisplayFromParts(countryCode, today.day(), monthWord, today.year());
}

QString StoredToDisplay(const QString& stored, int countryCode)
{
    const StoredParts parts = ScanStored(stored);
    // Month 12 and every month outside 1 to 11, including 0 from an unreadable text, show as
    // "Dec".
    const int index = parts.month >= 1 && parts.month <= 11 ? parts.month - 1 : 11;
    return DisplayFromParts(countryCode, parts.day, QString::fromLatin1(kDisplayMonths[index]), parts.year);
}

QString DisplayToStored(const QString& display, int countryCode, StoredForm form)
{
    // Only blanks split words and runs of them count as one; a missing word becomes empty. Day and
    // year are copied as written, so "Mar 7 99" gives "03,7,99" and compact "03799".
    const QStringList words = display.split(u' ', Qt::SkipEmptyParts);
    const auto word = [&words](int k) { return k < words.size() ? words[k] : QString(); };
    const QString monthWord = MonthFirst(countryCode) ? word(0) : word(1);
    const QString day = MonthFirst(countryCode) ? word(1) : word(0);
    const QString year = word(2);
    const QString month = MonthNumberFromWord(monthWord);
    if (form == StoredForm::Compact)
        return month + day + year;
    return month + u',' + day + u',' + year;
}

std::optional<QString> TypedDateToStored(const QString& typed, int countryCode)
{
    // Runs of whitespace, slashes, dots, commas and hyphens all separate the three parts.
    static const QRegularExpression separators(QStringLiteral("[\\s/.,-]+"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,2}$"));
    static const QRegularExpression year4(QStringLiteral("^[0-9]{4}$"));
    static const QStringList names{QStringLiteral("JANUARY"), QStringLiteral("FEBRUARY"), QStringLiteral("MARCH"),
                                   QStringLiteral("APRIL"),   QStringLiteral("MAY"),      QStringLiteral("JUNE"),
                                   QStringLiteral("JULY"),    QStringLiteral("AUGUST"),   QStringLiteral("SEPTEMBER"),
                                   QStringLiteral("OCTOBER"), QStringLiteral("NOVEMBER"), QStringLiteral("DECEMBER")};
    const QStringList parts = typed.trimmed().split(separators, Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return std::nullopt;
    const bool monthFirst = MonthFirst(countryCode);
    const QString monthText = monthFirst ? parts[0] : parts[1];
    const QString dayText = monthFirst ? parts[1] : parts[0];
    int month = 0;
    // A numeric month has one or two digits; a word of at least three letters matches as a prefix
    // of a month name, and three letters already single out one name, so "MAR" and "MAY" or "JUN"
    // and "JUL" never collide. No match leaves month 0.
    if (digits.match(monthText).hasMatch()) {
        month = monthText.toInt();
    } else if (monthText.size() >= 3) {
        const QString upper = monthText.toUpper();
        for (int k = 0; k < names.size(); ++k)
            if (names[k].startsWith(upper))
                month = k + 1;
    }
    if (!digits.match(dayText).hasMatch() || !year4.match(parts[2]).hasMatch())
        return std::nullopt;
    // QDate checks the day against the month, leap years included. Typed "3-7" with a four-digit
    // year gives "03,07," followed by that year.
    const QDate date(parts[2].toInt(), month, dayText.toInt());
    if (month < 1 || !date.isValid())
        return std::nullopt;
    return QString::asprintf("%02d,%02d,%04d", date.month(), date.day(), date.year());
}

QString AddToDate(const QString& display, int days, int months, int years, int countryCode)
{
    const StoredParts parts = ScanStored(DisplayToStored(display, countryCode));
    if (parts.read < 3)
        return {};

    std::int64_t year = parts.year;
    std::int64_t month = parts.month;
    std::int64_t day = parts.day;
    // Only one increment applies: years before months before days; the others are ignored.
    if (years != 0)
        year += years;
    else if (months != 0)
        month += months;
    else
        day += days;

    // Month and day may lie outside their ranges: count them on from the
    // first of January of the year.
    const std::int64_t monthIndex = year * 12 + (month - 1);
    // Floor division, so a monthIndex of -1 gives year -1 and month 12. Month 14 of year Y has
    // index Y*12+13 and becomes month 2 of year Y+1.
    const std::int64_t normalYear = monthIndex >= 0 ? monthIndex / 12 : -((-monthIndex + 11) / 12);
    const std::int64_t normalMonth = monthIndex - normalYear * 12 + 1;
    if (normalYear < kMinYear || normalYear > kMaxYear)
        return {};
    // The day is counted on from the first of the month, so day 0 is the last day of the previous
    // month, and Jan 31 plus one month becomes Feb 1 plus 30 days, a day in March.
    const QDate result = QDate(int(normalYear), int(normalMonth), 1).addDays(day - 1);
    if (!result.isValid() || result.year() < kMinYear || result.year() > kMaxYear)
        return {};
    return StoredToDisplay(QString::asprintf("%02d,%02d,%04d", result.month(), result.day(), result.year()),
                           countryCode);
}

QString FormatDateForPrint(const QString& display, DateStyle style, const platform::RegionalSettings& regional)
{
    const QDate date = DateFromDisplay(display, regional.countryCode);
    // A display text that does not give a valid date in range is printed unchanged.
    if (!date.isValid() || date.year() < kMinYear || date.year() > kMaxYear)
        return display;
    switch (style) {
    case DateStyle::Medium:
        // An unpadded day, a three-letter month and the year joined by hyphens, such as "7-Mar-"
        // followed by the year.
        return QStringLiteral("%1-%2-%3")
            .arg(date.day())
            .arg(QString::fromLatin1(kShortMonths[date.month() - 1]))
            .arg(date.year());
    case DateStyle::Long:
        return FormatWithPicture(date, regional.longDatePicture);
    case DateStyle::Short:
        break;
    }
    return FormatWithPicture(date, regional.shortDatePicture);
}

QString TimeText()
{
    return TimeText(QTime::currentTime());
}

QString TimeText(const QTime& now)
{
    // An invalid time gives empty text.
    if (!now.isValid())
        return {};
    // Hour 0 shows as 12 am, 12 as 12 pm and 13 as 1 pm, for example "1:05 pm".
    const int hour = now.hour() % 12 == 0 ? 12 : now.hour() % 12;
    return QString::asprintf("%d:%02d ", hour, now.minute()) +
           (now.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

} // namespace render
