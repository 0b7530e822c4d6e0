/*
 * Reads one worksheet of an Office Open XML workbook out of its zip archive into a Worksheet of
 * text cells, and counts the workbook's sheets. XlsxArchive hands out whole parts by name.
 * SheetParts resolves the workbook's sheet list through its relationships to part names.
 * SharedStrings and StyleKinds build the lookup tables that CellReader uses to turn each <c>
 * element into display text. Both public entry points open the archive through OpenWorkbook first;
 * ReadXlsxSheet then keeps that archive open while it reads the shared strings, the styles and
 * finally the chosen sheet's XML in one forward pass.
 */
#include "exchange/Worksheet.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <zip.h>

// Office Open XML workbooks: the workbook's sheet list and relationships,
// shared strings, the number formats that make a number a date, and the
// cells of one sheet (shared, inline and formula strings, numbers, booleans).
namespace exchange {

namespace {

// Largest part read, uncompressed.
constexpr zip_uint64_t MaxPartBytes = 512ull * 1024 * 1024;
// Columns and rows a sheet may address (those of the format).
constexpr int MaxColumns = 16384;
constexpr int MaxRows = 1048576;

// Owns one libzip handle opened read-only, which lives as long as the object; parts can only be
// read after open has succeeded.
class XlsxArchive {
public:
    ~XlsxArchive()
    {
        // zip_discard closes the archive without writing anything back, which is all a read-only
        // handle needs.
        if (m_zip)
            zip_discard(m_zip);
    }
    platform::Status open(const QString& path)
    {
        int error = 0;
        // The libzip error code is not used: any failure to open reports the file as not a
        // workbook, including a file that is not a zip archive at all.
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!m_zip)
            return platform::Fail(path + QStringLiteral(" is not an Excel workbook."));
        return {};
    }
    // The part's bytes; nullopt when the archive has no such part.
    platform::Result<std::optional<QByteArray>> part(const QString& name) const
    {
        zip_stat_t st;
        zip_stat_init(&st);
        // A name the archive lacks is not an error here; RequiredPart turns it into one only for
        // parts that must exist.
        if (zip_stat(m_zip, name.toUtf8().constData(), 0, &st) != 0)
            return std::optional<QByteArray>();
        // The whole part is read into memory at once, so an unknown size or one above MaxPartBytes
        // (512 MiB) is refused before anything is allocated.
        if (!(st.valid & ZIP_STAT_SIZE) || st.size > MaxPartBytes)
            return platform::Fail(QStringLiteral("The workbook part %1 is too large.").arg(name));
        zip_file_t* file = zip_fopen(m_zip, name.toUtf8().constData(), 0);
        if (!file)
            return platform::Fail(QStringLiteral("Cannot read the workbook part ") + name);
        QByteArray bytes(static_cast<qsizetype>(st.size), Qt::Uninitialized);
        const zip_int64_t read = zip_fread(file, bytes.data(), st.size);
        zip_fclose(file);
        // A short read counts as a failure, so callers never parse a truncated part.
        if (read < 0 || static_cast<zip_uint64_t>(read) != st.size)
            return platform::Fail(QStringLiteral("Cannot read the workbook part ") + name);
        return std::optional<QByteArray>(std::move(bytes));
    }

private:
    zip_t* m_zip = nullptr;
};

// Like part, but a missing part becomes a failure that names it.
platform::Result<QByteArray> RequiredPart(const XlsxArchive& zip, const QString& name)
{
    auto bytes = zip.part(name);
    if (!bytes)
        return platform::Fail(bytes.error());
    if (!bytes.value())
        return platform::Fail(QStringLiteral("The workbook has no ") + name);
    return *bytes.value();
}

// The text of the <t> elements below the current element (skipping
// phonetic runs), up to its end.
QString ElementText(QXmlStreamReader& xml)
{
    QString text;
    // The element name at entry lets the loop stop at its own end tag, leaving the reader just
    // past </si> or </is>.
    const QString endName = xml.name().toString();
    while (!xml.atEnd()) {
        xml.readNext();
        // Phonetic runs hold <t> elements of their own, so they are skipped whole to keep reading
        // guides out of the text; each <t> found otherwise is appended with any child text it
        // holds.
        if (xml.isStartElement() && xml.name() == QLatin1String("rPh"))
            xml.skipCurrentElement();
        else if (xml.isStartElement() && xml.name() == QLatin1String("t"))
            text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.isEndElement() && xml.name() == endName)
            break;
    }
    return text;
}

// Sheet part names in workbook order.
platform::Result<QStringList> SheetParts(const XlsxArchive& zip)
{
    auto workbook = RequiredPart(zip, QStringLiteral("xl/workbook.xml"));
    if (!workbook)
        return platform::Fail(workbook.error());
    auto rels = RequiredPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!rels)
        return platform::Fail(rels.error());
    // Relationship Id to part name inside the archive.
    QHash<QString, QString> targets;
    QXmlStreamReader r(rels.value());
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("Relationship")) {
            QString target = r.attributes().value(QLatin1String("Target")).toString();
            // Targets are relative to xl/ unless they start with '/': "worksheets/sheet1.xml"
            // becomes "xl/worksheets/sheet1.xml" and "/xl/worksheets/sheet2.xml" becomes
            // "xl/worksheets/sheet2.xml".
            target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
            targets.insert(r.attributes().value(QLatin1String("Id")).toString(), target);
        }
    }
    QStringList parts;
    QXmlStreamReader w(workbook.value());
    while (!w.atEnd()) {
        w.readNext();
        if (w.isStartElement() && w.name() == QLatin1String("sheet")) {
            QString id;
            // QXmlStreamReader reports local attribute names, so the prefixed relationship id
            // matches "id" while sheetId does not.
            for (const QXmlStreamAttribute& a : w.attributes())
                if (a.name() == QLatin1String("id"))   // r:id, whatever the prefix
                    id = a.value().toString();
            // A sheet whose id has no relationship still takes its place as an empty part name, so
            // positions stay in workbook order and CountXlsxSheets counts it.
            parts << targets.value(id);
        }
    }
    // Errors are checked only once both documents are parsed; an error in either fails the whole
    // list.
    if (w.hasError() || r.hasError())
        return platform::Fail(QStringLiteral("The workbook's sheet list cannot be read."));
    return parts;
}

// Shared strings in the order of their <si> elements, so a cell's shared index is a position in
// this list; without the part the list is empty and every shared-string cell reads as empty.
platform::Result<QStringList> SharedStrings(const XlsxArchive& zip)
{
    auto bytes = zip.part(QStringLiteral("xl/sharedStrings.xml"));
    if (!bytes)
        return platform::Fail(bytes.error());
    QStringList strings;
    if (!bytes.value())
        return strings;
    QXmlStreamReader xml(*bytes.value());
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings << ElementText(xml);
    }
    if (xml.hasError())
        return platform::Fail(QStringLiteral("The workbook's shared strings cannot be read."));
    return strings;
}

// Whether a number format shows a date part, a time part, both or neither.
struct DateKind {
    bool date = false;
    bool time = false;
};

DateKind FormatKind(int id, const QString& code)
{
    // Built-in format ids are classified by id before any code is looked at: 14–17 are dates, 22
    // date and time, 18–21 and 45–47 times only; any other id without a code is a plain number.
    if ((id >= 14 && id <= 17) || id == 22)
        return {true, id == 22};
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
        return {false, true};
    if (code.isEmpty())
        return {};
    // Custom codes are scanned case-insensitively; text in double quotes, the character after a
    // backslash and anything in square brackets are ignored, while y and d mark a date and h and s
    // a time.
    DateKind kind;
    bool quoted = false;
    bool bracket = false;
    // An m counts as a month, and so a date, only until an h or s has been seen: "hh:mm" gives
    // time only, "dd/mm/yyyy" date only.
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('\\'))
            ++i;
        else if (c == QLatin1Char('['))
            bracket = true;
        else if (c == QLatin1Char(']'))
            bracket = false;
        else if (bracket)
            continue;
        else if (c == QLatin1Char('y') || c == QLatin1Char('d'))
            kind.date = true;
        else if (c == QLatin1Char('h') || c == QLatin1Char('s'))
            kind.time = true;
        else if (c == QLatin1Char('m') && !kind.time)
            kind.date = true;
    }
    return kind;
}

// Date kinds by cell style index.
platform::Result<std::vector<DateKind>> StyleKinds(const XlsxArchive& zip)
{
    auto bytes = zip.part(QStringLiteral("xl/styles.xml"));
    if (!bytes)
        return platform::Fail(bytes.error());
    std::vector<DateKind> kinds;
    if (!bytes.value())
        return kinds;
    // Codes are collected as the stream goes, so an xf only sees codes read before it; the schema
    // puts numFmts ahead of cellXfs.
    QHash<int, QString> codes;
    // Only xf elements inside cellXfs are counted, not those under cellStyleXfs, so a position in
    // the vector is the s index a cell refers to.
    bool inCellXfs = false;
    QXmlStreamReader xml(*bytes.value());
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("numFmt"))
            codes.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                         xml.attributes().value(QLatin1String("formatCode")).toString());
        else if (xml.isStartElement() && xml.name() == QLatin1String("cellXfs"))
            inCellXfs = true;
        else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        else if (inCellXfs && xml.isStartElement() && xml.name() == QLatin1String("xf")) {
            const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
            // A built-in id has no entry here, so codes.value gives an empty code and FormatKind
            // decides by id alone.
            kinds.push_back(FormatKind(id, codes.value(id)));
        }
    }
    if (xml.hasError())
        return platform::Fail(QStringLiteral("The workbook's styles cannot be read."));
    return kinds;
}

// "BC12" → column 54 (from 0); -1 when the reference has no letters.
int ColumnOf(QStringView ref)
{
    int column = 0;
    int letters = 0;
    for (const QChar c : ref) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            break;
        // Letters are read in base 26 with A as 1: for "BC12", B gives 2, C gives 2*26+3=55, the
        // digit ends the loop, and the result is 55-1=54.
        column = column * 26 + (c.unicode() - 'A' + 1);
        // More than three letters fails at once; three letters can still go past MaxColumns, which
        // the caller checks. Lowercase letters give -1.
        if (++letters > 3)
            return -1;
    }
    return letters ? column - 1 : -1;
}

// Turns one <c> element into display text; it only refers to the shared strings and style kinds,
// so both must outlive it.
struct CellReader {
    const QStringList& shared;
    const std::vector<DateKind>& kinds;

    QString text(QXmlStreamReader& xml) const
    {
        const QString type = xml.attributes().value(QLatin1String("t")).toString();
        // A cell without s is read with style 0.
        const int style = xml.attributes().value(QLatin1String("s")).toInt();
        QString value;
        QString inlineText;
        // Consumes the cell's children up to its </c>, so the caller's loop resumes after the
        // cell; anything but <v> and <is>, such as a formula, is skipped.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("v"))
                value = xml.readElementText();
            else if (xml.isStartElement() && xml.name() == QLatin1String("is"))
                inlineText = ElementText(xml);
            else if (xml.isStartElement())
                xml.skipCurrentElement();
            else if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                break;
        }
        // The t attribute decides: inline text, shared index (non-numeric or out of range gives
        // empty text), booleans as TRUE or FALSE, formula strings and errors as stored.
        if (type == QLatin1String("inlineStr"))
            return inlineText;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            return ok && index >= 0 && index < shared.size() ? shared[index] : QString();
        }
        if (type == QLatin1String("b"))
            return value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        if (type == QLatin1String("str") || type == QLatin1String("e"))
            return value;
        // A missing t or "n" is a number; a value that does not parse, an empty or absent <v>
        // included, comes back as it is, so an empty cell stays empty.
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            return value;
        // A style outside the cellXfs list, or a workbook without styles, formats as a plain
        // number.
        const DateKind kind = style >= 0 && style < static_cast<int>(kinds.size()) ? kinds[style] : DateKind{};
        if (kind.date || kind.time)
            return DateSerialText(number, kind.date, kind.time);
        return NumberText(number);
    }
};

// Opens the workbook; its sheet part names in workbook order.
platform::Result<QStringList> OpenWorkbook(XlsxArchive& zip, const QString& path)
{
    // The caller's archive object is opened so that later parts are read through the same handle.
    if (auto opened = zip.open(path); !opened)
        return platform::Fail(opened.error());
    return SheetParts(zip);
}

} // namespace

// Counts every sheet entry in the workbook, whether or not its part can be read.
platform::Result<int> CountXlsxSheets(const QString& path)
{
    XlsxArchive zip;
    auto parts = OpenWorkbook(zip, path);
    if (!parts)
        return platform::Fail(parts.error());
    return static_cast<int>(parts.value().size());
}

platform::Result<Worksheet> ReadXlsxSheet(const QString& path, int index)
{
    XlsxArchive zip;
    auto parts = OpenWorkbook(zip, path);
    if (!parts)
        return platform::Fail(parts.error());
    // The index is checked before shared strings and styles are parsed, so a bad index costs no
    // parsing.
    if (index < 0 || index >= parts.value().size())
        return platform::Fail(QStringLiteral("The workbook has no worksheet %1.").arg(index + 1));
    auto shared = SharedStrings(zip);
    if (!shared)
        return platform::Fail(shared.error());
    auto kinds = StyleKinds(zip);
    if (!kinds)
        return platform::Fail(kinds.error());
    auto bytes = RequiredPart(zip, parts.value()[index]);
    if (!bytes)
        return platform::Fail(bytes.error());

    const CellReader cells{shared.value(), kinds.value()};
    Worksheet sheet;
    QXmlStreamReader xml(bytes.value());
    // The current row, and the column a cell without a reference takes.
    int rowIndex = -1;
    int nextColumn = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
            // Row numbers are 1-based; a row without a usable r follows the previous one, so the
            // first such row gets index 0.
            rowIndex = ok ? r - 1 : rowIndex + 1;
            // A row out of range, such as r="0", fails the whole read rather than being skipped.
            if (rowIndex < 0 || rowIndex >= MaxRows)
                return platform::Fail(QStringLiteral("The worksheet has a row out of range."));
            // Resizing to reach the new index leaves any skipped rows empty.
            if (static_cast<int>(sheet.rows.size()) <= rowIndex)
                sheet.rows.resize(rowIndex + 1);
            nextColumn = 0;
        } else if (xml.name() == QLatin1String("c") && rowIndex >= 0) {
            const QStringView ref = xml.attributes().value(QLatin1String("r"));
            // A cell without r takes the column after the previous cell of the same row.
            const int column = ref.isEmpty() ? nextColumn : ColumnOf(ref);
            if (column < 0 || column >= MaxColumns)
                return platform::Fail(QStringLiteral("The worksheet has a cell out of range."));
            const QString text = cells.text(xml);
            // Advanced even for an empty cell, so later unreferenced cells keep their places.
            nextColumn = column + 1;
            QStringList& row = sheet.rows[rowIndex];
            // Empty text adds nothing, so a row is only as long as its last non-empty cell; gaps
            // before a cell are padded with empty strings, and a repeated column overwrites the
            // earlier text.
            if (text.isEmpty())
                continue;
            while (row.size() <= column)
                row << QString();
            row[column] = text;
        }
    }
    if (xml.hasError())
        return platform::Fail(QStringLiteral("The worksheet cannot be read: ") + xml.errorString());
    return sheet;
}

} // namespace exchange
