/*
 * Wraps an SQLite connection, its prepared statements and its transactions in move-only owners
 * that report failures as Status or Result with SQLite's own message. Open checks the file by
 * reading its schema before handing the connection out; prepare gives statements that keep the raw
 * connection handle for their error text. A transaction begun inside another becomes a savepoint,
 * and one destroyed without commit rolls back.
 */
#include "platform/sqlite/SqliteDatabase.h"

#include <QFile>

#include <utility>

#include <sqlite3.h>

namespace platform {

namespace {

// A null handle is what sqlite3_open_v2 leaves when it cannot allocate the connection at all,
// hence the fixed text.
QString Message(sqlite3* db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

} // namespace

// ---- SqliteDatabase ----------------------------------------------------------

SqliteDatabase::SqliteDatabase(sqlite3* db, QString path)
    : m_db(db), m_path(std::move(path))
{
}

SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_path(std::move(other.m_path))
{
}

SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&& other) noexcept
{
    if (this != &other) {
        // The handle being replaced is closed first; sqlite3_close_v2 defers the real close while
        // statements of that connection are still unfinalized.
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = std::exchange(other.m_db, nullptr);
        m_path = std::move(other.m_path);
    }
    return *this;
}

SqliteDatabase::~SqliteDatabase()
{
    if (m_db)
        sqlite3_close_v2(m_db);
}

Result<SqliteDatabase> SqliteDatabase::Open(const QString& path, const OpenOptions& options)
{
    // NOMUTEX gives the connection no lock of its own, so it must be used by one thread at a time.
    int flags = SQLITE_OPEN_NOMUTEX;
    // With readOnly, create is ignored: a read-only open never makes a new file.
    if (options.readOnly)
        flags |= SQLITE_OPEN_READONLY;
    else
        flags |= SQLITE_OPEN_READWRITE | (options.create ? SQLITE_OPEN_CREATE : 0);

    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    // From here the handle belongs to the wrapper, so every failure closes it.
    SqliteDatabase db(raw, path);
    // SQLite usually returns a handle even when opening fails; the message comes from it, and db
    // closes it on return.
    if (rc != SQLITE_OK)
        return Fail(Message(raw));
    // A statement waits up to busyTimeoutMs for another connection's lock before failing as busy.
    sqlite3_busy_timeout(raw, options.busyTimeoutMs);

    // Opening is lazy: reading the schema is what finds a file that is not a
    // database, or one whose pages were cut off.
    auto probe = db.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    if (!probe.ok())
        return Fail(probe.error());
    auto row = probe.value().step();
    if (!row.ok())
        return Fail(row.error());
    return db;
}

Status SqliteDatabase::exec(const QString& sql)
{
    if (!m_db)
        return Fail(QStringLiteral("database is not open"));
    char* error = nullptr;
    // sqlite3_exec runs each statement of sql in turn and stops at the first error, which the
    // transaction's two-statement rollback relies on.
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc == SQLITE_OK)
        return {};
    QString message = error ? QString::fromUtf8(error) : Message(m_db);
    sqlite3_free(error);
    return Fail(message);
}

Result<SqliteStatement> SqliteDatabase::prepare(const QString& sql)
{
    if (!m_db)
        return Fail(QStringLiteral("database is not open"));
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    // The length is passed, so no terminator is needed, and any text after the first statement is
    // ignored.
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return Fail(Message(m_db));
    }
    // Text holding only whitespace or comments prepares successfully but yields no statement.
    if (!stmt)
        return Fail(QStringLiteral("empty statement"));
    return SqliteStatement(stmt, m_db);
}

bool SqliteDatabase::tableExists(const QString& table)
{
    // NOCASE lets "Cards" find a table named "cards"; a failed prepare reads the same as an absent
    // table.
    auto stmt = prepare(QStringLiteral(
        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
    if (!stmt.ok())
        return false;
    stmt.value().bind(1, table);
    auto row = stmt.value().step();
    return row.ok() && row.value();
}

QStringList SqliteDatabase::columnNames(const QString& table)
{
    QStringList names;
    auto stmt = prepare(QStringLiteral("SELECT name FROM pragma_table_info(?1) ORDER BY cid"));
    if (!stmt.ok())
        return names;
    stmt.value().bind(1, table);
    for (;;) {
        auto row = stmt.value().step();
        if (!row.ok() || !row.value())
            break;
        names << stmt.value().value(0).toString();
    }
    return names;
}

long long SqliteDatabase::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

int SqliteDatabase::changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

long long SqliteDatabase::dataVersion()
{
    auto stmt = prepare(QStringLiteral("PRAGMA data_version"));
    // -1 stands for failure; the value changes when another connection commits to the file.
    if (!stmt.ok())
        return -1;
    auto row = stmt.value().step();
    if (!row.ok() || !row.value())
        return -1;
    return stmt.value().value(0).toLongLong();
}

QString SqliteDatabase::lastError() const
{
    return m_db ? Message(m_db) : QStringLiteral("database is not open");
}

// ---- SqliteStatement ---------------------------------------------------------

SqliteStatement::SqliteStatement(sqlite3_stmt* stmt, sqlite3* db) : m_stmt(stmt), m_db(db) {}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)), m_db(std::exchange(other.m_db, nullptr))
{
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

SqliteStatement& SqliteStatement::bind(int index, const QVariant& value)
{
    if (!m_stmt)
        return *this;
    // A variant that QVariant reports as null binds SQL NULL rather than a typed value.
    if (value.isNull()) {
        sqlite3_bind_null(m_stmt, index);
        return *this;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        // The card database's Boolean: -1 true, 0 false.
        sqlite3_bind_int64(m_stmt, index, value.toBool() ? -1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        sqlite3_bind_int64(m_stmt, index, value.toLongLong());
        break;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(m_stmt, index, static_cast<sqlite3_int64>(value.toULongLong()));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(m_stmt, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since bytes is destroyed at the end of
        // this case.
        sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                            SQLITE_TRANSIENT);
        break;
    }
    default: {
        // Every other type, strings and dates among them, is bound as its toString() text in
        // UTF-8.
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text64(m_stmt, index, text.constData(), sqlite3_uint64(text.size()),
                            SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    }
    return *this;
}

Result<bool> SqliteStatement::step()
{
    if (!m_stmt)
        return Fail(QStringLiteral("statement is not prepared"));
    // ROW gives true with the row readable through value(), DONE gives false, and any other code
    // is an error with the connection's message.
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    return Fail(Message(m_db));
}

Status SqliteStatement::reset()
{
    if (!m_stmt)
        return Fail(QStringLiteral("statement is not prepared"));
    // sqlite3_reset repeats the error of the last step, which step() has
    // already reported; rewinding itself cannot fail.
    sqlite3_reset(m_stmt);
    // Bindings are cleared as well, so every parameter must be bound again before the next step;
    // unbound ones read as NULL.
    sqlite3_clear_bindings(m_stmt);
    return {};
}

int SqliteStatement::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QString SqliteStatement::columnName(int column) const
{
    if (!m_stmt)
        return {};
    const char* name = sqlite3_column_name(m_stmt, column);
    return name ? QString::fromUtf8(name) : QString();
}

QVariant SqliteStatement::value(int column) const
{
    if (!m_stmt)
        return {};
    // Values come back by the column's storage class: integers as qlonglong, so a stored Boolean
    // reads as -1 or 0, and NULL as an invalid QVariant.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        // The byte count is taken after the text pointer, so the length matches the UTF-8 form,
        // embedded NUL bytes included.
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    default:
        return {};
    }
}

bool SqliteStatement::isNull(int column) const
{
    return !m_stmt || sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

// ---- SqliteTransaction -------------------------------------------------------

SqliteTransaction::SqliteTransaction(SqliteDatabase& db) : m_db(db)
{
    // Autocommit off means a transaction is already open on this connection, so this one nests as
    // a savepoint.
    m_savepoint = m_db.handle() && !sqlite3_get_autocommit(m_db.handle());
    // IMMEDIATE takes the write lock at once, so a busy database fails here rather than at the
    // first write.
    m_begin = m_db.exec(m_savepoint ? QStringLiteral("SAVEPOINT velk_nested") : QStringLiteral("BEGIN IMMEDIATE"));
    m_open = m_begin.ok();
}

SqliteTransaction::~SqliteTransaction()
{
    if (!m_open || !m_db.handle() || sqlite3_get_autocommit(m_db.handle()))
        return;   // some errors (disk full, I/O) have already rolled everything back
    // Rolling back to the savepoint undoes only this level's work; releasing it then removes it
    // and leaves the outer transaction open.
    if (m_savepoint)
        (void)m_db.exec(QStringLiteral("ROLLBACK TO velk_nested; RELEASE velk_nested"));
    else
        (void)m_db.exec(QStringLiteral("ROLLBACK"));
}

Status SqliteTransaction::commit()
{
    // A failed begin is reported again here, so callers can check commit alone.
    if (!m_begin.ok())
        return m_begin;
    // Reached by a second commit after a successful one.
    if (!m_open)
        return Fail(QStringLiteral("cannot commit - no transaction is active"));
    Status done = m_db.exec(m_savepoint ? QStringLiteral("RELEASE velk_nested") : QStringLiteral("COMMIT"));
    // A failed COMMIT (busy) leaves the transaction open for the rollback.
    if (done.ok())
        m_open = false;
    return done;
}

} // namespace platform
