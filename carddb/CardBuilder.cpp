/*
 * Builds a card design in memory and writes it into a SQLite card database. The helpers append
 * rows to a deque and fill in each row's kind names, FIELDINDEX and defaults. write() then turns
 * the header, each object and the card size into maps from upper-case column name to value, and
 * checks every Text length against the schema before touching the file. Inside one transaction it
 * drops and recreates CTRL, OBJECTS and CARDSIZE, inserts their rows through statements bound in
 * schema column order, and creates or widens CONTENTS. A failed write deletes the file only if
 * write created it.
 */
#include "carddb/CardBuilder.h"

#include "platform/sqlite/SqliteDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QVariant>

namespace carddb {

namespace {

using Values = QHash<QString, QVariant>;   // upper-case column name -> value

// Booleans in OBJECTS are stored as the integers -1 and 0, not as SQLite booleans.
QVariant Flag(bool value) { return qlonglong(value ? -1 : 0); }

Values HeaderValues(const HeaderRow& h)
{
    return {
        {QStringLiteral("BADGENAME"), h.badgeName},
        {QStringLiteral("CARDTYPE"), h.cardType},
        {QStringLiteral("RIBBONTYPE"), h.ribbonType},
        {QStringLiteral("ENCODING"), h.encoding},
        {QStringLiteral("PRINTERSET"), h.printerSet},
        {QStringLiteral("CLIP"), h.clip},
        {QStringLiteral("STOREDATA"), h.storeData},
        {QStringLiteral("COMMENTS"), h.comments},
        {QStringLiteral("VERNUM"), h.verNum},
        {QStringLiteral("ID"), h.id},
        {QStringLiteral("USERID"), h.userId},
        {QStringLiteral("DBDIR"), h.dbDir},
        {QStringLiteral("DOUBLESIDE"), h.doubleSide ? -1.0 : 0.0},
        {QStringLiteral("DATEFORMAT"), h.dateFormat},
        {QStringLiteral("TITLE"), h.title},
        {QStringLiteral("DBFORMAT"), h.dbFormat},
        {QStringLiteral("CARDPWORD"), h.cardPassword},
    };
}

Values ObjectValues(const ObjectRow& o, int zOrder)
{
    return {
        {QStringLiteral("ZORDER"), double(zOrder)},
        {QStringLiteral("NAME"), o.name},
        {QStringLiteral("FIELDINDEX"), o.fieldIndex},
        {QStringLiteral("DESC"), o.desc},
        {QStringLiteral("FIELDTYPE"), o.fieldType},
        {QStringLiteral("VISIBLE"), Flag(o.visible)},
        {QStringLiteral("FRONTSIDE"), Flag(o.frontSide)},
        {QStringLiteral("YPOS"), o.yPos},
        {QStringLiteral("XPOS"), o.xPos},
        {QStringLiteral("WIDTH"), o.width},
        {QStringLiteral("HEIGHT"), o.height},
        {QStringLiteral("CONTENT"), o.content},
        {QStringLiteral("PHOTOLINK"), o.photoLink},
        {QStringLiteral("DATEINC"), o.dateInc},
        {QStringLiteral("FONTCOLOUR"), o.fontColour},
        {QStringLiteral("BOLD"), Flag(o.bold)},
        {QStringLiteral("ITALIC"), Flag(o.italic)},
        {QStringLiteral("UNDERLINE"), Flag(o.underline)},
        {QStringLiteral("FONTNAME"), o.fontName},
        {QStringLiteral("FONTSIZE"), o.fontSize},
        {QStringLiteral("JUSTIFY"), o.justify},
        {QStringLiteral("CHARACTERS"), o.characters},
        {QStringLiteral("BORDERON"), Flag(o.borderOn)},
        {QStringLiteral("BORDERCOL"), o.borderCol},
        {QStringLiteral("BARTYPE"), o.barType},
        {QStringLiteral("BARLINK"), o.barLink},
        {QStringLiteral("LINKTYPE"), o.linkType},
        {QStringLiteral("BARINDEX"), o.barIndex},
        {QStringLiteral("BARTEXT"), Flag(o.barText)},
        {QStringLiteral("FLAG"), o.flag},
        {QStringLiteral("CO_X"), o.coX},
        {QStringLiteral("CO_Y"), o.coY},
        {QStringLiteral("CO_W"), o.coW},
        {QStringLiteral("CO_H"), o.coH},
        {QStringLiteral("KEYFIELD"), Flag(o.keyField)},
        {QStringLiteral("ADJUST"), o.adjust},
        {QStringLiteral("FLASHFIELD"), o.flashField},
        {QStringLiteral("FLASH"), Flag(o.flash)},
        {QStringLiteral("FLASHLINKS"), o.flashLinks},
    };
}

Values CardSizeValues(const CardSizeRow& size)
{
    return {
        {QStringLiteral("CARDWIDTH"), size.width},
        {QStringLiteral("CARDHEIGHT"), size.height},
    };
}

// A value longer than its Text column is refused rather than cut.
platform::Status CheckLengths(const TableDef& table, const Values& values, const QString& where)
{
    // Only Text columns are checked. A column with no entry in the map reads as an empty string of
    // length 0, so it always passes.
    for (const auto& column : table.columns) {
        if (column.type != ColumnType::Text)
            continue;
        // Lookup uses the upper-cased schema name because every Values key is upper case. Example:
        // a 41-character TITLE against a 40-character column fails with "CTRL.TITLE is 41
        // characters long; the column holds at most 40."
        const qsizetype length = values.value(column.name.toUpper()).toString().size();
        if (length > column.size)
            return platform::Fail(QStringLiteral("%1.%2%3 is %4 characters long; the column holds at most %5.")
                                      .arg(table.name, column.name, where)
                                      .arg(length)
                                      .arg(column.size));
    }
    return {};
}

// Holds a reference to the TableDef, so the table definition must outlive the Insert. Run relies
// on this to bind values in the same column order the statement was prepared with.
struct Insert {
    platform::SqliteStatement stmt;
    const TableDef& table;
};

platform::Result<Insert> PrepareInsert(platform::SqliteDatabase& db, const TableDef& table)
{
    QStringList names;
    QStringList marks;
    for (const auto& column : table.columns) {
        names << QStringLiteral("[%1]").arg(column.name);
        // Each mark is numbered before it is appended, so three columns give "?1, ?2, ?3", which
        // line up with the 1-based indexes Run binds.
        marks << QStringLiteral("?%1").arg(marks.size() + 1);
    }
    auto stmt = db.prepare(QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                               .arg(table.name, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    if (!stmt.ok())
        return platform::Fail(stmt.error());
    return Insert{std::move(stmt).value(), table};
}

platform::Status Run(Insert& insert, const Values& values)
{
    int index = 1;
    // Binding walks the same column list in the same order as PrepareInsert. A column missing from
    // the map gets a default-constructed QVariant.
    for (const auto& column : insert.table.columns)
        insert.stmt.bind(index++, values.value(column.name.toUpper()));
    auto done = insert.stmt.step();
    (void)insert.stmt.reset();
    if (!done.ok())
        return platform::Fail(done.error());
    return {};
}

platform::Status ReplaceTable(platform::SqliteDatabase& db, const TableDef& table)
{
    // Any rows already in the table are discarded, so a rewrite replaces the whole design rather
    // than merging with it.
    if (auto dropped = db.exec(QStringLiteral("DROP TABLE IF EXISTS [%1]").arg(table.name)); !dropped.ok())
        return dropped;
    return db.exec(CreateTableSql(table));
}

// CONTENTS is made only when missing, so that records survive a rewrite of the
// design; an existing one gets the USERINFO columns it lacks.
platform::Status EnsureContents(platform::SqliteDatabase& db, const TableDef& contents)
{
    // The unique index is created only together with a new table. The path for an existing table
    // only adds columns.
    if (!db.tableExists(contents.name)) {
        if (auto made = db.exec(CreateTableSql(contents)); !made.ok())
            return made;
        return db.exec(QStringLiteral("CREATE UNIQUE INDEX [%1] ON [%2]([QVX_SERIAL])")
                           .arg(SortedIndexName(), contents.name));
    }
    QStringList present;
    // Column names are compared upper-cased, so an existing "userinfo1" counts as present for a
    // schema column "USERINFO1".
    for (const QString& name : db.columnNames(contents.name))
        present << name.toUpper();
    // Missing columns are appended with ALTER TABLE. Existing columns are never removed or
    // retyped, and extra ones are left in place.
    for (const auto& column : contents.columns) {
        if (present.contains(column.name.toUpper()))
            continue;
        auto added = db.exec(QStringLiteral("ALTER TABLE [%1] ADD COLUMN [%2] %3")
                                 .arg(contents.name, column.name, SqlType(column)));
        if (!added.ok())
            return added;
    }
    return {};
}

} // namespace

CardBuilder::CardBuilder(DatabaseKind kind) : m_kind(kind) {}

CardBuilder& CardBuilder::header(const HeaderRow& header)
{
    m_header = header;
    return *this;
}

CardBuilder& CardBuilder::cardSize(double widthMm, double heightMm)
{
    m_size = {widthMm, heightMm};
    return *this;
}

CardBuilder& CardBuilder::object(const ObjectRow& row)
{
    m_objects.push_back(row);
    return *this;
}

ObjectRow& CardBuilder::add(FieldType fieldType)
{
    // Counts rows whose stored code decodes to the same kind. Example: with two labels already
    // added, a third gets FIELDINDEX 3.
    int sameKind = 0;
    for (const auto& row : m_objects)
        sameKind += FieldTypeFromCode(int(row.fieldType)) == fieldType ? 1 : 0;

    ObjectRow row;
    const KindNames names = NamesForFieldType(fieldType);
    row.name = names.name;
    row.desc = names.desc;
    row.fieldType = StoredCode(fieldType);
    row.fieldIndex = sameKind + 1;
    row.fontName = QStringLiteral("Arial");
    row.fontSize = 10;
    row.visible = true;
    row.frontSide = true;
    // A deque's push_back keeps references to earlier rows valid, so references returned by
    // earlier helper calls still work.
    m_objects.push_back(row);
    return m_objects.back();
}

namespace {
void Place(ObjectRow& row, double x, double y, double w, double h)
{
    row.xPos = x;
    row.yPos = y;
    row.width = w;
    row.height = h;
}
} // namespace

ObjectRow& CardBuilder::label(const QString& text, double x, double y, double w, double h)
{
    ObjectRow& row = add(FieldType::Label);
    row.content = text;
    Place(row, x, y, w, h);
    return row;
}

ObjectRow& CardBuilder::userField(const QString& caption, double x, double y, double w, double h)
{
    // Field numbers 2, 3, …: FIELDINDEX 1 is the card date.
    const int number = userFieldCount() + 2;
    ObjectRow& row = add(FieldType::UserField);
    row.fieldIndex = number;
    row.content = caption;
    Place(row, x, y, w, h);
    return row;
}

ObjectRow& CardBuilder::date(double x, double y, double w, double h)
{
    ObjectRow& row = add(FieldType::Date);
    // Every date row gets FIELDINDEX 1, however many dates are added.
    row.fieldIndex = 1;
    row.content = QStringLiteral("Date");
    Place(row, x, y, w, h);
    return row;
}

ObjectRow& CardBuilder::serial(int digits, double x, double y, double w, double h)
{
    ObjectRow& row = add(FieldType::Serial);
    // The digit count is stored as text in CONTENT, e.g. 6 becomes "6".
    row.content = QString::number(digits);
    row.justify = 2;
    row.keyField = true;
    Place(row, x, y, w, h);
    return row;
}

ObjectRow& CardBuilder::photo(QChar sourceLetter, const QString& caption, double x, double y, double w, double h)
{
    ObjectRow& row = add(FieldType::Photo);
    row.photoLink = QString(sourceLetter);
    row.content = caption;
    Place(row, x, y, w, h);
    return row;
}

ObjectRow& CardBuilder::barcode(int barType, double barIndex, double x, double y, double w, double h)
{
    ObjectRow& row = add(FieldType::Barcode);
    row.barType = barType;
    row.barIndex = barIndex;
    // -1 links the barcode to the serial and a positive index links it to a user field. Zero and
    // other negative values leave LINKTYPE at the row's default.
    if (barIndex == -1)
        row.linkType = QStringLiteral("serial");
    else if (barIndex > 0)
        row.linkType = QStringLiteral("user");
    row.flag = StoredCode(ObjectFlag::WordWrap);   // on a barcode: the check digit is calculated
    Place(row, x, y, w, h);
    return row;
}

int CardBuilder::userFieldCount() const
{
    int count = 0;
    // Uses the same decoding as add(), so a row added through object() with the user-field code is
    // counted too.
    for (const auto& row : m_objects)
        count += FieldTypeFromCode(int(row.fieldType)) == FieldType::UserField ? 1 : 0;
    return count;
}

platform::Status CardBuilder::write(const QString& path) const
{
    const DatabaseKindInfo& kind = KindInfo(m_kind);
    if (!kind.access)
        return platform::Fail(QStringLiteral("Cannot write a %1 card database: only the Access kinds are kept in %2.")
                                  .arg(kind.name, CardFileName()));

    // Everything is checked before the file is touched.
    HeaderRow header = m_header;
    if (header.dbFormat.isEmpty())
        header.dbFormat = kind.name;
    const Values headerValues = HeaderValues(header);
    if (auto checked = CheckLengths(CtrlTable(), headerValues, QString()); !checked.ok())
        return checked;
    std::vector<Values> objectValues;
    for (const auto& row : m_objects) {
        // ZORDER is the row's position, computed before the push: the first object gets 1,
        // whatever zOrder the row itself holds.
        const int zOrder = int(objectValues.size()) + 1;
        objectValues.push_back(ObjectValues(row, zOrder));
        // Names the failing row in the message, e.g. "OBJECTS.NAME of object 3 is …".
        const QString where = QStringLiteral(" of object %1").arg(zOrder);
        if (auto checked = CheckLengths(ObjectsTable(), objectValues.back(), where); !checked.ok())
            return checked;
    }

    const QFileInfo file(path);
    if (file.isDir())
        return platform::Fail(QStringLiteral("%1 is a directory.").arg(QDir::toNativeSeparators(path)));
    // Recorded before opening, because opening with create set makes the file. This flag decides
    // whether a failure deletes it.
    const bool existed = file.exists();
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(file.absolutePath()))
        return platform::Fail(QStringLiteral("Cannot create the directory %1.")
                                  .arg(QDir::toNativeSeparators(file.absolutePath())));

    platform::Status status;
    {
        platform::SqliteDatabase::OpenOptions options;
        options.create = true;
        auto opened = platform::SqliteDatabase::Open(path, options);
        if (!opened.ok()) {
            status = platform::Fail(opened.error());
        } else {
            platform::SqliteDatabase& db = opened.value();
            status = [&]() -> platform::Status {
                // Every early return below happens before commit(), so nothing after a failed step
                // is committed.
                platform::SqliteTransaction transaction(db);
                if (!transaction.begun().ok())
                    return transaction.begun();
                // All three design tables are recreated before any insert, so each insert targets
                // the fresh schema.
                for (const TableDef* table : {&CtrlTable(), &ObjectsTable(), &CardSizeTable()}) {
                    if (auto replaced = ReplaceTable(db, *table); !replaced.ok())
                        return replaced;
                }
                auto ctrl = PrepareInsert(db, CtrlTable());
                if (!ctrl.ok())
                    return platform::Fail(ctrl.error());
                if (auto done = Run(ctrl.value(), headerValues); !done.ok())
                    return done;
                auto objects = PrepareInsert(db, ObjectsTable());
                if (!objects.ok())
                    return platform::Fail(objects.error());
                for (const auto& values : objectValues) {
                    if (auto done = Run(objects.value(), values); !done.ok())
                        return done;
                }
                auto size = PrepareInsert(db, CardSizeTable());
                if (!size.ok())
                    return platform::Fail(size.error());
                if (auto done = Run(size.value(), CardSizeValues(m_size)); !done.ok())
                    return done;
                // One USERINFO column for the date plus one per user field. Example: three user
                // fields give ContentsTable(4, kind).
                if (auto done = EnsureContents(db, ContentsTable(1 + userFieldCount(), m_kind)); !done.ok())
                    return done;
                return transaction.commit();
            }();
        }
    }
    // A file made here and left unfinished is removed again.
    if (!status.ok() && !existed)
        QFile::remove(path);
    return status;
}

} // namespace carddb
