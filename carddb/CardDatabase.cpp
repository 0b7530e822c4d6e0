/*
 * Opens an existing SQLite card database and reads its design rows. Open fails unless CTRL and
 * OBJECTS can both be selected from. The read methods each run a SELECT * and hand the current row
 * to RowReader. RowReader maps column names case-insensitively and converts whatever SQLite type
 * it finds into text, numbers or booleans. Absent columns and NULLs come back as blanks rather
 * than errors. CARDSIZE is optional.
 */
#include "carddb/CardDatabase.h"

#include "carddb/Schema.h"

#include <QHash>

namespace carddb {

namespace {

// Reads the current row of a "SELECT *" by column name, without regard to
// case. Absent columns and NULLs read as blanks (empty, 0, false).
class RowReader {
public:
    explicit RowReader(const platform::SqliteStatement& stmt) : m_stmt(stmt)
    {
        for (int i = 0; i < stmt.columnCount(); ++i) {
            // If two columns differ only in case, the later index replaces the earlier one in the
            // map.
            m_columns.insert(stmt.columnName(i).toLower(), i);
        }
    }

    // Text columns: cut at the binding's width as the production program
    // reads them.
    QString text(const char* name) const
    {
        // A value longer than MaxBoundText characters is cut to that length; shorter ones come
        // back whole.
        return memo(name).left(MaxBoundText);
    }

    // Memo columns: whole.
    QString memo(const char* name) const
    {
        const QVariant v = raw(name);
        QString s;
        switch (v.typeId()) {
        case QMetaType::QString: s = v.toString(); break;
        // Integers become decimal text and doubles use up to 15 significant digits, so 2.5 reads
        // "2.5" and 1e20 reads "1e+20". Blobs are decoded as UTF-8. NULL and absent columns give
        // an empty string.
        case QMetaType::LongLong: s = QString::number(v.toLongLong()); break;
        case QMetaType::Double: s = QString::number(v.toDouble(), 'g', 15); break;
        case QMetaType::QByteArray: s = QString::fromUtf8(v.toByteArray()); break;
        default: break;
        }
        return s;
    }

    // Numbers stored as text are parsed; unreadable text is 0.
    double number(const char* name) const
    {
        const QVariant v = raw(name);
        switch (v.typeId()) {
        case QMetaType::LongLong: return double(v.toLongLong());
        case QMetaType::Double: return v.toDouble();
        case QMetaType::QString: {
            bool ok = false;
            // Surrounding spaces are ignored, so " 12.5 " reads as 12.5 while "abc" reads as 0.
            const double d = v.toString().trimmed().toDouble(&ok);
            return ok ? d : 0.0;
        }
        default: return 0.0;
        }
    }

    // -1/1 true, 0 false; also "true"/"false", "yes"/"no" and numbers as text.
    bool boolean(const char* name) const
    {
        const QVariant v = raw(name);
        switch (v.typeId()) {
        case QMetaType::LongLong: return v.toLongLong() != 0;
        case QMetaType::Double: return v.toDouble() != 0.0;
        case QMetaType::QString: {
            const QString s = v.toString().trimmed();
            // "false" and "no" fail the numeric parse below and so read as false. "-1" or "2" read
            // true and "0.0" reads false.
            if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                || s.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
                return true;
            bool ok = false;
            const double d = s.toDouble(&ok);
            return ok && d != 0.0;
        }
        default: return false;
        }
    }

private:
    QVariant raw(const char* name) const
    {
        // Names are lower-cased on both sides, so "Doubleside" and "DOUBLESIDE" find the same
        // column. A miss returns an invalid QVariant, which each converter treats as blank.
        const auto it = m_columns.constFind(QString::fromLatin1(name).toLower());
        return it == m_columns.cend() ? QVariant() : m_stmt.value(*it);
    }

    // Holds a reference to the statement, so the reader must not outlive it. It reads whichever
    // row the statement was last stepped to.
    const platform::SqliteStatement& m_stmt;
    QHash<QString, int> m_columns;
};

HeaderRow ReadHeader(const RowReader& r)
{
    HeaderRow h;
    h.badgeName = r.text("BADGENAME");
    h.cardType = r.text("CARDTYPE");
    h.ribbonType = r.text("RIBBONTYPE");
    h.encoding = r.text("ENCODING");
    h.printerSet = r.text("PRINTERSET");
    h.clip = r.text("CLIP");
    h.storeData = r.text("STOREDATA");
    h.comments = r.text("COMMENTS");
    h.verNum = r.number("VERNUM");
    h.id = r.text("ID");
    h.userId = r.text("USERID");
    h.dbDir = r.text("DBDIR");
    // Mixed-case name; the reader's case-insensitive lookup still matches the DOUBLESIDE column
    // CardBuilder writes.
    h.doubleSide = r.boolean("Doubleside");
    h.dateFormat = r.text("DATEFORMAT");
    h.title = r.text("TITLE");
    h.dbFormat = r.text("DBFORMAT");
    h.cardPassword = r.text("CARDPWORD");
    return h;
}

ObjectRow ReadObject(const RowReader& r)
{
    ObjectRow o;
    o.zOrder = r.number("ZORDER");
    o.name = r.text("NAME");
    o.fieldIndex = r.number("FIELDINDEX");
    o.desc = r.text("DESC");
    o.fieldType = r.number("FIELDTYPE");
    o.visible = r.boolean("VISIBLE");
    o.frontSide = r.boolean("FRONTSIDE");
    o.yPos = r.number("YPOS");
    o.xPos = r.number("XPOS");
    o.width = r.number("WIDTH");
    o.height = r.number("HEIGHT");
    o.content = r.text("CONTENT");
    o.photoLink = r.text("PHOTOLINK");
    o.dateInc = r.text("DATEINC");
    o.fontColour = r.number("FONTCOLOUR");
    o.bold = r.boolean("BOLD");
    o.italic = r.boolean("ITALIC");
    o.underline = r.boolean("UNDERLINE");
    o.fontName = r.text("FONTNAME");
    o.fontSize = r.number("FONTSIZE");
    o.justify = r.number("JUSTIFY");
    o.characters = r.number("CHARACTERS");
    o.borderOn = r.boolean("BORDERON");
    o.borderCol = r.number("BORDERCOL");
    o.barType = r.number("BARTYPE");
    o.barLink = r.text("BARLINK");
    o.linkType = r.text("LINKTYPE");
    o.barIndex = r.number("BARINDEX");
    o.barText = r.boolean("BARTEXT");
    o.flag = r.number("FLAG");
    o.coX = r.number("CO_X");
    o.coY = r.number("CO_Y");
    o.coW = r.number("CO_W");
    o.coH = r.number("CO_H");
    o.keyField = r.boolean("KEYFIELD");
    o.adjust = r.number("ADJUST");
    o.flashField = r.text("FLASHFIELD");
    o.flash = r.boolean("FLASH");
    // FLASHLINKS is read whole as a memo; every other text field here is cut at MaxBoundText.
    o.flashLinks = r.memo("FLASHLINKS");
    return o;
}

platform::Result<platform::SqliteStatement> SelectAll(platform::SqliteDatabase& db, const QString& table)
{
    // Stored order: a plain scan of the table.
    return db.prepare(QStringLiteral("SELECT * FROM [%1]").arg(table));
}

} // namespace

platform::Result<CardDatabase> CardDatabase::Open(const QString& path)
{
    // Default options: read-write, and a missing file is never created.
    auto db = platform::SqliteDatabase::Open(path, platform::SqliteDatabase::OpenOptions{});
    if (!db.ok())
        return platform::Fail(db.error());

    // The design's tables; the records may live in another card's database.
    for (const QString& table : {CtrlTable().name, ObjectsTable().name}) {
        // Preparing reports "no such table: CTRL" in the engine's words.
        auto probe = SelectAll(db.value(), table);
        if (!probe.ok())
            return platform::Fail(probe.error());
    }
    return CardDatabase(std::move(db).value());
}

platform::Result<std::optional<HeaderRow>> CardDatabase::readHeader()
{
    auto stmt = SelectAll(m_db, CtrlTable().name);
    if (!stmt.ok())
        return platform::Fail(stmt.error());
    auto row = stmt.value().step();
    if (!row.ok())
        return platform::Fail(row.error());
    // An empty CTRL gives no header rather than an error. Only the first row is read even if there
    // are more.
    if (!row.value())
        return std::optional<HeaderRow>();
    return std::optional<HeaderRow>(ReadHeader(RowReader(stmt.value())));
}

platform::Result<std::vector<ObjectRow>> CardDatabase::readObjects()
{
    auto stmt = SelectAll(m_db, ObjectsTable().name);
    if (!stmt.ok())
        return platform::Fail(stmt.error());
    // The column map depends only on the statement's columns, so one reader serves every stepped
    // row.
    const RowReader reader(stmt.value());
    std::vector<ObjectRow> rows;
    for (;;) {
        auto row = stmt.value().step();
        if (!row.ok())
            return platform::Fail(row.error());
        if (!row.value())
            break;
        rows.push_back(ReadObject(reader));
    }
    return rows;
}

platform::Result<std::optional<CardSizeRow>> CardDatabase::readCardSize()
{
    // Only the designer reads CARDSIZE; a database without it has no size.
    if (!m_db.tableExists(CardSizeTable().name))
        return std::optional<CardSizeRow>();
    auto stmt = SelectAll(m_db, CardSizeTable().name);
    if (!stmt.ok())
        return platform::Fail(stmt.error());
    auto row = stmt.value().step();
    if (!row.ok())
        return platform::Fail(row.error());
    // An empty CARDSIZE also gives no size, and only its first row is used.
    if (!row.value())
        return std::optional<CardSizeRow>();
    const RowReader r(stmt.value());
    return std::optional<CardSizeRow>(CardSizeRow{r.number("CARDWIDTH"), r.number("CARDHEIGHT")});
}

} // namespace carddb
