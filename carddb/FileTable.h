#pragma once

#include "carddb/CardStorage.h"
#include "platform/core/Result.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace carddb {

// One table file of a file-kind card database, as the directory store uses it.
class FileTable {
public:
    virtual ~FileTable() = default;

    virtual const TableDef& def() const = 0;
    // Live rows in stored order.
    virtual platform::Result<std::vector<StoredRow>> readRows() = 0;
    // The form a value takes in the file, so that equal stored values compare
    // equal in a unique index.
    virtual QString storedKey(int column, const QVariant& value) const = 0;
    // Every row is checked and encoded before the first is written.
    virtual platform::Result<std::vector<qint64>> append(const std::vector<StoredRow>& rows) = 0;
    virtual platform::Status update(const StoredRow& row) = 0;
    virtual platform::Status remove(qint64 id) = 0;
    // Told the table's indexes after one is made, for a family that keeps
    // an index file of its own.
    virtual platform::Status indexesChanged(const std::vector<IndexDef>&) { return {}; }
    // Releases the file; later calls fail.
    virtual platform::Status close() = 0;
};

// How one family of file kinds keeps its tables.
struct FileFamily {
    QString dataExtension;             // "dbf", "db"
    QStringList companionExtensions;   // removed with the table: memo, index and .inf files
    std::function<platform::Result<std::unique_ptr<FileTable>>(const QString& path)> open;
    std::function<platform::Result<std::unique_ptr<FileTable>>(const QString& path, const TableDef& def)> create;
};

} // namespace carddb
