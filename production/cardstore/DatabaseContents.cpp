/*
 * Wraps the CONTENTS table of a card's SQLite database, where each record is keyed by a numeric
 * QVX_SERIAL and holds QVX_MODTM, QVX_FLAGS and USERINFO1 up to the bound. Open reads the declared
 * columns once, fails if any of the three QVX columns is missing, and stores for each USERINFO
 * column its character limit or its absence. Every query then selects one fixed column list, with
 * '' in place of absent columns, and readRow decodes it by position. Writes check lengths, then
 * update or insert inside a transaction and may delete a replaced serial. A sorted cache of
 * positive whole serials, reloaded when the database's data version moves and patched by this
 * object's own writes, lets NextFreeSerial find the first unused serial.
 */
#include "cardstore/DatabaseContents.h"

#include "carddb/Schema.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace cardstore {

// Failure text of NextFreeSerial when every candidate up to MaxSerial is taken.
QString NoFreeSerialText() { return QStringLiteral("Error - Cannot locate next free record"); }

// limits holds one entry per column from 1 to bound, either a character limit or AbsentColumn.
DatabaseContents::DatabaseContents(platform::SqliteDatabase db, int bound, std::vector<int> limits)
    : m_db(std::move(db))
    , m_bound(bound)
    , m_limits(std::move(limits))
{
}

namespace {

// "TEXT(100)", "VARCHAR(50)" give their size; other types (LONGTEXT, MEMO,
// TEXT) hold whatever is read back.
int DeclaredLimit(const QString& type)
{
    // Only a number directly enclosed in parentheses counts, so "DECIMAL(10,2)" finds no match and
    // gets the full bound.
    static const QRegularExpression sized(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    const auto m = sized.match(type);
    const int bound = carddb::MaxBoundText;
    if (!m.hasMatch())
        return bound;
    // A declared size above MaxBoundText is cut down to it.
    return std::min(m.captured(1).toInt(), bound);
}

// UserInfo(3) gives "USERINFO3".
QString UserInfo(int column) { return QStringLiteral("USERINFO%1").arg(column); }

// The limit of a USERINFO column the CONTENTS table lacks: its field reads
// blank and only a blank value can be written.
constexpr int AbsentColumn = -1;

long long SerialOf(const QVariant& v)
{
    // A non-numeric value reads as 0; the value is clamped to ±1e15 and truncated toward zero, so
    // 5.7 gives 5 and -3.2 gives -3.
    const double d = v.toDouble();
    if (!std::isfinite(d))
        return 0;
    return static_cast<long long>(std::clamp(d, -1e15, 1e15));
}

// The database screen's pattern as a LIKE pattern with '\\' as escape.
QString LikePattern(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        // A '*' becomes '%' and a '?' becomes '_'; an apostrophe also becomes '_', matching any
        // single character.
        if (c == QLatin1Char('*'))
            out += QLatin1Char('%');
        else if (c == QLatin1Char('?') || c == QLatin1Char('\''))
            out += QLatin1Char('_');
        else if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\') + QString(c);
        else
            out += c;
    }
    // The trailing '%' makes every pattern a prefix match: "Sm*th" becomes "Sm%th%".
    return out + QLatin1Char('%');
}

// atol: leading blanks, sign, digits.
long long LeadingNumber(const QString& text)
{
    bool ok = false;
    // trimmed() drops any leading whitespace, not only blanks.
    QString t = text.trimmed();
    int end = 0;
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))
        ++end;
    // The position limit counts the sign too, so at most 18 characters are read and toLongLong
    // cannot overflow.
    while (end < t.size() && t[end].isDigit() && t[end].unicode() < 128 && end < 18)
        ++end;
    const long long v = t.left(end).toLongLong(&ok);
    // Text with no digits, such as "abc" or "-", fails to convert and gives 0; " 42abc" gives 42.
    return ok ? v : 0;
}

} // namespace

platform::Result<DatabaseContents> DatabaseContents::Open(const QString& path, int userFieldCount)
{
    auto db = platform::SqliteDatabase::Open(path, {});
    if (!db)
        return platform::Fail(db.error());
    // Each row of table_info carries the column name at index 1 and its declared type at index 2.
    auto info = db.value().prepare(QStringLiteral("PRAGMA table_info([CONTENTS])"));
    if (!info)
        return platform::Fail(info.error());
    QHash<QString, QString> types;   // upper-case name → declared type
    for (;;) {
        auto row = info.value().step();
        if (!row)
            return platform::Fail(row.error());
        if (!row.value())
            break;
        // Names are upper-cased so that column lookups ignore case; the type is kept as declared.
        types.insert(info.value().value(1).toString().toUpper(), info.value().value(2).toString());
    }
    // table_info yields no rows for a table that does not exist, so an empty map means no CONTENTS
    // table.
    if (types.isEmpty())
        return platform::Fail(QStringLiteral("no such table: CONTENTS"));

    // A field count of 0 or below still binds one column; counts above MaxBoundColumns are cut
    // down to it.
    const int bound = std::clamp(userFieldCount, 1, carddb::MaxBoundColumns);
    for (const char* name : {"QVX_SERIAL", "QVX_MODTM", "QVX_FLAGS"}) {
        if (!types.contains(QLatin1String(name)))
            return platform::Fail(QStringLiteral("no such column: ") + QLatin1String(name));
    }
    std::vector<int> limits;
    for (int i = 1; i <= bound; ++i) {
        const auto type = types.constFind(UserInfo(i));
        limits.push_back(type == types.constEnd() ? AbsentColumn : DeclaredLimit(type.value()));
    }
    return DatabaseContents(std::move(db).value(), bound, std::move(limits));
}

int DatabaseContents::columnLimit(int column) const
{
    // A column number outside 1 to bound also gives 0.
    return hasColumn(column) ? m_limits[column - 1] : 0;
}

bool DatabaseContents::hasColumn(int column) const
{
    return column >= 1 && column <= m_bound && m_limits[column - 1] != AbsentColumn;
}

QString DatabaseContents::selectColumns() const
{
    // readRow relies on this order: serial at index 0, modified at 1, flags at 2, and USERINFOi at
    // 2 + i.
    QString cols = QStringLiteral("[QVX_SERIAL], [QVX_MODTM], [QVX_FLAGS]");
    for (int i = 1; i <= m_bound; ++i)
        cols += hasColumn(i) ? QStringLiteral(", [%1]").arg(UserInfo(i)) : QStringLiteral(", ''");
    return cols;
}

std::vector<int> DatabaseContents::writtenColumns() const
{
    std::vector<int> columns;
    for (int i = 1; i <= m_bound; ++i)
        if (hasColumn(i))
            columns.push_back(i);
    return columns;
}

RecordRow DatabaseContents::readRow(platform::SqliteStatement& stmt) const
{
    RecordRow row;
    row.serial = SerialOf(stmt.value(0));
    // Text longer than MaxBoundText is cut to that length.
    row.modified = stmt.value(1).toString().left(carddb::MaxBoundText);
    const double flags = stmt.value(2).toDouble();
    // Clamping to ±2e9 keeps the cast to int from overflowing; a non-numeric or infinite value
    // gives 0.
    row.flags = std::isfinite(flags) ? static_cast<int>(std::clamp(flags, -2e9, 2e9)) : 0;
    row.values.reserve(m_bound);
    for (int i = 0; i < m_bound; ++i)
        row.values.push_back(stmt.value(3 + i).toString().left(carddb::MaxBoundText));
    return row;
}

platform::Result<std::vector<RecordRow>> DatabaseContents::collect(platform::SqliteStatement& stmt, int limit) const
{
    std::vector<RecordRow> rows;
    // A limit of 0 or below reads every row.
    while (limit <= 0 || static_cast<int>(rows.size()) < limit) {
        auto step = stmt.step();
        if (!step)
            return platform::Fail(step.error());
        if (!step.value())
            break;
        rows.push_back(readRow(stmt));
    }
    return rows;
}

platform::Result<std::optional<RecordRow>> DatabaseContents::first(platform::SqliteStatement& stmt) const
{
    // Only one row is stepped; any further rows are never read.
    auto rows = collect(stmt, 1);
    if (!rows)
        return platform::Fail(rows.error());
    if (rows.value().empty())
        return std::optional<RecordRow>();
    return std::optional<RecordRow>(std::move(rows.value().front()));
}

platform::Result<std::optional<RecordRow>> DatabaseContents::FindRecord(long long serial)
{
    auto stmt = m_db.prepare(QStringLiteral("SELECT %1 FROM [CONTENTS] WHERE [QVX_SERIAL] = ? LIMIT 1").arg(selectColumns()));
    if (!stmt)
        return platform::Fail(stmt.error());
    stmt.value().bind(1, static_cast<double>(serial));
    return first(stmt.value());
}

platform::Status DatabaseContents::WriteRecord(const RecordRow& row, std::optional<long long> removeSerial)
{
    // The bool is dropped because only an insert-only write can report false.
    auto written = writeRow(row, removeSerial, false);
    if (!written)
        return platform::Fail(written.error());
    return {};
}

platform::Result<bool> DatabaseContents::InsertRecord(const RecordRow& row, std::optional<long long> removeSerial)
{
    return writeRow(row, removeSerial, true);
}

platform::Result<bool> DatabaseContents::writeRow(const RecordRow& row, std::optional<long long> removeSerial,
                                                  bool insertOnly)
{
    // Fewer values than the bound are accepted; the missing trailing columns are written as empty
    // text.
    if (static_cast<int>(row.values.size()) > m_bound)
        return platform::Fail(QStringLiteral("The record has more values than the card has fields."));
    for (size_t i = 0; i < row.values.size(); ++i) {
        const int limit = columnLimit(static_cast<int>(i) + 1);
        // Length is counted in QString code units; for an absent column the limit is 0, so any
        // non-empty value fails.
        if (row.values[i].size() > limit)
            return platform::Fail(QStringLiteral("The value of %1 is %2 characters long; the card database accepts at most %3.")
                                      .arg(UserInfo(static_cast<int>(i) + 1))
                                      .arg(row.values[i].size())
                                      .arg(limit));
    }

    // Every early return from here on leaves the transaction uncommitted.
    platform::SqliteTransaction tx(m_db);
    if (!tx.begun())
        return platform::Fail(tx.begun().error());
    if (insertOnly) {
        auto existing = m_db.prepare(QStringLiteral("SELECT 1 FROM [CONTENTS] WHERE [QVX_SERIAL] = ? LIMIT 1"));
        if (!existing)
            return platform::Fail(existing.error());
        existing.value().bind(1, static_cast<double>(row.serial));
        auto found = existing.value().step();
        if (!found)
            return platform::Fail(found.error());
        // The existing serial is still put into the cache, since it is known to be in the table.
        if (found.value()) {
            serialAdded(row.serial);
            return false;   // the transaction rolls back untouched
        }
    }

    const std::vector<int> columns = writtenColumns();
    // Parameters run MODTM = 1, FLAGS = 2, then the written columns, then the serial; with two
    // written columns the serial is parameter 5, in both the UPDATE and the INSERT.
    const int serialParameter = static_cast<int>(columns.size()) + 3;
    QString assignments = QStringLiteral("[QVX_MODTM] = ?, [QVX_FLAGS] = ?");
    QString names;
    QString marks = QStringLiteral("?, ?, ?");
    for (const int column : columns) {
        assignments += QStringLiteral(", [%1] = ?").arg(UserInfo(column));
        names += QStringLiteral("[%1], ").arg(UserInfo(column));
        marks += QStringLiteral(", ?");
    }
    auto update = m_db.prepare(QStringLiteral("UPDATE [CONTENTS] SET %1 WHERE [QVX_SERIAL] = ?").arg(assignments));
    if (!update)
        return platform::Fail(update.error());
    const auto bindValues = [&](platform::SqliteStatement& stmt, int first) {
        stmt.bind(first, row.modified);
        stmt.bind(first + 1, static_cast<double>(row.flags));
        for (size_t k = 0; k < columns.size(); ++k) {
            const auto i = static_cast<size_t>(columns[k] - 1);
            stmt.bind(first + 2 + static_cast<int>(k), i < row.values.size() ? row.values[i] : QString(QLatin1String("")));
        }
    };
    bindValues(update.value(), 1);
    update.value().bind(serialParameter, static_cast<double>(row.serial));
    if (auto done = update.value().step(); !done)
        return platform::Fail(done.error());
    // No row carried this serial, so the record is inserted with the same bindings; an UPDATE that
    // rewrites identical values still counts as a change.
    if (m_db.changes() == 0) {
        auto insert = m_db.prepare(
            QStringLiteral("INSERT INTO [CONTENTS] ([QVX_MODTM], [QVX_FLAGS], %1[QVX_SERIAL]) VALUES (%2)").arg(names, marks));
        if (!insert)
            return platform::Fail(insert.error());
        bindValues(insert.value(), 1);
        insert.value().bind(serialParameter, static_cast<double>(row.serial));
        if (auto done = insert.value().step(); !done)
            return platform::Fail(done.error());
    }
    // When removeSerial equals the written serial, nothing is deleted, since the delete would
    // remove the record just written. Otherwise renaming a serial is one atomic write-then-delete.
    if (removeSerial && *removeSerial != row.serial) {
        auto remove = m_db.prepare(QStringLiteral("DELETE FROM [CONTENTS] WHERE [QVX_SERIAL] = ?"));
        if (!remove)
            return platform::Fail(remove.error());
        remove.value().bind(1, static_cast<double>(*removeSerial));
        if (auto done = remove.value().step(); !done)
            return platform::Fail(done.error());
    }
    if (auto committed = tx.commit(); !committed)
        return platform::Fail(committed.error());

    // The cache is patched only after the commit, so a failed write leaves it unchanged.
    serialAdded(row.serial);
    if (removeSerial && *removeSerial != row.serial)
        serialRemoved(*removeSerial);
    return true;
}

platform::Result<bool> DatabaseContents::SetPrintStatus(long long serial, int flags)
{
    auto update = m_db.prepare(QStringLiteral("UPDATE [CONTENTS] SET [QVX_FLAGS] = ? WHERE [QVX_SERIAL] = ?"));
    if (!update)
        return platform::Fail(update.error());
    update.value().bind(1, static_cast<double>(flags));
    update.value().bind(2, static_cast<double>(serial));
    if (auto done = update.value().step(); !done)
        return platform::Fail(done.error());
    // True only if a row with this serial existed; an unknown serial gives false, not a failure.
    return m_db.changes() > 0;
}

platform::Result<bool> DatabaseContents::DeleteRecord(long long serial)
{
    auto remove = m_db.prepare(QStringLiteral("DELETE FROM [CONTENTS] WHERE [QVX_SERIAL] = ?"));
    if (!remove)
        return platform::Fail(remove.error());
    remove.value().bind(1, static_cast<double>(serial));
    if (auto done = remove.value().step(); !done)
        return platform::Fail(done.error());
    // The cache drops the serial only when a row was really removed.
    const bool deleted = m_db.changes() > 0;
    if (deleted)
        serialRemoved(serial);
    return deleted;
}

platform::Result<std::vector<RecordRow>> DatabaseContents::FindRecords(const RecordQuery& query)
{
    // A column below 1 means a search by serial: text such as "abc" parses to 0, which the "> 0"
    // condition excludes, so no rows come back.
    if (query.column < 1) {
        auto stmt = m_db.prepare(QStringLiteral("SELECT %1 FROM [CONTENTS] WHERE [QVX_SERIAL] = ? AND [QVX_SERIAL] > 0")
                                     .arg(selectColumns()));
        if (!stmt)
            return platform::Fail(stmt.error());
        stmt.value().bind(1, static_cast<double>(LeadingNumber(query.text)));
        return collect(stmt.value(), query.limit);
    }
    if (!hasColumn(query.column))
        return platform::Fail(QStringLiteral("no such column: ") + UserInfo(query.column));

    // A case-blind index lets the prefix before the first wildcard narrow the
    // search (the unary + keeps the planner off the serial index); made on
    // first use. Without it (a read-only file) the search
    // still works, by a scan.
    const QString column = UserInfo(query.column);
    (void)m_db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS [QVX_FIND_%1] ON [CONTENTS] ([%1] COLLATE NOCASE)").arg(column));
    // Only rows whose serial is strictly above query.after and is stored as a number are returned
    // in serial order, so a caller can page on from the last serial it saw.
    auto stmt = m_db.prepare(QStringLiteral("SELECT %1 FROM [CONTENTS] WHERE [%2] LIKE ? ESCAPE '\\' AND +[QVX_SERIAL] > ? "
                                            "AND typeof([QVX_SERIAL]) IN ('integer', 'real') "
                                            "ORDER BY +[QVX_SERIAL]")
                                 .arg(selectColumns(), column));
    if (!stmt)
        return platform::Fail(stmt.error());
    stmt.value().bind(1, LikePattern(query.text));
    // A negative after is treated as 0.
    stmt.value().bind(2, static_cast<double>(std::max(query.after, 0LL)));
    return collect(stmt.value(), query.limit);
}

platform::Result<std::optional<RecordRow>> DatabaseContents::FindByKey(int column, const QString& key)
{
    if (!hasColumn(column))
        return platform::Fail(QStringLiteral("no such column: ") + UserInfo(column));
    const QString name = UserInfo(column);
    (void)m_db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS [QVX_FIND_%1] ON [CONTENTS] ([%1] COLLATE NOCASE)").arg(name));
    // Every value that equals the key once trailing blanks are dropped sorts
    // between the key and the key followed by "!", the character after the
    // blank, so the index narrows the search to them.
    QString trimmed = key;
    // Only trailing spaces are removed, matching rtrim with ' ' in the query.
    while (trimmed.endsWith(QLatin1Char(' ')))
        trimmed.chop(1);
    // For key "ab ", "AB" and "ab  " match, while "abc" is above "ab!" and falls outside the
    // range; the match with the lowest positive serial is returned.
    auto stmt = m_db.prepare(QStringLiteral("SELECT %1 FROM [CONTENTS] WHERE [%2] COLLATE NOCASE >= ?1 "
                                            "AND [%2] COLLATE NOCASE < (?1 || '!') AND rtrim([%2], ' ') COLLATE NOCASE = ?1 "
                                            "AND +[QVX_SERIAL] > 0 ORDER BY +[QVX_SERIAL] LIMIT 1")
                                 .arg(selectColumns(), name));
    if (!stmt)
        return platform::Fail(stmt.error());
    stmt.value().bind(1, trimmed);
    return first(stmt.value());
}

platform::Result<std::vector<RecordRow>> DatabaseContents::FlaggedRecords(int limit)
{
    // Unlike AllRecords, this query has no typeof filter on the serial.
    auto stmt = m_db.prepare(QStringLiteral("SELECT %1 FROM [CONTENTS] WHERE [QVX_FLAGS] > 0.0 AND [QVX_SERIAL] > 0.0 "
                                            "ORDER BY [QVX_SERIAL]")
                                 .arg(selectColumns()));
    if (!stmt)
        return platform::Fail(stmt.error());
    return collect(stmt.value(), limit);
}

platform::Result<std::vector<RecordRow>> DatabaseContents::AllRecords(long long fromSerial, int limit)
{
    // fromSerial is inclusive; only positive serials stored as numbers are returned.
    auto stmt = m_db.prepare(QStringLiteral("SELECT %1 FROM [CONTENTS] WHERE [QVX_SERIAL] >= ? AND [QVX_SERIAL] > 0 "
                                            "AND typeof([QVX_SERIAL]) IN ('integer', 'real') "
                                            "ORDER BY [QVX_SERIAL]")
                                 .arg(selectColumns()));
    if (!stmt)
        return platform::Fail(stmt.error());
    stmt.value().bind(1, static_cast<double>(fromSerial));
    return collect(stmt.value(), limit);
}

void DatabaseContents::serialAdded(long long serial)
{
    // Until refreshSerials has loaded the cache it is left alone, and serials below 1 are never
    // cached, matching what refreshSerials keeps.
    if (!m_serialsLoaded || serial < 1)
        return;
    const auto at = std::lower_bound(m_serials.begin(), m_serials.end(), serial);
    if (at == m_serials.end() || *at != serial)
        m_serials.insert(at, serial);
}

void DatabaseContents::serialRemoved(long long serial)
{
    if (!m_serialsLoaded)
        return;
    const auto at = std::lower_bound(m_serials.begin(), m_serials.end(), serial);
    if (at != m_serials.end() && *at == serial)
        m_serials.erase(at);
}

platform::Status DatabaseContents::refreshSerials()
{
    // Writes made through this object are already patched into the cache, so it is reloaded only
    // on first use or when dataVersion differs from the value of the last load.
    const long long version = m_db.dataVersion();
    if (m_serialsLoaded && version == m_dataVersion)
        return {};
    auto stmt = m_db.prepare(QStringLiteral("SELECT [QVX_SERIAL] FROM [CONTENTS] WHERE [QVX_SERIAL] > 0 "
                                            "AND typeof([QVX_SERIAL]) IN ('integer', 'real') ORDER BY [QVX_SERIAL]"));
    if (!stmt)
        return platform::Fail(stmt.error());
    std::vector<long long> serials;
    for (;;) {
        auto row = stmt.value().step();
        if (!row)
            return platform::Fail(row.error());
        if (!row.value())
            break;
        const double v = stmt.value().value(0).toDouble();
        if (!std::isfinite(v) || v < 1)
            continue;
        // Serials above 1e15 are stored as 1e15.
        const long long s = v > 1e15 ? static_cast<long long>(1e15) : static_cast<long long>(v);
        if (serials.empty() || serials.back() != s)   // 5.2 and 5.7 both hold serial 5
            serials.push_back(s);
    }
    m_serials = std::move(serials);
    m_serialsLoaded = true;
    m_dataVersion = version;
    return {};
}

platform::Result<long long> DatabaseContents::NextFreeSerial(long long start, long long inc)
{
    // A start or step below 1 is raised to 1.
    start = std::max(start, 1LL);
    inc = std::max(inc, 1LL);
    if (auto loaded = refreshSerials(); !loaded)
        return platform::Fail(loaded.error());

    const auto begin = m_serials.begin();
    const auto end = m_serials.end();
    // at is the first cached serial not below start.
    auto at = std::lower_bound(begin, end, start);
    long long candidate = start;
    if (inc == 1) {
        // Serials are distinct whole numbers, so serials[at + k] - (start + k)
        // never decreases: binary search for the first k where they part.
        std::ptrdiff_t lo = 0;
        // With start 10 and serials 10, 11, 12, 15, at points at 10, the search ends with lo = 3,
        // and the candidate is 13.
        std::ptrdiff_t hi = end - at;
        while (lo < hi) {
            const std::ptrdiff_t mid = lo + (hi - lo) / 2;
            if (*(at + mid) == start + mid)
                lo = mid + 1;
            else
                hi = mid;
        }
        candidate = start + lo;
    } else {
        // With start 5, step 10 and serials 5, 15, 16, the candidates 5 and 15 are taken, so 25 is
        // returned.
        while (at != end && candidate <= MaxSerial) {
            at = std::lower_bound(at, end, candidate);
            if (at == end || *at != candidate)
                break;
            candidate += inc;
        }
    }
    // A run of taken serials, or steps, reaching past MaxSerial fails rather than returning a
    // serial out of range.
    if (candidate > MaxSerial)
        return platform::Fail(NoFreeSerialText());
    return candidate;
}

} // namespace cardstore
