#pragma once

#include <QFlags>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The card database: tables, columns, types and database kinds shared by
// both programs. Names are matched without regard to case everywhere.
namespace carddb {

// ---- database kinds --------------------------------------------------------

enum class DatabaseKind {
    Access11, Access20, Access95, Access97,
    Dbase, DbaseIV, DbaseV, Paradox, Foxpro2, Foxpro25, Foxpro26,
};

struct DatabaseKindInfo {
    DatabaseKind kind;
    QString name;          // the registry's Driver value: "Access97", "Foxpro2.5"
    QString connect;       // "dBASE III;" for the file kinds; empty for Access
    bool access;           // one card.mdb file (the four Access kinds)
    QString jetFormat;     // "1.1", "2.0", "3.0" for Access; empty otherwise
};

// The eleven kinds, in the order above.
const std::vector<DatabaseKindInfo>& DatabaseKinds();
const DatabaseKindInfo& KindInfo(DatabaseKind kind);
// The name the designer's save dialog gives a kind: "Access 97", "dBase IV",
// "FoxPro 2.5", "Paradox".
QString KindCaption(DatabaseKind kind);
// Exact name without regard to case: "access97" finds Access97.
std::optional<DatabaseKind> KindFromName(const QString& name);

// Locale with which the designer creates Access databases.
inline QString AccessLocale() { return QStringLiteral(";LANGID=0x0809;CP=1252;COUNTRY=0"); }

// The file name of the Access kinds, also written as the DBQ of file kinds.
inline QString CardFileName() { return QStringLiteral("card.mdb"); }

// ---- tables and columns ------------------------------------------------------

enum class ColumnType { Text, Double, Boolean, Memo };

struct ColumnDef {
    QString name;
    ColumnType type;
    int size = 0;   // maximum characters for Text; 0 otherwise
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    const ColumnDef* column(const QString& name) const;   // without regard to case
};

const TableDef& CtrlTable();
const TableDef& ObjectsTable();
const TableDef& CardSizeTable();
// QVX_SERIAL, USERINFO1 … USERINFOn, QVX_MODTM, QVX_FLAGS; the USERINFO columns
// are Text 100, Memo for Access97.
TableDef ContentsTable(int userInfoColumns, DatabaseKind kind);

// Declared SQLite type for a column: "TEXT(100)", "DOUBLE", "BOOLEAN",
// "LONGTEXT" (text affinity, so values are never turned into numbers).
QString SqlType(const ColumnDef& column);

// "CREATE TABLE [name] ([col] TYPE, …)".
QString CreateTableSql(const TableDef& table);

// Name of the unique index on CONTENTS.QVX_SERIAL.
inline QString SortedIndexName() { return QStringLiteral("SORTED"); }

// At most this many USERINFO columns are bound by the production program.
constexpr int MaxBoundColumns = 64;
// Text columns are read with at most this many characters.
constexpr int MaxBoundText = 255;

// ---- object kinds (OBJECTS.FIELDTYPE) --------------------------------------

// The values are the stored codes. A row may carry a code no kind names: it is
// kept as read (see FieldTypeFromCode), matches no case and is never drawn.
enum class FieldType : int {
    Ignored = 0,   // also set by a loading check that disables an object
    Serial = 1,
    Photo = 2,
    DuplicatePhoto = 3,
    UserField = 4,
    Date = 8,
    Label = 16,
    Barcode = 32,
    Graphic = 64,
    DuplicateField = 128,
    Thumbprint = 256,
    Signature = 512,
    Circle = 1024,
    Oval = 2048,
    Rectangle = 4096,
    RoundedRectangle = 8192,
    DateSpecial = 32768,
    Stripe = 65536,
    Chip = 131072,
};

// The stored FIELDTYPE (already truncated to a whole number) as a kind, and
// back; an unknown code survives the round trip unchanged.
constexpr FieldType FieldTypeFromCode(int code) { return static_cast<FieldType>(code); }
constexpr int StoredCode(FieldType type) { return static_cast<int>(type); }

// NAME and DESC the designer writes for a kind ("userInfo"/"userinfo"); empty
// for Ignored and unknown codes.
struct KindNames {
    QString name;
    QString desc;
};
KindNames NamesForFieldType(FieldType fieldType);

// OBJECTS.FLAG bits. On a barcode WordWrap means "check digit calculated".
enum class ObjectFlag : int {
    MultiLine = 1,
    WordWrap = 2,
    NoCheckDigit = 4,
    Rotate90 = 8,
    Rotate270 = 16,
    Rotate180 = 64,
};
Q_DECLARE_FLAGS(ObjectFlags, ObjectFlag)

// The stored FLAG (truncated) as flags, and back; bits no flag names are kept.
inline ObjectFlags ObjectFlagsFromCode(int code) { return ObjectFlags::fromInt(code); }
inline int StoredCode(ObjectFlags flags) { return flags.toInt(); }

// Millimetres to thousandths of an inch: × 39.37, fraction dropped.
int MmToThou(double millimetres);

} // namespace carddb

Q_DECLARE_OPERATORS_FOR_FLAGS(carddb::ObjectFlags)
