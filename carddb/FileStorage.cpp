/*
 * Card storage for the file kinds: each table is a data file in the card directory, opened on
 * first use through the FileFamily and cached in m_tables under its lower-case name. Unique
 * indexes come from the table's .inf declarations; their keys are loaded from all rows on the
 * first write that needs them and kept current after each append, update and remove. Each write
 * checks rows against the table definition, then against the unique keys, before the FileTable is
 * touched. After close, every call that goes through checkName fails and hasTable gives false.
 */
#include "carddb/FileStorage.h"

#include "carddb/StoredValues.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace carddb {

namespace {

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// Index files a rebuild removes beside the data file.
const QStringList& IndexExtensions()
{
    // Includes inf, so a rebuild also deletes the table's index declarations before createIndex
    // writes a new .inf holding only the rebuilt index.
    static const QStringList extensions = {QStringLiteral("mdx"), QStringLiteral("cdx"), QStringLiteral("ndx"),
                                           QStringLiteral("idx"), QStringLiteral("inf")};
    return extensions;
}

} // namespace

FileStorage::FileStorage(DatabaseKind kind, const QString& directory, FileFamily family)
    : CardStorage(kind, directory), m_family(std::move(family))
{
}

// Any close error is dropped here; when close was already called, this second call walks an empty
// map and does nothing.
FileStorage::~FileStorage() { (void)close(); }

platform::Result<std::unique_ptr<CardStorage>> FileStorage::Open(DatabaseKind kind, const QString& directory,
                                                                 const StorageOptions& options, FileFamily family)
{
    const QFileInfo info(directory);
    // An existing path that is not a directory is refused even when options.create is set.
    if (info.exists() && !info.isDir())
        return platform::Fail(QStringLiteral("%1 is a file; a %2 card database is a directory.")
                                  .arg(Native(directory), KindInfo(kind).name));
    if (!info.exists()) {
        if (!options.create)
            return platform::Fail(QStringLiteral("The card directory %1 does not exist.").arg(Native(directory)));
        if (!QDir().mkpath(directory))
            return platform::Fail(QStringLiteral("Cannot create the directory %1.").arg(Native(directory)));
    }
    // The absolute path becomes location(), so later file lookups do not depend on the working
    // directory.
    return std::unique_ptr<CardStorage>(new FileStorage(kind, info.absoluteFilePath(), std::move(family)));
}

platform::Status FileStorage::checkName(const QString& table) const
{
    // The name becomes a file name: no separators, no dots.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    if (!plain.match(table).hasMatch())
        return platform::Fail(QStringLiteral("\"%1\" is not a valid table name.").arg(table));
    // The name is checked first, so a bad name is reported even on a closed database.
    if (m_closed)
        return platform::Fail(QStringLiteral("The card database is closed."));
    return {};
}

QString FileStorage::fileOf(const QString& table, const QString& extension) const
{
    // Among files that begin with the table name, one whose whole name matches ignoring case wins,
    // so a file written as CONTENTS.DBF is found; with no match the lower-case path is returned
    // for creating.
    const QString wanted = table.toLower() + QLatin1Char('.') + extension;
    const QDir dir(location());
    for (const QString& name : dir.entryList({table + QStringLiteral(".*")}, QDir::Files)) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    }
    return dir.filePath(wanted);
}

UniqueKeys::KeyOf FileStorage::keyOf(const FileTable& table) const
{
    // The lambda keeps a reference to the FileTable, so a KeyOf must not outlive the OpenTable
    // that owns it; dropTable and close destroy that table.
    return [&table](int column, const QVariant& value) { return table.storedKey(column, value); };
}

platform::Result<FileStorage::OpenTable*> FileStorage::table(const QString& name)
{
    if (auto named = checkName(name); !named.ok())
        return platform::Fail(named.error());
    const QString key = name.toLower();
    if (auto it = m_tables.find(key); it != m_tables.end())
        return &it->second;
    const QString path = fileOf(name, m_family.dataExtension);
    if (!QFile::exists(path))
        return platform::Fail(QStringLiteral("no such table: %1").arg(name));
    auto opened = m_family.open(path);
    if (!opened.ok())
        return platform::Fail(opened.error());
    OpenTable open;
    open.table = std::move(opened).value();
    // Only unique declarations on a column the table has are enforced; keys stay unloaded
    // (keysLoaded false) until a write needs them.
    for (const IndexDef& index : ReadIndexDeclarations(fileOf(name, QStringLiteral("inf")))) {
        const int column = ColumnIndex(open.table->def(), index.column);
        if (index.unique && column >= 0)
            open.unique.emplace_back(index, column);
    }
    // The pointer into the map stays valid until the entry is erased by dropTable, close or
    // createTable's replacement.
    return &m_tables.emplace(key, std::move(open)).first->second;
}

platform::Status FileStorage::loadKeys(OpenTable& open)
{
    // Loads once per open table. A failed load returns before keysLoaded is set, so the next write
    // tries again.
    if (open.keysLoaded || open.unique.empty())
        return {};
    auto rows = open.table->readRows();
    if (!rows.ok())
        return platform::Fail(rows.error());
    for (auto& keys : open.unique) {
        if (auto loaded = keys.load(open.table->def(), rows.value(), keyOf(*open.table)); !loaded.ok())
            return loaded;
    }
    open.keysLoaded = true;
    return {};
}

bool FileStorage::hasTable(const QString& name)
{
    return checkName(name).ok() && QFile::exists(fileOf(name, m_family.dataExtension));
}

platform::Result<TableDef> FileStorage::tableDef(const QString& name)
{
    auto open = table(name);
    if (!open.ok())
        return platform::Fail(open.error());
    return open.value()->table->def();
}

platform::Status FileStorage::createTable(const TableDef& def)
{
    if (auto named = checkName(def.name); !named.ok())
        return named;
    if (hasTable(def.name))
        return platform::Fail(QStringLiteral("table %1 already exists").arg(def.name));
    // Leftovers of an earlier table of this name (an index declaration, a
    // memo file) must not attach themselves to the new one.
    for (const QString& extension : m_family.companionExtensions)
        QFile::remove(fileOf(def.name, extension));
    // The data file is named directly in lower case, since hasTable has just found no file of this
    // name in any case.
    auto made = m_family.create(QDir(location()).filePath(def.name.toLower() + QLatin1Char('.') + m_family.dataExtension), def);
    if (!made.ok())
        return platform::Fail(made.error());
    OpenTable open;
    open.table = std::move(made).value();
    // A new table has no rows and no unique index yet, so there are no keys to load.
    open.keysLoaded = true;
    // Replaces any stale cache entry of the same name.
    m_tables.insert_or_assign(def.name.toLower(), std::move(open));
    return {};
}

platform::Status FileStorage::dropTable(const QString& name)
{
    if (auto named = checkName(name); !named.ok())
        return named;
    // The cached table is closed before its files are deleted; its close error is ignored.
    if (auto it = m_tables.find(name.toLower()); it != m_tables.end()) {
        (void)it->second.table->close();
        m_tables.erase(it);
    }
    QStringList extensions = m_family.companionExtensions;
    extensions.prepend(m_family.dataExtension);
    for (const QString& extension : extensions) {
        const QString path = fileOf(name, extension);
        // Missing files are skipped, so dropping an absent table succeeds; the first file that
        // cannot be deleted stops the loop, and the files after it stay.
        if (QFile::exists(path) && !QFile::remove(path))
            return platform::Fail(QStringLiteral("Cannot delete %1.").arg(Native(path)));
    }
    return {};
}

platform::Result<std::vector<StoredRow>> FileStorage::readRows(const QString& name)
{
    auto open = table(name);
    if (!open.ok())
        return platform::Fail(open.error());
    return open.value()->table->readRows();
}

platform::Result<qint64> FileStorage::appendRow(const QString& name, const StoredRow& row)
{
    auto ids = append(name, {row});
    if (!ids.ok())
        return platform::Fail(ids.error());
    // append gives one id per row in order, so front() is this row's id.
    return ids.value().front();
}

platform::Status FileStorage::appendRows(const QString& name, const std::vector<StoredRow>& rows)
{
    auto ids = append(name, rows);
    if (!ids.ok())
        return platform::Fail(ids.error());
    return {};
}

platform::Result<std::vector<qint64>> FileStorage::append(const QString& name, const std::vector<StoredRow>& rows)
{
    auto open = table(name);
    if (!open.ok())
        return platform::Fail(open.error());
    OpenTable& t = *open.value();
    const TableDef& def = t.table->def();
    RowColumns resolve(def);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Every row is checked before anything is read or written. With several rows, the message
        // names the row counting from 1, e.g. " of row 3".
        if (auto checked = CheckRow(def, rows[i], resolve.of(rows[i]),
                                    rows.size() > 1 ? QStringLiteral(" of row %1").arg(i + 1) : QString());
            !checked.ok())
            return platform::Fail(checked.error());
    }
    // Keys are loaded only after the definition check, so a batch that does not fit costs no full
    // read.
    if (auto loaded = loadKeys(t); !loaded.ok())
        return platform::Fail(loaded.error());
    const auto key = keyOf(*t.table);
    for (const auto& keys : t.unique) {
        // Every unique index must accept the whole batch before FileTable::append runs.
        if (auto unique = keys.check(def, rows, key, false); !unique.ok())
            return platform::Fail(unique.error());
    }
    auto ids = t.table->append(rows);
    if (!ids.ok())
        return platform::Fail(ids.error());
    // Keys are recorded only after the write succeeds, under the ids the table returned, so a
    // failed write leaves the key sets as they were.
    for (auto& keys : t.unique) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            keys.stored(def, rows[i], ids.value()[i], key, false);
    }
    return ids;
}

platform::Status FileStorage::updateRow(const QString& name, const StoredRow& row)
{
    auto open = table(name);
    if (!open.ok())
        return platform::Fail(open.error());
    OpenTable& t = *open.value();
    const TableDef& def = t.table->def();
    // Same order as append: definition check, key load, unique check, write, then key bookkeeping
    // under row.id.
    if (auto checked = CheckRow(def, row); !checked.ok())
        return checked;
    if (auto loaded = loadKeys(t); !loaded.ok())
        return loaded;
    const auto key = keyOf(*t.table);
    for (const auto& keys : t.unique) {
        if (auto unique = keys.check(def, {row}, key, true); !unique.ok())
            return unique;
    }
    if (auto updated = t.table->update(row); !updated.ok())
        return updated;
    for (auto& keys : t.unique)
        keys.stored(def, row, row.id, key, true);
    return {};
}

platform::Status FileStorage::removeRow(const QString& name, qint64 id)
{
    auto open = table(name);
    if (!open.ok())
        return platform::Fail(open.error());
    if (auto removed = open.value()->table->remove(id); !removed.ok())
        return removed;
    // Keys are dropped only after the table has removed the row.
    for (auto& keys : open.value()->unique)
        keys.removed(id);
    return {};
}

platform::Status FileStorage::createIndex(const QString& name, const IndexDef& index)
{
    auto open = table(name);
    if (!open.ok())
        return platform::Fail(open.error());
    OpenTable& t = *open.value();
    const int column = ColumnIndex(t.table->def(), index.column);
    if (column < 0)
        return platform::Fail(QStringLiteral("The table %1 has no column %2.").arg(t.table->def().name, index.column));
    // A Paradox primary index keys the first column, so any other column is refused.
    if (index.primary && column != 0)
        return platform::Fail(QStringLiteral("The primary index %1 of %2 must be on its first column.")
                                  .arg(index.name, t.table->def().name));
    // The new unique index is loaded from the current rows before it is registered, so an existing
    // duplicate fails here and leaves the key sets and the .inf untouched.
    if (index.unique) {
        auto rows = t.table->readRows();
        if (!rows.ok())
            return platform::Fail(rows.error());
        UniqueKeys keys(index, column);
        if (auto loaded = keys.load(t.table->def(), rows.value(), keyOf(*t.table)); !loaded.ok())
            return loaded;
        // An index of the same name, in any case, is replaced rather than added twice.
        std::erase_if(t.unique, [&](const UniqueKeys& k) { return k.index().name.compare(index.name, Qt::CaseInsensitive) == 0; });
        t.unique.push_back(std::move(keys));
    }
    const QString inf = fileOf(name, QStringLiteral("inf"));
    std::vector<IndexDef> declared = ReadIndexDeclarations(inf);
    // The .inf is rewritten with this index in place of any of the same name; non-unique indexes
    // are declared too but enforce nothing.
    std::erase_if(declared, [&](const IndexDef& d) { return d.name.compare(index.name, Qt::CaseInsensitive) == 0; });
    declared.push_back(index);
    if (auto written = WriteIndexDeclarations(inf, declared); !written.ok())
        return written;
    // Passes the FileTable the full new declaration list.
    return t.table->indexesChanged(declared);
}

platform::Status FileStorage::rebuildIndex(const QString& name, const IndexDef& index)
{
    auto open = table(name);
    if (!open.ok())
        return platform::Fail(open.error());
    // A standalone .ndx named after the index rather than the table is removed too.
    QFile::remove(QDir(location()).filePath(index.name.toLower() + QStringLiteral(".ndx")));
    for (const QString& extension : IndexExtensions())
        QFile::remove(fileOf(name, extension));
    // Clears every unique key set of the table; together with the deleted .inf, only the rebuilt
    // index is enforced and declared afterwards.
    open.value()->unique.clear();
    return createIndex(name, index);
}

platform::Status FileStorage::close()
{
    platform::Status status;
    for (auto& [name, open] : m_tables) {
        // Every table is closed even after a failure; the first error is the one returned.
        if (auto closed = open.table->close(); !closed.ok() && status.ok())
            status = closed;
    }
    m_tables.clear();
    m_closed = true;
    return status;
}

} // namespace carddb
