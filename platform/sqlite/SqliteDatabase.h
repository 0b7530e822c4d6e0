#pragma once

#include "platform/core/Result.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class SqliteStatement;

// One connection to an SQLite database file. Move-only; closes on destruction.
// Error messages are SQLite's own text ("no such table: CTRL",
// "file is not a database").
class SqliteDatabase {
public:
    struct OpenOptions {
        bool create = false;   // create the file when it does not exist
        bool readOnly = false;
        int busyTimeoutMs = 5000;
    };

    // Reads the schema before returning, so a file that is not a database or
    // has lost pages fails here rather than at the first query.
    static Result<SqliteDatabase> Open(const QString& path, const OpenOptions& options);

    SqliteDatabase(SqliteDatabase&&) noexcept;
    SqliteDatabase& operator=(SqliteDatabase&&) noexcept;
    ~SqliteDatabase();

    // Statements without results; several may be separated by ';'.
    Status exec(const QString& sql);
    Result<SqliteStatement> prepare(const QString& sql);

    bool tableExists(const QString& table);          // without regard to case
    QStringList columnNames(const QString& table);   // declared order; empty when no table
    long long lastInsertRowId() const;
    int changes() const;
    // Bumps when another connection has changed the database file; -1 when
    // it cannot be read.
    long long dataVersion();
    QString lastError() const;
    const QString& path() const { return m_path; }
    sqlite3* handle() const { return m_db; }

private:
    SqliteDatabase(sqlite3* db, QString path);
    sqlite3* m_db = nullptr;
    QString m_path;
};

// A prepared statement. Parameters are bound by position (from 1); values
// are QVariant (null, integer, double, string, byte array; a bool binds as
// the card database's Boolean, -1 or 0; other types as their string form).
class SqliteStatement {
public:
    SqliteStatement(SqliteStatement&&) noexcept;
    SqliteStatement& operator=(SqliteStatement&&) noexcept;
    ~SqliteStatement();

    SqliteStatement& bind(int index, const QVariant& value);
    // true: a row is ready; false: done. Errors carry SQLite's message.
    Result<bool> step();
    Status reset();   // rewinds and clears bindings

    int columnCount() const;
    QString columnName(int column) const;
    QVariant value(int column) const;   // null, qlonglong, double, QString or QByteArray
    bool isNull(int column) const;

private:
    friend class SqliteDatabase;
    SqliteStatement(sqlite3_stmt* stmt, sqlite3* db);
    sqlite3_stmt* m_stmt = nullptr;
    sqlite3* m_db = nullptr;
};

// Rolls back on destruction unless commit() succeeded. Begun inside an open
// transaction it is a savepoint of it: commit() keeps its changes for the
// outer transaction to commit, and a rollback undoes only its own.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    const Status& begun() const { return m_begin; }
    Status commit();

private:
    SqliteDatabase& m_db;
    Status m_begin;
    bool m_open = false;
    bool m_savepoint = false;
};

} // namespace platform
