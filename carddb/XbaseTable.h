#pragma once

#include "carddb/CardStorage.h"
#include "carddb/FileTable.h"
#include "carddb/XbaseMemo.h"
#include "platform/core/Result.h"

#include <QFile>

#include <memory>
#include <optional>
#include <vector>

namespace carddb {

// One field descriptor of a .dbf header.
struct XbaseField {
    QString name;
    char type = 'C';   // C, N, F, L, D, M
    int length = 0;
    int decimals = 0;
    int offset = 0;    // within the record, after the deletion flag
};

// The variant of the file: version byte and memo layout.
struct XbaseFlavour {
    quint8 versionWithMemo;
    MemoStyle memo;
    QString memoExtension;   // "dbt", "fpt"
};
XbaseFlavour FlavourOf(DatabaseKind kind);

// One .dbf table with its memo file, code page 1252.
//
// The column types map to fields: Text n -> C n, Double -> N 19.5,
// Boolean -> L 1, Memo -> M 10. Reading also takes F (as Double) and D (as
// Text 8). Records are numbered from 1; a deleted record keeps its number.
//
// The header's record count is written after the records it counts, so a
// crash between the two leaves it behind the data; opening counts the
// complete records on disk that follow it (live or deleted) as well.
class XbaseTable final : public FileTable {
public:
    // Makes the files, replacing any of the same name.
    static platform::Result<std::unique_ptr<XbaseTable>> Create(const QString& dbfPath, DatabaseKind kind, const TableDef& def);
    // Opens an existing .dbf and its memo file (found beside it in any case).
    static platform::Result<std::unique_ptr<XbaseTable>> Open(const QString& dbfPath);

    const TableDef& def() const override { return m_def; }
    const std::vector<XbaseField>& fields() const { return m_fields; }
    qint64 recordCount() const { return m_count; }

    platform::Result<std::vector<StoredRow>> readRows() override;

    // The text a value is stored as in a column (blank-trimmed): equal keys
    // for values stored alike, as a unique index compares them.
    QString storedKey(int column, const QVariant& value) const override;

    // Rows are checked and encoded (code page, number widths) before the first
    // is written. Returns the new record numbers.
    platform::Result<std::vector<qint64>> append(const std::vector<StoredRow>& rows) override;
    // Replaces the columns the row names in record row.id.
    platform::Status update(const StoredRow& row) override;
    // Marks a record deleted.
    platform::Status remove(qint64 id) override;
    platform::Status close() override;

private:
    struct Encoded {
        QByteArray record;
        std::vector<std::pair<int, QByteArray>> memos;   // field index, code page bytes
    };

    XbaseTable(std::unique_ptr<QFile> file, std::vector<XbaseField> fields, int headerSize, int recordSize,
               qint64 count, std::optional<XbaseMemo> memo);
    platform::Result<Encoded> encode(const StoredRow& row, QByteArray base) const;
    platform::Status writeMemos(Encoded& encoded);
    platform::Status writeHeaderCount();
    platform::Result<QByteArray> readRecord(qint64 id);
    platform::Error ioError() const;

    std::unique_ptr<QFile> m_file;
    std::vector<XbaseField> m_fields;
    TableDef m_def;
    int m_headerSize;
    int m_recordSize;
    qint64 m_count;
    std::optional<XbaseMemo> m_memo;
};

} // namespace carddb
