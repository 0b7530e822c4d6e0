/*
 * Turns one raw import line into a key and a list of caption–value entries. Decode makes text of
 * the bytes, ParseImportLine walks the quoted fields, and SplitEntry cuts each field after the
 * first into a caption and a value. CaptionMatches lets callers pair those captions with entry
 * slots.
 */
#include "exchange/ImportLine.h"

#include <QStringDecoder>

namespace exchange {

namespace {

QString Decode(QByteArrayView bytes)
{
    QByteArray clean;
    clean.reserve(bytes.size());
    // Every carriage return is dropped, wherever it stands in the line.
    for (const char c : bytes)
        if (c != '\r')
            clean += c;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(clean);
    // Invalid UTF-8 is read again as Latin-1, which accepts any byte.
    if (utf8.hasError())
        text = QString::fromLatin1(clean);
    return text;
}

platform::Result<ImportEntry> SplitEntry(const QString& field, int number)
{
    const qsizetype first = field.indexOf(QLatin1Char('^'));
    const qsizetype second = first < 0 ? -1 : field.indexOf(QLatin1Char('^'), first + 1);
    if (second < 0)
        return platform::Fail(QStringLiteral("field %1 has no \"^caption^\"").arg(number));
    // Text before the first ^ is dropped, and the value is everything after the second, including
    // any further ^. Example: a^Name^B^C gives caption Name and value B^C.
    ImportEntry entry{field.mid(first + 1, second - first - 1), field.mid(second + 1)};
    if (entry.caption.size() > MaxCaptionLength)
        return platform::Fail(QStringLiteral("field %1 names a caption longer than %2 characters").arg(number).arg(MaxCaptionLength));
    return entry;
}

} // namespace

platform::Result<ImportLine> ParseImportLine(QByteArrayView bytes)
{
    const QString text = Decode(bytes);
    // The limit is counted in decoded characters, not in bytes.
    if (text.size() > MaxLineLength)
        return platform::Fail(QStringLiteral("the line is longer than %1 characters").arg(MaxLineLength));
    if (!text.startsWith(QLatin1Char('"')))
        return platform::Fail(QStringLiteral("the line does not begin with a quoted field"));

    ImportLine line;
    qsizetype at = 0;   // on the opening quote of the next field
    for (int number = 1;; ++number) {
        // A field cannot contain a quote, because it ends at the next one.
        const qsizetype close = text.indexOf(QLatin1Char('"'), at + 1);
        if (close < 0)
            return platform::Fail(QStringLiteral("field %1 has no closing quote").arg(number));
        const QString field = text.mid(at + 1, close - at - 1);
        if (number == 1) {
            line.key = field;
        } else {
            auto entry = SplitEntry(field, number);
            if (!entry)
                return platform::Fail(entry.error());
            line.entries.push_back(std::move(entry).value());
        }
        const QStringView rest = QStringView(text).mid(close + 1);
        // Only blanks may follow the last field.
        if (rest.trimmed().isEmpty())
            return line;
        if (!rest.startsWith(QLatin1String(",\"")))
            return platform::Fail(QStringLiteral("field %1 is not followed by a comma and a quoted field").arg(number));
        // Past the comma, at stands on the next field's opening quote. Example: in "K","a^N^v" the
        // first field closes at 2, so at becomes 4.
        at = close + 2;
    }
}

bool CaptionMatches(const QString& caption, const QString& slotCaption)
{
    if (caption.compare(slotCaption, Qt::CaseInsensitive) == 0)
        return true;
    // Example: Name matches NAME and Name+, but not Name++ or Nam+.
    return slotCaption.size() == caption.size() + 1 && slotCaption.endsWith(QLatin1Char('+'))
           && slotCaption.startsWith(caption, Qt::CaseInsensitive);
}

} // namespace exchange
