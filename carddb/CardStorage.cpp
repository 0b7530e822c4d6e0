/*
 * Decides where each database kind keeps a card and which storage class opens it. Access kinds go
 * to AccessStorage on cardDirectory/card.mdb; Paradox and the remaining kinds go to FileStorage on
 * the card directory, each with its own file family. Also supplies the default row count and the
 * index the designer puts on CONTENTS.
 */
#include "carddb/CardStorage.h"

#include "carddb/AccessStorage.h"
#include "carddb/FileStorage.h"
#include "carddb/ParadoxFamily.h"
#include "carddb/XbaseFamily.h"

#include <QDir>

namespace carddb {

QString StorageLocation(DatabaseKind kind, const QString& cardDirectory)
{
    if (KindInfo(kind).access)
        return QDir(cardDirectory).filePath(CardFileName());
    return cardDirectory;
}

platform::Result<qint64> CardStorage::countRows(const QString& table)
{
    // The default count reads every live row and counts them, so it costs a full read of the
    // table; a store may override it.
    auto rows = readRows(table);
    if (!rows.ok())
        return platform::Fail(rows.error());
    return qint64(rows.value().size());
}

IndexDef ContentsSortedIndex(DatabaseKind kind)
{
    // Unique in every kind; the primary flag is set only for Paradox, whose primary index must sit
    // on the first column.
    return IndexDef{SortedIndexName(), QStringLiteral("QVX_SERIAL"), true, kind == DatabaseKind::Paradox};
}

platform::Result<std::unique_ptr<CardStorage>> OpenCardStorage(DatabaseKind kind, const QString& location,
                                                               const StorageOptions& options)
{
    if (KindInfo(kind).access)
        return AccessStorage::Open(kind, location, options);
    if (kind == DatabaseKind::Paradox)
        return FileStorage::Open(kind, location, options, ParadoxFamily());
    return FileStorage::Open(kind, location, options, XbaseFamily(kind));
}

} // namespace carddb
