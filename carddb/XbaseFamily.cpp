/*
 * Builds the FileFamily for the dBASE and FoxPro kinds: .dbf data with memo, index and .inf files
 * as companions, plus open and create callbacks. Each callback returns the XbaseTable as a
 * FileTable or passes its error on.
 */
#include "carddb/XbaseFamily.h"

#include "carddb/XbaseTable.h"

namespace carddb {

FileFamily XbaseFamily(DatabaseKind kind)
{
    FileFamily family;
    family.dataExtension = QStringLiteral("dbf");
    family.companionExtensions = {QStringLiteral("dbt"), QStringLiteral("fpt"), QStringLiteral("mdx"),
                                  QStringLiteral("cdx"), QStringLiteral("ndx"), QStringLiteral("idx"),
                                  QStringLiteral("inf")};
    family.open = [](const QString& path) -> platform::Result<std::unique_ptr<FileTable>> {
        auto table = XbaseTable::Open(path);
        if (!table.ok())
            return platform::Fail(table.error());
        return std::unique_ptr<FileTable>(std::move(table).value());
    };
    // kind is captured by value, so the callback creates tables of the kind the family was made
    // for.
    family.create = [kind](const QString& path, const TableDef& def) -> platform::Result<std::unique_ptr<FileTable>> {
        auto table = XbaseTable::Create(path, kind, def);
        if (!table.ok())
            return platform::Fail(table.error());
        return std::unique_ptr<FileTable>(std::move(table).value());
    };
    return family;
}

} // namespace carddb
