#pragma once

#include "carddb/Schema.h"
#include "platform/core/Result.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

namespace carddb {

// One stored row: values by column name, names matched without regard to
// case. Values read back are QString (Text, Memo), double (Double) or bool
// (Boolean); a blank stored value reads as an empty string, 0 or false.
// Values given to a store may be any QVariant that converts to the column's
// type; columns left out are stored blank.
class StoredRow {
public:
    // The row's place in its table, given by the store that read or appended
    // it; the key for updateRow and removeRow. Valid until the table is
    // dropped or created again.
    qint64 id = -1;

    QVariant value(const QString& column) const;   // null when the row has no such column
    bool has(const QString& column) const;
    QString text(const QString& column) const;
    double number(const QString& column) const;
    bool boolean(const QString& column) const;

    // Replaces the value of a column already present (any case) or adds it.
    StoredRow& set(const QString& column, const QVariant& value);
    // Adds a cell without looking for one of that name: for filling a row
    // from distinct column names (a table's, a reader's).
    StoredRow& append(const QString& column, const QVariant& value)
    {
        m_cells.emplace_back(column, value);
        return *this;
    }
    void reserve(std::size_t cells) { m_cells.reserve(cells); }

    const std::vector<std::pair<QString, QVariant>>& cells() const { return m_cells; }

private:
    std::vector<std::pair<QString, QVariant>> m_cells;
};

// An index on one column.
struct IndexDef {
    QString name;     // "SORTED", "dummy"
    QString column;   // "QVX_SERIAL"
    bool unique = false;
    bool primary = false;   // Paradox: the primary index (.px); the column must be the first
};

struct StorageOptions {
    // Create the database (card.mdb, or the card directory) when it is missing.
    bool create = false;
};

// A card database of any kind: the SQLite card.mdb of the Access kinds, one
// .dbf file per table (with a .dbt or .fpt memo file) for the dBASE and
// FoxPro kinds, one .db file per table (with a .px primary index) for
// Paradox. Table names are matched without regard to case; the file kinds
// name their files after the table in lower case.
//
// Every failure carries a message for the operator. A row that does not fit
// its table (a text longer than its column, a column the table lacks, a
// duplicate in a unique index) is refused before anything is written.
class CardStorage {
public:
    virtual ~CardStorage() = default;
    CardStorage(const CardStorage&) = delete;
    CardStorage& operator=(const CardStorage&) = delete;

    DatabaseKind kind() const { return m_kind; }
    // The card.mdb path (Access kinds) or the card directory (file kinds).
    const QString& location() const { return m_location; }

    virtual bool hasTable(const QString& table) = 0;
    // Columns as stored, in their order (names in the case they were written).
    virtual platform::Result<TableDef> tableDef(const QString& table) = 0;

    // Fails when the table exists.
    virtual platform::Status createTable(const TableDef& table) = 0;
    // Removes the table with its memo and index files; nothing when absent.
    virtual platform::Status dropTable(const QString& table) = 0;

    // Live rows in stored order; deleted rows are skipped.
    virtual platform::Result<std::vector<StoredRow>> readRows(const QString& table) = 0;
    // How many rows readRows gives.
    virtual platform::Result<qint64> countRows(const QString& table);
    // Appends one row and returns its id. Each append leaves the table
    // complete and readable.
    virtual platform::Result<qint64> appendRow(const QString& table, const StoredRow& row) = 0;
    // Appends in one go (one transaction where the store has them); all rows
    // are checked before the first is written.
    virtual platform::Status appendRows(const QString& table, const std::vector<StoredRow>& rows) = 0;
    // Replaces the columns the row names; the others keep their values.
    virtual platform::Status updateRow(const QString& table, const StoredRow& row) = 0;
    virtual platform::Status removeRow(const QString& table, qint64 id) = 0;

    // Creates an index; a unique one fails when the rows already hold a
    // duplicate, and from then on refuses rows that would make one.
    virtual platform::Status createIndex(const QString& table, const IndexDef& index) = 0;
    // Removes the table's index files and creates the index again (the file
    // kinds); the Access kinds keep their indexes and need no rebuild.
    virtual platform::Status rebuildIndex(const QString& table, const IndexDef& index) = 0;

    // Flushes and releases the files; the destructor closes too, silently.
    virtual platform::Status close() = 0;

protected:
    CardStorage(DatabaseKind kind, QString location) : m_kind(kind), m_location(std::move(location)) {}

private:
    DatabaseKind m_kind;
    QString m_location;
};

// Where a kind keeps a card's database: cardDirectory/card.mdb for the Access
// kinds, the card directory itself for the file kinds.
QString StorageLocation(DatabaseKind kind, const QString& cardDirectory);

// Opens (or with options.create creates) the database of a kind at its
// location (see StorageLocation).
platform::Result<std::unique_ptr<CardStorage>> OpenCardStorage(DatabaseKind kind, const QString& location,
                                                               const StorageOptions& options = {});

// The index the designer puts on CONTENTS: "SORTED" on QVX_SERIAL, unique,
// primary on Paradox.
IndexDef ContentsSortedIndex(DatabaseKind kind);

} // namespace carddb
