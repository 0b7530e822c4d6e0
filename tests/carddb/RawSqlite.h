#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace carddbtest {

// A connection through the bare sqlite3 API, independent of the code under
// test, for building fixtures and looking at what was stored.
class RawSqlite {
public:
    explicit RawSqlite(const QString& path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    ~RawSqlite() { sqlite3_close(m_db); }
    RawSqlite(const RawSqlite&) = delete;
    RawSqlite& operator=(const RawSqlite&) = delete;

    // Empty when the script ran; otherwise SQLite's message.
    QString exec(const QByteArray& sql)
    {
        char* error = nullptr;
        sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &error);
        QString message = error ? QString::fromUtf8(error) : QString();
        sqlite3_free(error);
        return message;
    }

    // The first column of the first row as text ("" for no row).
    QString scalar(const QByteArray& sql)
    {
        sqlite3_stmt* stmt = nullptr;
        QString result;
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(stmt, 0);
            result = text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
        }
        sqlite3_finalize(stmt);
        return result;
    }

private:
    sqlite3* m_db = nullptr;
};

// Builds a database file from an SQL script of the fixtures folder.
inline void BuildFromScript(const QString& script, const QString& path)
{
    QFile file(QStringLiteral(VELK_FIXTURES "/") + script);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << script.toStdString();
    RawSqlite db(path);
    ASSERT_EQ(db.exec(file.readAll()), QString());
}

} // namespace carddbtest
