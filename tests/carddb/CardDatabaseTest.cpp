/*
 * Checks carddb::CardDatabase against SQLite files that are built from a SQL script or changed
 * with raw SQL. It covers the header row from CTRL, the object rows from OBJECTS in stored order,
 * and the optional card size. Columns are found by name in any case. Text, number and Boolean
 * spellings are coerced, and absent columns or NULLs fall back to empty, zero or false. A table of
 * broken files shows that Open fails with the SQLite engine's own message and leaves the file
 * system as it found it.
 */
#include "carddb/CardDatabase.h"

#include "tests/carddb/RawSqlite.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using carddbtest::BuildFromScript;
using carddbtest::RawSqlite;

TEST(CardDatabase, ReadsPlainSqliteCardByColumnNameInAnyCase)
{
    // Each test builds its paths under its own TempHome, so the nested Cards/Staff path and the
    // file in it belong to this test alone.
    testsupport::TempHome home;
    const QString path = home.file(QStringLiteral("Cards/Staff/card.mdb"));
    BuildFromScript(QStringLiteral("plain_card.sql"), path);

    // Open and every read below return a result that is either ok with a value or carries an error
    // string, so ok() is asserted before value() is touched.
    auto db = carddb::CardDatabase::Open(path);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();

    auto header = db.value().readHeader();
    ASSERT_TRUE(header.ok()) << header.error().toStdString();
    // readHeader is ok with an optional inside; ok with no value means CTRL had no row, as the
    // next test shows.
    ASSERT_TRUE(header.value().has_value());
    const carddb::HeaderRow& h = *header.value();
    EXPECT_EQ(h.badgeName, "Staff pass");
    EXPECT_EQ(h.cardType, "PVC");
    EXPECT_EQ(h.comments, "Reprint on loss");
    EXPECT_EQ(h.verNum, 7);
    EXPECT_EQ(h.id, "VELK 2.0");
    EXPECT_EQ(h.dbDir, "C:\\Cards\\Staff\\");
    EXPECT_TRUE(h.doubleSide);
    EXPECT_EQ(h.dateFormat, "mdd MMM yyyy");
    EXPECT_EQ(h.cardPassword, "8812739");
    EXPECT_EQ(h.ribbonType, "");   // column absent
    EXPECT_EQ(h.storeData, "");

    auto objects = db.value().readObjects();
    ASSERT_TRUE(objects.ok()) << objects.error().toStdString();
    // The script stores four OBJECTS rows, and the index-based checks below rely on them coming
    // back in insertion order.
    ASSERT_EQ(objects.value().size(), 4u);
    const auto& rows = objects.value();

    // Stored order, not ZORDER order.
    EXPECT_EQ(rows[0].zOrder, 2);
    // rows[0] has zOrder 2 and rows[1] has zOrder 1, so sorting by ZORDER would swap them and
    // break every index used below.
    EXPECT_EQ(rows[1].zOrder, 1);

    const carddb::ObjectRow& label = rows[0];
    EXPECT_EQ(label.fieldType, 16);
    // The CR LF pair inside the label text comes back as stored, not normalised to a single line
    // break.
    EXPECT_EQ(label.content, "Line one\r\nLine two");
    EXPECT_TRUE(label.visible);
    EXPECT_TRUE(label.frontSide);
    // Exact EXPECT_EQ on doubles works here because 5.5 and 10.25 are exactly representable in
    // binary.
    EXPECT_EQ(label.yPos, 5.5);
    EXPECT_EQ(label.fontSize, 12);

    // Numbers and Booleans written as text.
    const carddb::ObjectRow& field = rows[1];
    EXPECT_EQ(field.fieldType, 4);
    EXPECT_EQ(field.fieldIndex, 2);
    EXPECT_EQ(field.yPos, 10.25);
    EXPECT_EQ(field.flag, 3);
    EXPECT_FALSE(field.visible);
    EXPECT_TRUE(field.frontSide);   // "true"
    EXPECT_TRUE(field.bold);        // "yes"
    EXPECT_FALSE(field.italic);     // NULL
    EXPECT_EQ(field.fontName, "Times New Roman");
    EXPECT_EQ(field.justify, 2);
    EXPECT_EQ(field.coX, 0);        // column absent
    EXPECT_FALSE(field.keyField);

    const carddb::ObjectRow& photo = rows[2];
    EXPECT_EQ(photo.fieldType, 2);
    EXPECT_TRUE(photo.visible);     // 1
    EXPECT_FALSE(photo.frontSide);  // 0
    EXPECT_EQ(photo.photoLink, "A");
    // -1 reads as true, as do 1 and the texts true and yes; 0, NULL and no read as false.
    EXPECT_TRUE(photo.borderOn);    // -1
    EXPECT_EQ(photo.borderCol, 255);
    EXPECT_EQ(photo.content, "");   // NULL

    // The barcode row holds both limits: its Text content is longer than the bound width, while
    // its Memo comes back at its full 310 characters.
    const carddb::ObjectRow& barcode = rows[3];
    EXPECT_EQ(barcode.content, QString(255, QLatin1Char('x')));   // Text cut at the binding width
    EXPECT_EQ(barcode.flashLinks.size(), 310);                     // Memo whole
    EXPECT_FALSE(barcode.barText);  // "no"
    EXPECT_EQ(barcode.barIndex, -1);
    EXPECT_EQ(barcode.linkType, "serial");

    auto size = db.value().readCardSize();
    ASSERT_TRUE(size.ok());
    ASSERT_TRUE(size.value().has_value());
    EXPECT_EQ(size.value()->width, 85.6);
    EXPECT_EQ(size.value()->height, 54);
}

TEST(CardDatabase, EmptyHeaderAndMissingCardSizeGiveNoValue)
{
    testsupport::TempHome home;
    const QString path = home.file(QStringLiteral("card.mdb"));
    BuildFromScript(QStringLiteral("plain_card.sql"), path);
    {
        // The RawSqlite object sits in its own block, so it is destroyed before CardDatabase::Open
        // reads the file.
        RawSqlite raw(path);
        // exec returns an empty string on success. Deleting every CTRL row leaves an empty table,
        // while CardSize is dropped outright; both reads must still be ok with no value. The
        // lowercase ctrl still matches CTRL because SQLite table names ignore case.
        ASSERT_EQ(raw.exec("DELETE FROM ctrl; DROP TABLE CardSize;"), QString());
    }
    auto db = carddb::CardDatabase::Open(path);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    auto header = db.value().readHeader();
    ASSERT_TRUE(header.ok());
    EXPECT_FALSE(header.value().has_value());
    auto size = db.value().readCardSize();
    ASSERT_TRUE(size.ok());
    EXPECT_FALSE(size.value().has_value());
}

TEST(CardDatabase, BadFilesFailWithTheEngineMessage)
{
    // Each case names the failure, prepares the path in a fresh home, and gives the exact text
    // Open must report.
    struct Case {
        const char* what;
        std::function<void(const QString& path)> make;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"missing file", [](const QString&) {}, "unable to open database file"},
        {"text file",
         [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("[cards]\r\nNumCards=1\r\n");
         },
         "file is not a database"},
        {"truncated",
         [](const QString& path) {
             BuildFromScript(QStringLiteral("plain_card.sql"), path);
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             // The file must be larger than two 4096-byte pages, so halving it leaves a non-empty,
             // truncated image rather than an empty file.
             ASSERT_GT(f.size(), 4096 * 2);
             ASSERT_TRUE(f.resize(f.size() / 2));
         },
         "database disk image is malformed"},
        {"no CTRL",
         [](const QString& path) {
             // This is a valid SQLite database that has OBJECTS and CONTENTS but no CTRL, so Open
             // fails naming the missing table rather than the format.
             RawSqlite raw(path);
             ASSERT_EQ(raw.exec("CREATE TABLE OBJECTS (ZORDER DOUBLE); CREATE TABLE CONTENTS (QVX_SERIAL DOUBLE);"),
                       QString());
         },
         "no such table: CTRL"},
        {"no OBJECTS",
         [](const QString& path) {
             RawSqlite raw(path);
             ASSERT_EQ(raw.exec("CREATE TABLE CTRL (ID TEXT); CREATE TABLE CONTENTS (QVX_SERIAL DOUBLE);"), QString());
         },
         "no such table: OBJECTS"},
        {"empty file",
         [](const QString& path) {
             // SQLite treats a zero-length file as an empty database, so the failure is the
             // missing CTRL table, not a format error.
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         "no such table: CTRL"},
        {"directory", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }, "unable to open database file"},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempHome home;
        const QString path = home.dir() + QStringLiteral("/card.mdb");
        // make may leave nothing at the path, a file, or a directory; existed records which, for
        // the final check.
        c.make(path);
        const bool existed = QFile::exists(path);

        auto db = carddb::CardDatabase::Open(path);
        ASSERT_FALSE(db.ok());
        EXPECT_EQ(db.error(), QString::fromLatin1(c.message));
        // In the missing-file case an open that allowed creation would leave a new database
        // behind, and this check would fail.
        EXPECT_EQ(QFile::exists(path), existed);   // never creates the file
    }
}

} // namespace
