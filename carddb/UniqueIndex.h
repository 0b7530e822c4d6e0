#pragma once

#include "carddb/CardStorage.h"
#include "platform/core/Result.h"

#include <QHash>

#include <functional>
#include <vector>

namespace carddb {

// The indexes of a file-kind table. They are declared in the table's .inf
// file beside it (a section no dBASE, FoxPro or Paradox reader looks at) and
// the unique ones are enforced by the store from the rows themselves, so no
// index file is needed for uniqueness.
std::vector<IndexDef> ReadIndexDeclarations(const QString& infPath);
platform::Status WriteIndexDeclarations(const QString& infPath, const std::vector<IndexDef>& indexes);

// The stored keys of one unique index: key -> row id.
class UniqueKeys {
public:
    // How a value of a column is stored, so that equal stored values collide.
    using KeyOf = std::function<QString(int column, const QVariant& value)>;

    UniqueKeys(IndexDef index, int column) : m_index(std::move(index)), m_column(column) {}

    const IndexDef& index() const { return m_index; }
    int column() const { return m_column; }

    // Fills from rows read; fails on the first duplicate.
    platform::Status load(const TableDef& table, const std::vector<StoredRow>& rows, const KeyOf& keyOf);
    // Checks rows about to be stored against the stored keys and among
    // themselves. New rows are keyed whole (a column left out is blank); an
    // update (the row's id names the row) only when it names the column.
    platform::Status check(const TableDef& table, const std::vector<StoredRow>& rows, const KeyOf& keyOf,
                           bool update) const;
    // Records what was stored under a row id.
    void stored(const TableDef& table, const StoredRow& row, qint64 id, const KeyOf& keyOf, bool update);
    void removed(qint64 id);

private:
    IndexDef m_index;
    int m_column;
    QHash<QString, qint64> m_keys;
};

} // namespace carddb
