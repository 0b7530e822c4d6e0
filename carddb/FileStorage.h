#pragma once

#include "carddb/CardStorage.h"
#include "carddb/FileTable.h"
#include "carddb/UniqueIndex.h"

#include <map>

namespace carddb {

// A card directory of a file kind: one file per table, named after the table
// in lower case (files written by other programs are found in any case).
// Unique indexes are declared in the table's .inf file and enforced here.
class FileStorage final : public CardStorage {
public:
    static platform::Result<std::unique_ptr<CardStorage>> Open(DatabaseKind kind, const QString& directory,
                                                               const StorageOptions& options, FileFamily family);
    ~FileStorage() override;

    bool hasTable(const QString& table) override;
    platform::Result<TableDef> tableDef(const QString& table) override;
    platform::Status createTable(const TableDef& table) override;
    platform::Status dropTable(const QString& table) override;
    platform::Result<std::vector<StoredRow>> readRows(const QString& table) override;
    platform::Result<qint64> appendRow(const QString& table, const StoredRow& row) override;
    platform::Status appendRows(const QString& table, const std::vector<StoredRow>& rows) override;
    platform::Status updateRow(const QString& table, const StoredRow& row) override;
    platform::Status removeRow(const QString& table, qint64 id) override;
    platform::Status createIndex(const QString& table, const IndexDef& index) override;
    platform::Status rebuildIndex(const QString& table, const IndexDef& index) override;
    platform::Status close() override;

private:
    struct OpenTable {
        std::unique_ptr<FileTable> table;
        std::vector<UniqueKeys> unique;
        bool keysLoaded = false;
    };

    FileStorage(DatabaseKind kind, const QString& directory, FileFamily family);
    // The file of a table with an extension: the existing one in any case,
    // else the lower-case name.
    QString fileOf(const QString& table, const QString& extension) const;
    platform::Result<OpenTable*> table(const QString& table);
    platform::Status loadKeys(OpenTable& open);
    platform::Result<std::vector<qint64>> append(const QString& table, const std::vector<StoredRow>& rows);
    platform::Status checkName(const QString& table) const;
    UniqueKeys::KeyOf keyOf(const FileTable& table) const;

    FileFamily m_family;
    std::map<QString, OpenTable> m_tables;   // by lower-case table name
    bool m_closed = false;
};

} // namespace carddb
