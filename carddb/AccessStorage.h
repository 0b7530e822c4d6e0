#pragma once

#include "carddb/CardStorage.h"
#include "platform/sqlite/SqliteDatabase.h"

#include <optional>

namespace carddb {

// The Access kinds: one SQLite card.mdb holding every table. Tables and
// columns are declared with the types of Schema's SqlType; unique indexes
// are SQLite's own.
class AccessStorage final : public CardStorage {
public:
    static platform::Result<std::unique_ptr<CardStorage>> Open(DatabaseKind kind, const QString& path,
                                                               const StorageOptions& options);

    bool hasTable(const QString& table) override;
    platform::Result<TableDef> tableDef(const QString& table) override;
    platform::Status createTable(const TableDef& table) override;
    platform::Status dropTable(const QString& table) override;
    platform::Result<std::vector<StoredRow>> readRows(const QString& table) override;
    platform::Result<qint64> countRows(const QString& table) override;
    platform::Result<qint64> appendRow(const QString& table, const StoredRow& row) override;
    platform::Status appendRows(const QString& table, const std::vector<StoredRow>& rows) override;
    platform::Status updateRow(const QString& table, const StoredRow& row) override;
    platform::Status removeRow(const QString& table, qint64 id) override;
    platform::Status createIndex(const QString& table, const IndexDef& index) override;
    platform::Status rebuildIndex(const QString& table, const IndexDef& index) override;
    platform::Status close() override;

private:
    AccessStorage(DatabaseKind kind, platform::SqliteDatabase db);
    struct TableStatement {
        TableDef def;
        platform::SqliteStatement stmt;
    };
    // The statement of the SQL whose %1 is the table's stored name.
    platform::Result<TableStatement> prepareOn(const QString& table, const QString& sql);
    // The INSERT of a row whose cells name these columns, in their order.
    platform::Result<platform::SqliteStatement> prepareInsert(const TableDef& def,
                                                              const std::vector<const ColumnDef*>& columns);
    platform::Result<qint64> insert(platform::SqliteStatement& stmt, const StoredRow& row,
                                    const std::vector<const ColumnDef*>& columns);
    platform::SqliteDatabase& db();

    std::optional<platform::SqliteDatabase> m_db;
};

} // namespace carddb
