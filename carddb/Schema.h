#pragma once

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

namespace FieldType {
constexpr int Ignored = 0;
constexpr int Serial = 1;
constexpr int Photo = 2;
constexpr int DuplicatePhoto = 3;
constexpr int UserField = 4;
constexpr int Date = 8;
constexpr int Label = 16;
constexpr int Barcode = 32;
constexpr int Graphic = 64;
constexpr int DuplicateField = 128;
constexpr int Thumbprint = 256;
constexpr int Signature = 512;
constexpr int Circle = 1024;
constexpr int Oval = 2048;
constexpr int Rectangle = 4096;
constexpr int RoundedRectangle = 8192;
constexpr int DateSpecial = 32768;
constexpr int Stripe = 65536;
constexpr int Chip = 131072;
} // namespace FieldType

// NAME and DESC the designer writes for a kind ("userInfo"/"userinfo").
struct KindNames {
    QString name;
    QString desc;
};
KindNames NamesForFieldType(int fieldType);

// OBJECTS.FLAG bits.
namespace ObjectFlag {
constexpr int MultiLine = 1;
constexpr int WordWrap = 2;
constexpr int NoCheckDigit = 4;
constexpr int Rotate90 = 8;
constexpr int Rotate270 = 16;
constexpr int Rotate180 = 64;
} // namespace ObjectFlag

// Millimetres to thousandths of an inch: × 39.37, fraction dropped.
int MmToThou(double millimetres);

} // namespace carddb
