#pragma once

#include "carddb/FileTable.h"

#include <memory>
#include <vector>

namespace carddb {

// One Paradox table (.db) with its primary index (.px). Read by our own
// reader (file versions of Paradox 3 to 7); written through pxlib, which
// writes the file version of Paradox 7 only. Column types map to field types:
// Text n -> Alpha n, Double -> Number, Boolean -> Logical; a Memo becomes
// Alpha 255 (Paradox 3 tables have no memo fields, and pxlib cannot write
// memo blobs), so longer memo texts are refused. Reading also takes Short,
// Long, Currency and Date (as Double).
//
// The rows are held in memory; every change writes the table anew into a
// temporary file that replaces the old one, keyed tables sorted by their
// first column with their .px rebuilt, so the files on disk are always a
// whole table. Row ids are given at opening and stay with their row.
class ParadoxTable final : public FileTable {
public:
    static platform::Result<std::unique_ptr<ParadoxTable>> Create(const QString& dbPath, const TableDef& def);
    static platform::Result<std::unique_ptr<ParadoxTable>> Open(const QString& dbPath);

    const TableDef& def() const override { return m_def; }
    platform::Result<std::vector<StoredRow>> readRows() override;
    QString storedKey(int column, const QVariant& value) const override;
    platform::Result<std::vector<qint64>> append(const std::vector<StoredRow>& rows) override;
    platform::Status update(const StoredRow& row) override;
    platform::Status remove(qint64 id) override;
    platform::Status indexesChanged(const std::vector<IndexDef>& indexes) override;
    platform::Status close() override;

private:
    struct Field {
        char type;   // pxlib type code
        int length;
    };
    struct Row {
        qint64 id;
        std::vector<QVariant> values;   // by column, as ColumnValue gives them
    };

    ParadoxTable(QString path, TableDef def, std::vector<Field> fields, bool keyed);
    platform::Result<std::vector<QVariant>> encodeRow(const StoredRow& row, std::vector<QVariant> values) const;
    platform::Status write();

    QString m_path;
    TableDef m_def;
    std::vector<Field> m_fields;
    bool m_keyed;
    std::vector<Row> m_rows;
    qint64 m_nextId = 1;
    bool m_closed = false;
};

} // namespace carddb
