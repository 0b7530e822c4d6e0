/*
 * Builds the card database's fixed description: a list of the eleven database kinds with their
 * captions and name lookup, the column lists of the CTRL, OBJECTS, CARDSIZE and CONTENTS tables,
 * the SQL that creates a table from such a list, the NAME and DESC pair written for each object
 * kind, and the millimetre conversion. The kind list and the three fixed tables are function-local
 * statics built once on first use and handed out by reference, so callers may keep those
 * references. ContentsTable alone is built anew on each call, because its width and column type
 * depend on its arguments.
 */
#include "carddb/Schema.h"

#include <cmath>
#include <limits>

namespace carddb {

// ---- database kinds --------------------------------------------------------

const std::vector<DatabaseKindInfo>& DatabaseKinds()
{
    // The entries follow the order of the DatabaseKind values, because KindInfo indexes this
    // vector by the enum's integer value. A new kind needs its entry at the matching position. The
    // Access kinds leave connect empty and give jetFormat; the others do the reverse.
    static const std::vector<DatabaseKindInfo> kinds = {
        {DatabaseKind::Access11, QStringLiteral("Access11"), QString(), true, QStringLiteral("1.1")},
        {DatabaseKind::Access20, QStringLiteral("Access20"), QString(), true, QStringLiteral("2.0")},
        {DatabaseKind::Access95, QStringLiteral("Access95"), QString(), true, QStringLiteral("3.0")},
        {DatabaseKind::Access97, QStringLiteral("Access97"), QString(), true, QStringLiteral("3.0")},
        {DatabaseKind::Dbase, QStringLiteral("Dbase"), QStringLiteral("dBASE III;"), false, QString()},
        {DatabaseKind::DbaseIV, QStringLiteral("DbaseIV"), QStringLiteral("dBASE IV;"), false, QString()},
        {DatabaseKind::DbaseV, QStringLiteral("DbaseV"), QStringLiteral("dBASE 5.0;"), false, QString()},
        {DatabaseKind::Paradox, QStringLiteral("Paradox"), QStringLiteral("Paradox 3.X;"), false, QString()},
        {DatabaseKind::Foxpro2, QStringLiteral("Foxpro2"), QStringLiteral("FoxPro 2.0;"), false, QString()},
        {DatabaseKind::Foxpro25, QStringLiteral("Foxpro2.5"), QStringLiteral("FoxPro 2.5;"), false, QString()},
        {DatabaseKind::Foxpro26, QStringLiteral("Foxpro2.6"), QStringLiteral("FoxPro 2.6;"), false, QString()},
    };
    return kinds;
}

const DatabaseKindInfo& KindInfo(DatabaseKind kind)
{
    // at() throws std::out_of_range for a value outside the list instead of reading past it, for
    // example a DatabaseKind cast from an unchecked integer.
    return DatabaseKinds().at(static_cast<std::size_t>(kind));
}

QString KindCaption(DatabaseKind kind)
{
    switch (kind) {
    case DatabaseKind::Access11: return QStringLiteral("Access 1.1");
    case DatabaseKind::Access20: return QStringLiteral("Access 2.0");
    case DatabaseKind::Access95: return QStringLiteral("Access 95");
    case DatabaseKind::Access97: return QStringLiteral("Access 97");
    case DatabaseKind::Dbase: return QStringLiteral("dBase III");
    case DatabaseKind::DbaseIV: return QStringLiteral("dBase IV");
    case DatabaseKind::DbaseV: return QStringLiteral("dBase 5.0");
    case DatabaseKind::Paradox: return QStringLiteral("Paradox");
    case DatabaseKind::Foxpro2: return QStringLiteral("FoxPro 2");
    case DatabaseKind::Foxpro25: return QStringLiteral("FoxPro 2.5");
    case DatabaseKind::Foxpro26: return QStringLiteral("FoxPro 2.6");
    }
    // Reached only for a value outside the enum, which gets an empty caption.
    return QString();
}

std::optional<DatabaseKind> KindFromName(const QString& name)
{
    // Linear search over the stored names, so "FOXPRO2.5" finds Foxpro25. Captions from
    // KindCaption, such as "FoxPro 2.5", are not matched.
    for (const auto& info : DatabaseKinds()) {
        if (info.name.compare(name, Qt::CaseInsensitive) == 0)
            return info.kind;
    }
    return std::nullopt;
}

// ---- tables and columns ------------------------------------------------------

const ColumnDef* TableDef::column(const QString& wanted) const
{
    // Returns the first column whose name matches without regard to case, as a pointer into this
    // table's vector. It stays valid while the TableDef lives and its columns are not changed.
    for (const auto& c : columns) {
        if (c.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

namespace {

// Shorthands for the table lists below. Double, Boolean and Memo columns carry size 0, because
// only Text sizes are used by SqlType and by the length check in CheckRow.
ColumnDef Text(const char* name, int size) { return {QString::fromLatin1(name), ColumnType::Text, size}; }
ColumnDef Dbl(const char* name) { return {QString::fromLatin1(name), ColumnType::Double, 0}; }
ColumnDef Bool(const char* name) { return {QString::fromLatin1(name), ColumnType::Boolean, 0}; }
ColumnDef Memo(const char* name) { return {QString::fromLatin1(name), ColumnType::Memo, 0}; }

} // namespace

const TableDef& CtrlTable()
{
    static const TableDef table{QStringLiteral("CTRL"), {
        Text("BADGENAME", 35),
        Text("CARDTYPE", 254),
        Text("RIBBONTYPE", 254),
        Text("ENCODING", 25),
        Text("PRINTERSET", 254),
        Text("CLIP", 25),
        Text("STOREDATA", 1),
        Text("COMMENTS", 254),
        Dbl("VERNUM"),
        Text("ID", 21),
        Text("USERID", 50),
        Text("DBDIR", 128),
        Dbl("Doubleside"),   // a Double holding -1/0
        Text("DATEFORMAT", 128),
        Text("TITLE", 50),
        Text("DBFORMAT", 20),
        Text("CARDPWORD", 200),
    }};
    return table;
}

const TableDef& ObjectsTable()
{
    static const TableDef table{QStringLiteral("OBJECTS"), {
        Dbl("ZORDER"),
        Text("NAME", 8),
        Dbl("FIELDINDEX"),
        Text("DESC", 8),
        Dbl("FIELDTYPE"),
        Bool("VISIBLE"),
        Bool("FRONTSIDE"),
        Dbl("YPOS"),
        Dbl("XPOS"),
        Dbl("WIDTH"),
        Dbl("HEIGHT"),
        Text("CONTENT", 254),
        Text("PHOTOLINK", 1),
        Text("DATEINC", 14),
        Dbl("FONTCOLOUR"),
        Bool("BOLD"),
        Bool("ITALIC"),
        Bool("UNDERLINE"),
        Text("FONTNAME", 32),
        Dbl("FONTSIZE"),
        Dbl("JUSTIFY"),
        Dbl("CHARACTERS"),
        Bool("BORDERON"),
        Dbl("BORDERCOL"),
        Dbl("BARTYPE"),
        Text("BARLINK", 15),
        Text("LINKTYPE", 6),
        Dbl("BARINDEX"),
        Bool("BARTEXT"),
        Dbl("FLAG"),
        Dbl("CO_X"),
        Dbl("CO_Y"),
        Dbl("CO_W"),
        Dbl("CO_H"),
        Bool("KEYFIELD"),
        Dbl("ADJUST"),
        Text("FLASHFIELD", 20),
        Bool("FLASH"),
        Memo("FLASHLINKS"),
    }};
    return table;
}

const TableDef& CardSizeTable()
{
    static const TableDef table{QStringLiteral("CARDSIZE"), {Dbl("CARDWIDTH"), Dbl("CARDHEIGHT")}};
    return table;
}

TableDef ContentsTable(int userInfoColumns, DatabaseKind kind)
{
    TableDef table{QStringLiteral("CONTENTS"), {}};
    table.columns.push_back(Dbl("QVX_SERIAL"));
    // Only Access97 gets Memo USERINFO columns. Every other kind, the other Access kinds included,
    // gets Text columns of 100 characters.
    const bool memo = kind == DatabaseKind::Access97;
    // Columns are numbered from 1. A userInfoColumns of 3 gives QVX_SERIAL, USERINFO1 to
    // USERINFO3, QVX_MODTM and QVX_FLAGS, seven columns in all. Zero or a negative count leaves
    // just the three fixed ones.
    for (int i = 1; i <= userInfoColumns; ++i) {
        const QString name = QStringLiteral("USERINFO%1").arg(i);
        table.columns.push_back(memo ? ColumnDef{name, ColumnType::Memo, 0}
                                     : ColumnDef{name, ColumnType::Text, 100});
    }
    table.columns.push_back(Text("QVX_MODTM", 100));
    table.columns.push_back(Dbl("QVX_FLAGS"));
    return table;
}

QString SqlType(const ColumnDef& column)
{
    switch (column.type) {
    case ColumnType::Text:
        // A Text column of size 35 becomes "TEXT(35)".
        return QStringLiteral("TEXT(%1)").arg(column.size);
    case ColumnType::Double:
        return QStringLiteral("DOUBLE");
    case ColumnType::Boolean:
        return QStringLiteral("BOOLEAN");
    case ColumnType::Memo:
        return QStringLiteral("LONGTEXT");
    }
    // Only a value outside the enum reaches this plain TEXT.
    return QStringLiteral("TEXT");
}

QString CreateTableSql(const TableDef& table)
{
    QStringList columns;
    // Each name is wrapped in square brackets, so a keyword such as DESC can serve as a column
    // name. CardSizeTable gives "CREATE TABLE [CARDSIZE] ([CARDWIDTH] DOUBLE, [CARDHEIGHT]
    // DOUBLE)".
    for (const auto& c : table.columns)
        columns << QStringLiteral("[%1] %2").arg(c.name, SqlType(c));
    return QStringLiteral("CREATE TABLE [%1] (%2)").arg(table.name, columns.join(QStringLiteral(", ")));
}

// ---- object kinds ------------------------------------------------------------

KindNames NamesForFieldType(FieldType fieldType)
{
    // Kinds that share a NAME differ only by DESC. Date is written as "userInfo" with DESC "date",
    // and the four shapes all as "shape" with "circle", "oval", "rec" or "round".
    auto names = [](const char* name, const char* desc) {
        return KindNames{QString::fromLatin1(name), QString::fromLatin1(desc)};
    };
    switch (fieldType) {
    case FieldType::Serial: return names("serial", "serial");
    case FieldType::Photo:
    case FieldType::DuplicatePhoto: return names("photo", "photo");
    case FieldType::UserField:
    case FieldType::DuplicateField: return names("userInfo", "userinfo");
    case FieldType::Date: return names("userInfo", "date");
    case FieldType::Label: return names("label", "label");
    case FieldType::Barcode: return names("barcode", "barcode");
    case FieldType::Graphic: return names("graphic", "graphic");
    case FieldType::Thumbprint: return names("thumb", "thumb");
    case FieldType::Signature: return names("sign", "sign");
    case FieldType::Circle: return names("shape", "circle");
    case FieldType::Oval: return names("shape", "oval");
    case FieldType::Rectangle: return names("shape", "rec");
    case FieldType::RoundedRectangle: return names("shape", "round");
    case FieldType::DateSpecial: return names("datespec", "datespec");
    case FieldType::Stripe: return names("stripe", "stripe");
    case FieldType::Chip: return names("chip", "chip");
    // Ignored leaves the switch and gets the empty pair, as does any unnamed code, which matches
    // no case.
    case FieldType::Ignored: break;
    }
    return {};
}

int MmToThou(double millimetres)
{
    // There are 39.37 thousandths of an inch per millimetre. 85.6 mm gives 3370.072, which the
    // cast below cuts toward zero to 3370, while -0.02 mm gives -0.7874 and so 0.
    const double thou = millimetres * 39.37;
    // Out-of-range lengths (a damaged row) are held at the int range rather
    // than converted with undefined behaviour.
    if (std::isnan(thou))
        return 0;
    // The comparisons are made in double, where the int limits are exact. A length giving 3e9 thou
    // returns the int maximum instead of overflowing the cast.
    if (thou >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (thou <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(thou);
}

} // namespace carddb
