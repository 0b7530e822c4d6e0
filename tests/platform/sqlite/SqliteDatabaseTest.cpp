/*
 * Exercises the SQLite wrapper: opening with and without creation, scoped transactions that roll
 * back unless committed and nest inside an outer one, write-lock contention between two
 * connections, parameter binding with typed read-back, the data version counter, and schema
 * lookups that ignore case. Each test opens its databases under a fresh temporary home, so no file
 * carries over between tests. OpenOrDie and Scalar keep each test down to the behaviour it checks.
 */
#include "platform/sqlite/SqliteDatabase.h"

#include "tests/support/TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using platform::SqliteDatabase;
using platform::SqliteTransaction;

SqliteDatabase OpenOrDie(const QString& path, bool create = true)
{
    SqliteDatabase::OpenOptions options;
    options.create = create;
    // A short busy timeout keeps the lock test quick, since a refused writer gives up after 50 ms
    // instead of waiting.
    options.busyTimeoutMs = 50;
    auto db = SqliteDatabase::Open(path, options);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(db.ok()) << db.error().toStdString();
    return std::move(db).value();
}

// Returns the first column of the first row. A failed prepare comes back as its error text inside
// the QVariant, and a step error or an empty result gives a null QVariant.
QVariant Scalar(SqliteDatabase& db, const QString& sql)
{
    auto stmt = db.prepare(sql);
    if (!stmt.ok())
        return stmt.error();
    auto row = stmt.value().step();
    // A true step value means a row is ready to read; false means the statement ran to its end
    // without one.
    return row.ok() && row.value() ? stmt.value().value(0) : QVariant();
}

TEST(SqliteDatabase, OpenFailsWithoutCreatingOrOnNonDatabase)
{
    testsupport::TempHome home;
    const QString missing = home.dir() + QStringLiteral("/missing.db");
    // With default options the open does not create the file, so it fails and leaves nothing on
    // disk.
    auto absent = SqliteDatabase::Open(missing, {});
    ASSERT_FALSE(absent.ok());
    EXPECT_EQ(absent.error(), "unable to open database file");
    EXPECT_FALSE(QFile::exists(missing));

    // The file exists but holds plain text, so the open fails on its contents rather than on its
    // absence.
    home.write(QStringLiteral("notes.db"), "just some text, long enough to look like a header.....\n");
    auto text = SqliteDatabase::Open(home.file(QStringLiteral("notes.db")), {});
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error(), "file is not a database");
}

TEST(SqliteDatabase, TransactionRollsBackUnlessCommitted)
{
    testsupport::TempHome home;
    SqliteDatabase db = OpenOrDie(home.dir() + QStringLiteral("/t.db"));
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t (v TEXT)")).ok());
    {
        // Begun and written to, but it leaves scope without a commit, so 'dropped' is rolled back.
        SqliteTransaction tx(db);
        ASSERT_TRUE(tx.begun().ok());
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO t VALUES ('dropped')")).ok());
    }
    {
        SqliteTransaction tx(db);
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO t VALUES ('kept')")).ok());
        ASSERT_TRUE(tx.commit().ok());
    }
    // Had the first transaction not rolled back, this would read "dropped,kept".
    EXPECT_EQ(Scalar(db, QStringLiteral("SELECT group_concat(v) FROM t")).toString(), "kept");
}

// An inner transaction's commit waits for the outer one; its rollback undoes
// only its own changes.
TEST(SqliteDatabase, InnerTransactionBelongsToTheOuterOne)
{
    testsupport::TempHome home;
    SqliteDatabase db = OpenOrDie(home.dir() + QStringLiteral("/t.db"));
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t (v TEXT)")).ok());
    {
        SqliteTransaction outer(db);
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO t VALUES ('outer')")).ok());
        {
            // Leaves scope uncommitted, which undoes 'undone' only; 'outer' is still there
            // afterwards.
            SqliteTransaction inner(db);
            ASSERT_TRUE(inner.begun().ok());
            ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO t VALUES ('undone')")).ok());
        }
        {
            SqliteTransaction inner(db);
            ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO t VALUES ('inner')")).ok());
            // This commit only folds 'inner' into the outer transaction.
            ASSERT_TRUE(inner.commit().ok());
        }
        // Inside the outer transaction its own rows and the committed inner row are visible, while
        // the rolled-back one is not.
        EXPECT_EQ(Scalar(db, QStringLiteral("SELECT group_concat(v) FROM t")).toString(), "outer,inner");
    }
    EXPECT_TRUE(Scalar(db, QStringLiteral("SELECT count(*) FROM t")).toInt() == 0) << "the outer one never committed";
}

// BEGIN IMMEDIATE takes the write lock at once, so a second writer is told at
// its begin rather than half way through its work.
TEST(SqliteDatabase, SecondWriterIsRefusedAtBegin)
{
    testsupport::TempHome home;
    const QString path = home.dir() + QStringLiteral("/t.db");
    SqliteDatabase first = OpenOrDie(path);
    SqliteDatabase second = OpenOrDie(path);
    // Kept alive to the end of the test, so the first connection still holds the write lock when
    // the second begins.
    SqliteTransaction holding(first);
    ASSERT_TRUE(holding.begun().ok());
    SqliteTransaction refused(second);
    EXPECT_EQ(refused.begun().error(), "database is locked");
    // A transaction whose begin failed cannot commit either.
    EXPECT_FALSE(refused.commit().ok());
}

TEST(SqliteDatabase, BoundValuesAreStoredAsGiven)
{
    testsupport::TempHome home;
    SqliteDatabase db = OpenOrDie(home.dir() + QStringLiteral("/t.db"));
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t (s TEXT, b BOOLEAN, d DOUBLE)")).ok());

    // Quotes, a semicolon, a comment marker and a non-ASCII letter must all go in as plain data;
    // the later SELECT on t shows the table survived.
    const QString tricky = QStringLiteral("O'Brien \"Bob\"; DROP TABLE t; -- \u00e9");
    auto insert = db.prepare(QStringLiteral("INSERT INTO t VALUES (?1, ?2, ?3)"));
    ASSERT_TRUE(insert.ok());
    insert.value().bind(1, tricky).bind(2, true).bind(3, 2.5);
    ASSERT_TRUE(insert.value().step().ok());
    // The statement is reset before it is rebound and stepped, so the same prepared insert adds a
    // second row.
    ASSERT_TRUE(insert.value().reset().ok());
    // "00123" must stay text rather than become 123, and an empty QVariant binds NULL.
    insert.value().bind(1, QStringLiteral("00123")).bind(2, false).bind(3, QVariant());
    ASSERT_TRUE(insert.value().step().ok());

    auto select = db.prepare(QStringLiteral("SELECT s, b, d FROM t WHERE s = ?1"));
    ASSERT_TRUE(select.ok());
    select.value().bind(1, tricky);
    ASSERT_TRUE(select.value().step().value());
    EXPECT_EQ(select.value().value(0), QVariant(tricky));
    EXPECT_EQ(select.value().value(1), QVariant(qlonglong(-1)));   // Boolean true as -1
    EXPECT_EQ(select.value().value(2), QVariant(2.5));

    ASSERT_TRUE(select.value().reset().ok());
    select.value().bind(1, QStringLiteral("00123"));
    ASSERT_TRUE(select.value().step().value());
    EXPECT_EQ(select.value().value(0).typeId(), QMetaType::QString);
    EXPECT_EQ(select.value().value(1), QVariant(qlonglong(0)));
    // Confirms the empty QVariant bound above was stored as NULL.
    EXPECT_TRUE(select.value().isNull(2));
}

TEST(SqliteDatabase, DataVersionMovesWhenAnotherConnectionWrites)
{
    testsupport::TempHome home;
    const QString path = home.dir() + QStringLiteral("/t.db");
    SqliteDatabase reader = OpenOrDie(path);
    SqliteDatabase writer = OpenOrDie(path);
    ASSERT_TRUE(reader.exec(QStringLiteral("CREATE TABLE t (v)")).ok());

    const long long before = reader.dataVersion();
    ASSERT_TRUE(reader.exec(QStringLiteral("INSERT INTO t VALUES (1)")).ok());
    // Writes made through the same connection leave its data version unchanged.
    EXPECT_EQ(reader.dataVersion(), before);   // own writes do not count
    ASSERT_TRUE(writer.exec(QStringLiteral("INSERT INTO t VALUES (2)")).ok());
    EXPECT_NE(reader.dataVersion(), before);
}

TEST(SqliteDatabase, TablesAndColumnsWithoutRegardToCase)
{
    testsupport::TempHome home;
    SqliteDatabase db = OpenOrDie(home.dir() + QStringLiteral("/t.db"));
    // Mixed-case names, so the lookups below must match them whatever the case of the query.
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE Contents (QVX_serial DOUBLE, UserInfo1 TEXT)")).ok());
    EXPECT_TRUE(db.tableExists(QStringLiteral("CONTENTS")));
    EXPECT_FALSE(db.tableExists(QStringLiteral("CTRL")));
    // Column names come back as declared, in declaration order, even though the table is named in
    // lower case.
    EXPECT_EQ(db.columnNames(QStringLiteral("contents")), QStringList({"QVX_serial", "UserInfo1"}));
    // An unknown table gives an empty list rather than an error.
    EXPECT_TRUE(db.columnNames(QStringLiteral("CTRL")).isEmpty());
}

} // namespace
