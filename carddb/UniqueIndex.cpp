/*
 * Keeps index declarations in a section of a table's .inf file and enforces the unique ones in
 * memory. The read and write functions convert between lines such as "SORTED=QVX_SERIAL,unique"
 * and IndexDef values. A UniqueKeys object is filled by load from the rows read and asked by check
 * before rows are stored. It is then told of each stored or removed row, so its key map follows
 * the table. Keys are compared in the form the caller's KeyOf gives.
 */
#include "carddb/UniqueIndex.h"

#include "carddb/StoredValues.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>

namespace carddb {

namespace {
const QByteArray Section = QByteArrayLiteral("[Card indexes]");
} // namespace

std::vector<IndexDef> ReadIndexDeclarations(const QString& infPath)
{
    std::vector<IndexDef> indexes;
    QFile file(infPath);
    if (!file.open(QIODevice::ReadOnly))
        return indexes;
    bool inSection = false;
    // A declaration file is a few lines; anything longer is not ours.
    for (const QByteArray& raw : file.read(64 * 1024).split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            // Each section header switches the state, so lines before the section are skipped, and
            // so are lines after any later header. The header is matched without regard to case.
            inSection = line.compare(Section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // eq <= 0 skips blank lines, lines without '=', and lines with nothing before it.
        if (!inSection || eq <= 0)
            continue;
        // NAME=COLUMN[,unique][,primary]
        const QList<QByteArray> parts = line.mid(eq + 1).split(',');
        IndexDef index;
        index.name = QString::fromLatin1(line.left(eq).trimmed());
        index.column = QString::fromLatin1(parts.value(0).trimmed());
        for (const QByteArray& option : parts.mid(1)) {
            index.unique = index.unique || option.trimmed().compare("unique", Qt::CaseInsensitive) == 0;
            index.primary = index.primary || option.trimmed().compare("primary", Qt::CaseInsensitive) == 0;
        }
        // "SORTED=QVX_SERIAL,unique" yields name SORTED, column QVX_SERIAL, unique set. Options
        // other than unique and primary are ignored, and an entry with no column is dropped.
        if (!index.column.isEmpty())
            indexes.push_back(index);
    }
    return indexes;
}

platform::Status WriteIndexDeclarations(const QString& infPath, const std::vector<IndexDef>& indexes)
{
    // The file is rewritten with this section alone and CRLF line ends. QSaveFile leaves the old
    // file in place unless commit succeeds.
    QByteArray text = Section + "\r\n";
    for (const auto& index : indexes) {
        text += index.name.toLatin1() + '=' + index.column.toLatin1();
        if (index.unique)
            text += ",unique";
        if (index.primary)
            text += ",primary";
        text += "\r\n";
    }
    QSaveFile file(infPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return platform::Fail(QStringLiteral("Cannot write %1: %2").arg(infPath, file.errorString()));
    return {};
}

platform::Status UniqueKeys::load(const TableDef& table, const std::vector<StoredRow>& rows, const KeyOf& keyOf)
{
    // The map is cleared first, so load can be called again. On a duplicate it is left holding the
    // rows before it.
    m_keys.clear();
    // at() throws std::out_of_range when m_column is not a column of table.
    const QString& column = table.columns.at(std::size_t(m_column)).name;
    for (const auto& row : rows) {
        const QString key = keyOf(m_column, row.value(column));
        if (m_keys.contains(key))
            return platform::Fail(QStringLiteral("The value %1 is in %2 more than once, so the unique index %3 cannot be made.")
                                      .arg(key, table.name, m_index.name));
        m_keys.insert(key, row.id);
    }
    return {};
}

platform::Status UniqueKeys::check(const TableDef& table, const std::vector<StoredRow>& rows, const KeyOf& keyOf,
                                  bool update) const
{
    const QString& column = table.columns.at(std::size_t(m_column)).name;
    QSet<QString> incoming;
    for (const auto& row : rows) {
        if (update && !row.has(column))
            continue;
        const QString key = keyOf(m_column, row.value(column));
        const auto it = m_keys.constFind(key);
        // A stored key passes only when the update is for the row that holds it. Setting 12 on row
        // 5 passes when 12 is under row 5 and fails when it is under row 7. incoming catches two
        // rows of one batch that share a key.
        if ((it != m_keys.cend() && !(update && *it == row.id)) || incoming.contains(key))
            return platform::Fail(DuplicateMessage(table, m_index, key));
        incoming.insert(key);
    }
    return {};
}

void UniqueKeys::stored(const TableDef& table, const StoredRow& row, qint64 id, const KeyOf& keyOf, bool update)
{
    const QString& column = table.columns.at(std::size_t(m_column)).name;
    if (update) {
        if (!row.has(column))
            return;
        // The row's old key is dropped before the new one is added, so a changed value leaves no
        // stale entry.
        removed(id);
    }
    // A column left out of a new row is stored blank, and keyed so.
    m_keys.insert(keyOf(m_column, row.value(column)), id);
}

void UniqueKeys::removed(qint64 id)
{
    // A linear search, because the map is keyed by value. Each id holds at most one key here, so
    // the first match is the only one.
    for (auto it = m_keys.begin(); it != m_keys.end(); ++it) {
        if (*it == id) {
            m_keys.erase(it);
            return;
        }
    }
}

} // namespace carddb
