#include "carddb/CardStorage.h"

#include "carddb/AccessStorage.h"

#include <QDir>

namespace carddb {

QString StorageLocation(DatabaseKind kind, const QString& cardDirectory)
{
    if (KindInfo(kind).access)
        return QDir(cardDirectory).filePath(CardFileName());
    return cardDirectory;
}

IndexDef ContentsSortedIndex(DatabaseKind kind)
{
    return IndexDef{SortedIndexName(), QStringLiteral("QVX_SERIAL"), true, kind == DatabaseKind::Paradox};
}

platform::Result<std::unique_ptr<CardStorage>> OpenCardStorage(DatabaseKind kind, const QString& location,
                                                               const StorageOptions& options)
{
    if (KindInfo(kind).access)
        return AccessStorage::Open(kind, location, options);
    return platform::Fail(QStringLiteral("%1 card databases cannot be opened yet.").arg(KindInfo(kind).name));
}

} // namespace carddb
