#pragma once

#include "carddb/CardStorage.h"
#include "carddb/Schema.h"
#include "platform/core/Result.h"

#include <QVariant>

// Conversions and checks every store applies to rows, so that the families
// agree on what a value reads back as and on what they refuse.
namespace carddb {

// A value as the column's type reads it back: QString for Text and Memo,
// double for Double, bool for Boolean. Null and unreadable values are blank
// (empty, 0, false); numbers given as text are parsed; Booleans accept
// -1/1/0, "true"/"false" and "yes"/"no".
QVariant ColumnValue(ColumnType type, const QVariant& raw);

// Refuses a row naming a column the table lacks or a text longer than its
// column. `where` names the row in the message (" of row 3"; may be empty).
platform::Status CheckRow(const TableDef& table, const StoredRow& row, const QString& where = QString());

// The column each cell of a row names (null for a column the table lacks),
// worked out again only when a row names other cells than the row before:
// the rows of a batch mostly name the same ones.
class RowColumns {
public:
    explicit RowColumns(const TableDef& table) : m_table(table) {}
    // `changed`, when given, tells whether the row names other cells than
    // the previous one.
    const std::vector<const ColumnDef*>& of(const StoredRow& row, bool* changed = nullptr);

private:
    const TableDef& m_table;
    std::vector<QString> m_names;
    std::vector<const ColumnDef*> m_columns;
    bool m_first = true;
};

// CheckRow with the row's columns already resolved.
platform::Status CheckRow(const TableDef& table, const StoredRow& row, const std::vector<const ColumnDef*>& columns,
                          const QString& where = QString());

// Index of a column without regard to case; -1 when absent.
int ColumnIndex(const TableDef& table, const QString& column);

// "The value 12 is already in the unique index SORTED of CONTENTS."
QString DuplicateMessage(const TableDef& table, const IndexDef& index, const QVariant& value);

} // namespace carddb
