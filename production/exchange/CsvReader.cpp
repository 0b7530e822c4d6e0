/*
 * Reads a whole comma-separated file into a Worksheet of rows of text fields in one pass over the
 * characters, using two flags: quoted, set by a quote that opens an empty field, and anything, set
 * once the current row has a character. A line end outside quotes closes both the field and the
 * row. A file that ends inside quotes fails, and every row loses its trailing empty fields.
 */
#include "exchange/Worksheet.h"

#include <QFile>
#include <QStringDecoder>

// Comma-separated files (RFC 4180): fields in double quotes may hold commas,
// line breaks and doubled quotes; lines end in CR LF or LF; UTF-8 with or
// without a byte order mark.
namespace exchange {

platform::Result<Worksheet> ReadCsvSheet(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return platform::Fail(QStringLiteral("Cannot open ") + path);
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return platform::Fail(path + QStringLiteral(" is not UTF-8 text."));
    // The byte order mark survives decoding as U+FEFF and would otherwise become the first
    // character of the first field.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    Worksheet sheet;
    QStringList row;
    QString field;
    bool quoted = false;      // inside a quoted field
    bool anything = false;    // the row has begun
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes, a doubled quote is one literal quote; the extra increment skips
                // the second one.
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        // A quote that comes after other text of the field is kept as an ordinary character.
        if (c == QLatin1Char('"') && field.isEmpty()) {
            quoted = true;
            anything = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
            anything = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // CR LF counts as one line end, and a lone CR also ends a line.
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            row << field;
            field.clear();
            sheet.rows.push_back(row);
            row.clear();
            anything = false;
        } else {
            field += c;
            anything = true;
        }
    }
    if (quoted)
        return platform::Fail(path + QStringLiteral(": a quoted field is not closed."));
    // Adds the last row when the text has no final line end; after a final line end both tests are
    // false, so no empty row is added.
    if (anything || !field.isEmpty()) {
        row << field;
        sheet.rows.push_back(row);
    }
    // Example: the line a,b,, gives [a, b, "", ""] and is cut to [a, b]; an empty line becomes an
    // empty row.
    for (QStringList& r : sheet.rows)
        while (!r.isEmpty() && r.last().isEmpty())
            r.removeLast();
    return sheet;
}

} // namespace exchange
