// The file layout of the dBASE and FoxPro kinds: the bytes we write, and
// files left behind by a crash.
#include "carddb/CardStorage.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using carddb::ColumnType;
using carddb::DatabaseKind;
using carddb::StoredRow;

// Covers each field kind the xbase writers must lay out: a numeric, a ten-character text, a
// logical and a memo.
const carddb::TableDef People{QStringLiteral("PEOPLE"), {
    {QStringLiteral("SERIAL"), ColumnType::Double, 0},
    {QStringLiteral("NAME"), ColumnType::Text, 10},
    {QStringLiteral("OK"), ColumnType::Boolean, 0},
    {QStringLiteral("NOTE"), ColumnType::Memo, 0},
}};

// OK is always true. NOTE is set only for a non-empty note, so rows without one leave the memo
// column unset.
StoredRow Person(double serial, const QString& name, const QString& note = QString())
{
    StoredRow row;
    row.set(QStringLiteral("SERIAL"), serial).set(QStringLiteral("NAME"), name).set(QStringLiteral("OK"), true);
    if (!note.isEmpty())
        row.set(QStringLiteral("NOTE"), note);
    return row;
}

// Returns nullptr after a failed expectation has reported the error, so callers must check the
// pointer before use.
std::unique_ptr<carddb::CardStorage> Open(DatabaseKind kind, const QString& dir)
{
    carddb::StorageOptions options;
    options.create = true;
    auto db = carddb::OpenCardStorage(kind, dir, options);
    EXPECT_TRUE(db.ok()) << db.error().toStdString();
    return db.ok() ? std::move(db).value() : nullptr;
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The header's date (bytes 1–3) is the day of writing.
QByteArray Undated(QByteArray dbf)
{
    // Files of four bytes or fewer are returned untouched, which keeps the replace inside the
    // data.
    if (dbf.size() > 4)
        dbf.replace(1, 3, QByteArray(3, '\0'));
    return dbf;
}

struct KindFiles {
    DatabaseKind kind;
    const char* folder;
    const char* memo;   // memo file name
};

// Committed files pin each kind's header, field descriptors, record and memo
// layout: version byte 0x83 (dBASE III), 0x8B (dBASE IV and 5.0), 0xF5
// (FoxPro 2.x), code page mark 0x03 at byte 29, and the memo headers.
// VELK_WRITE_FIXTURES=1 writes them anew.
TEST(XbaseFile, EachKindWritesTheCommittedBytes)
{
    // Kinds that share a folder must produce byte-identical files, so one committed fixture pins
    // several kinds.
    const KindFiles kinds[] = {
        {DatabaseKind::Dbase, "dbase3", "people.dbt"},
        {DatabaseKind::DbaseIV, "dbase4", "people.dbt"},
        {DatabaseKind::DbaseV, "dbase4", "people.dbt"},   // dBASE 5.0 keeps dBASE IV's files
        {DatabaseKind::Foxpro2, "foxpro2", "people.fpt"},
        {DatabaseKind::Foxpro25, "foxpro2", "people.fpt"},   // as do FoxPro 2.5 and 2.6 FoxPro 2.0's
        {DatabaseKind::Foxpro26, "foxpro2", "people.fpt"},
    };
    for (const KindFiles& k : kinds) {
        SCOPED_TRACE(k.folder);
        testsupport::TempHome home;
        auto db = Open(k.kind, home.dir());
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->createTable(People).ok());
        ASSERT_TRUE(db->appendRow(QStringLiteral("PEOPLE"), Person(7, QStringLiteral("Müller"), QStringLiteral("Memo €"))).ok());
        ASSERT_TRUE(db->close().ok());

        const QDir fixtures(QStringLiteral(VELK_FIXTURES "/xbase/") + QLatin1String(k.folder));
        for (const QString& name : {QStringLiteral("people.dbf"), QString::fromLatin1(k.memo)}) {
            const QByteArray written = Read(QDir(home.dir()).filePath(name));
            // When the variable is set, the fixture is overwritten first, so the comparison below
            // passes for that run.
            if (qEnvironmentVariableIsSet("VELK_WRITE_FIXTURES")) {
                QDir().mkpath(fixtures.path());
                QFile out(fixtures.filePath(name));
                ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                out.write(Undated(written));
            }
            // Both sides are compared undated, so a fixture written on one day still matches a
            // later run.
            EXPECT_EQ(Undated(written), Read(fixtures.filePath(name))) << name.toStdString();
        }
    }
}

// Each test starts from a FoxPro 2.6 table of three rows, two of them with memos, and an index on
// SERIAL that the tests treat as unique. The table is closed so all of it is on disk before a test
// damages people.dbf directly.
class XbaseCrash : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto db = Open(DatabaseKind::Foxpro26, home.dir());
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->createTable(People).ok());
        ASSERT_TRUE(db->appendRows(QStringLiteral("PEOPLE"), {Person(1, QStringLiteral("a"), QStringLiteral("m1")),
                                                              Person(2, QStringLiteral("b")),
                                                              Person(3, QStringLiteral("c"), QStringLiteral("m3"))}).ok());
        ASSERT_TRUE(db->createIndex(QStringLiteral("PEOPLE"), {QStringLiteral("SORTED"), QStringLiteral("SERIAL"), true, false}).ok());
        ASSERT_TRUE(db->close().ok());
    }

    QString dbf() const { return QDir(home.dir()).filePath(QStringLiteral("people.dbf")); }

    // Overwrites bytes in place at the offset. With truncateAfter set, the file then ends right
    // after them.
    void patch(qint64 at, const QByteArray& bytes, bool truncateAfter = false)
    {
        QFile file(dbf());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(at));
        file.write(bytes);
        if (truncateAfter)
            file.resize(at + bytes.size());
    }

    // Gives SERIAL for every row in file order, or an empty list after reporting a read error.
    std::vector<double> serials(carddb::CardStorage& db)
    {
        std::vector<double> out;
        auto rows = db.readRows(QStringLiteral("people"));
        EXPECT_TRUE(rows.ok()) << rows.error().toStdString();
        if (rows.ok())
            for (const auto& r : rows.value())
                out.push_back(r.number(QStringLiteral("SERIAL")));
        return out;
    }

    // The record count is the little-endian 32-bit value at byte 4 of the header.
    quint32 headerCount() { return qFromLittleEndian<quint32>(Read(dbf()).constData() + 4); }

    testsupport::TempHome home;
};

TEST_F(XbaseCrash, RecordsBeyondAStaleHeaderCountAreKeptAndTheCountMended)
{
    QByteArray count(4, '\0');
    qToLittleEndian<quint32>(1, count.data());
    // A count of 1 over three stored records stands for a crash after appending but before the
    // header was updated.
    patch(4, count);

    auto db = Open(DatabaseKind::Foxpro26, home.dir());
    ASSERT_TRUE(db);
    EXPECT_EQ(serials(*db), (std::vector<double>{1, 2, 3}));
    // The uncounted rows still take part in the unique index.
    EXPECT_FALSE(db->appendRow(QStringLiteral("PEOPLE"), Person(3, QStringLiteral("dup"))).ok());
    ASSERT_TRUE(db->appendRow(QStringLiteral("PEOPLE"), Person(4, QStringLiteral("d"), QStringLiteral("m4"))).ok());
    EXPECT_EQ(serials(*db), (std::vector<double>{1, 2, 3, 4}));
    // The append sets the count to cover all four records, not 1 + 1.
    EXPECT_EQ(headerCount(), 4u);
    const QByteArray file = Read(dbf());
    // The 0x1A end-of-file mark still closes the file after the append.
    EXPECT_EQ(file.back(), '\x1a');
    auto rows = db->readRows(QStringLiteral("PEOPLE"));
    ASSERT_TRUE(rows.ok());
    // The memos of both the new row and a previously uncounted row still resolve.
    EXPECT_EQ(rows.value()[3].text(QStringLiteral("NOTE")), QStringLiteral("m4"));
    EXPECT_EQ(rows.value()[2].text(QStringLiteral("NOTE")), QStringLiteral("m3"));
}

TEST_F(XbaseCrash, ATornLastRecordIsDroppedAndOverwrittenByTheNextAppend)
{
    const QByteArray before = Read(dbf());
    // Half a record where the end mark was, as a write cut short leaves it.
    patch(before.size() - 1, QByteArray(" 4.00000", 8), true);

    auto db = Open(DatabaseKind::Foxpro26, home.dir());
    ASSERT_TRUE(db);
    EXPECT_EQ(serials(*db), (std::vector<double>{1, 2, 3}));
    // The new record takes the place of the torn bytes rather than going after them.
    ASSERT_TRUE(db->appendRow(QStringLiteral("PEOPLE"), Person(5, QStringLiteral("e"))).ok());
    EXPECT_EQ(serials(*db), (std::vector<double>{1, 2, 3, 5}));
    // Header size and record length are the 16-bit values at bytes 8 and 10. With four records the
    // file is header + 4 × record + 1 end-mark byte.
    const int headerSize = qFromLittleEndian<quint16>(before.constData() + 8);
    const int recordSize = qFromLittleEndian<quint16>(before.constData() + 10);
    EXPECT_EQ(Read(dbf()).size(), headerSize + 4 * recordSize + 1);   // no torn bytes left behind the end mark
}

TEST_F(XbaseCrash, AHeaderCountBeyondTheDataReadsWhatIsThere)
{
    QByteArray count(4, '\0');
    qToLittleEndian<quint32>(1000, count.data());
    // A count of 1000 over three stored records must not make the reader go past the data.
    patch(4, count);
    auto db = Open(DatabaseKind::Foxpro26, home.dir());
    ASSERT_TRUE(db);
    EXPECT_EQ(serials(*db), (std::vector<double>{1, 2, 3}));
}

} // namespace
