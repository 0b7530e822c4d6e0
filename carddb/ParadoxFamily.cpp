/*
 * Builds the FileFamily for Paradox tables: .db data files, whose .px, .mb and .inf companions are
 * removed along with them. The open and create callbacks pass straight to ParadoxTable and convert
 * a success to the FileTable interface. A failure is passed on with its message unchanged.
 */
#include "carddb/ParadoxFamily.h"

#include "carddb/ParadoxTable.h"

namespace carddb {

FileFamily ParadoxFamily()
{
    FileFamily family;
    family.dataExtension = QStringLiteral("db");
    family.companionExtensions = {QStringLiteral("px"), QStringLiteral("mb"), QStringLiteral("inf")};
    family.open = [](const QString& path) -> platform::Result<std::unique_ptr<FileTable>> {
        auto table = ParadoxTable::Open(path);
        if (!table.ok())
            return platform::Fail(table.error());
        return std::unique_ptr<FileTable>(std::move(table).value());
    };
    family.create = [](const QString& path, const TableDef& def) -> platform::Result<std::unique_ptr<FileTable>> {
        auto table = ParadoxTable::Create(path, def);
        if (!table.ok())
            return platform::Fail(table.error());
        return std::unique_ptr<FileTable>(std::move(table).value());
    };
    return family;
}

} // namespace carddb
