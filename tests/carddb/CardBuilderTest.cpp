/*
 * Tests that CardBuilder writes card.mdb as an SQLite file that CardDatabase reads back: the
 * header, the objects with z order, font defaults and field numbering, and the card size; the
 * stored column types a raw reader sees; text-kept user info and unique serials in CONTENTS; a
 * rewrite that replaces the design but keeps records; rollback of a failed rewrite; and refusals
 * of input it cannot store, which leave any existing file as it was.
 */
#include "carddb/CardBuilder.h"
#include "carddb/CardDatabase.h"

#include "tests/carddb/RawSqlite.h"
#include "tests/support/TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using carddb::CardBuilder;
using carddb::DatabaseKind;
using carddbtest::RawSqlite;

// Seven objects in this order, date, Name, Dept, label, serial, photo, barcode, which the
// round-trip test checks by index.
CardBuilder StaffCard(DatabaseKind kind)
{
    carddb::HeaderRow header;
    header.badgeName = QStringLiteral("Staff pass");
    header.comments = QStringLiteral("Reprint on loss");
    header.verNum = 3;
    header.doubleSide = true;
    header.dateFormat = QStringLiteral("sdd/MM/yyyy");
    header.title = QStringLiteral("Staff");
    header.cardPassword = QStringLiteral("4711");

    CardBuilder card(kind);
    card.header(header).cardSize(85.6, 54);
    card.date(5, 40, 30, 5);
    card.userField(QStringLiteral("Name"), 5, 10, 50, 6).bold = true;
    card.userField(QStringLiteral("Dept"), 5, 18, 50, 6);
    card.label(QStringLiteral("Visitor"), 5, 2, 40, 6);
    card.serial(8, 60, 45, 20, 5);
    card.photo(QLatin1Char('A'), QStringLiteral("Photo"), 60, 5, 20, 25);
    card.barcode(3, -1, 5, 47, 40, 6);
    return card;
}

TEST(CardBuilder, RoundTripThroughCardDatabase)
{
    testsupport::TempHome home;
    const QString path = home.dir() + QStringLiteral("/Cards/Staff/card.mdb");   // directory made by write
    ASSERT_TRUE(StaffCard(DatabaseKind::Access97).write(path).ok());

    auto db = carddb::CardDatabase::Open(path);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    auto header = db.value().readHeader();
    ASSERT_TRUE(header.ok() && header.value().has_value());
    const carddb::HeaderRow& h = *header.value();
    EXPECT_EQ(h.badgeName, "Staff pass");
    EXPECT_EQ(h.comments, "Reprint on loss");
    EXPECT_EQ(h.verNum, 3);
    EXPECT_TRUE(h.doubleSide);
    EXPECT_EQ(h.dateFormat, "sdd/MM/yyyy");
    // userId and dbFormat were never set in the header above; the builder fills them in.
    EXPECT_EQ(h.userId, "QVX Systems");
    EXPECT_EQ(h.dbFormat, "Access97");
    EXPECT_EQ(h.cardPassword, "4711");

    auto objects = db.value().readObjects();
    ASSERT_TRUE(objects.ok()) << objects.error().toStdString();
    const auto& rows = objects.value();
    ASSERT_EQ(rows.size(), 7u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // zOrder numbers the objects 1 to 7 in the order they were added.
        EXPECT_EQ(rows[i].zOrder, double(i + 1));
        EXPECT_TRUE(rows[i].visible);
        EXPECT_TRUE(rows[i].frontSide);
        EXPECT_EQ(rows[i].fontName, "Arial");
        EXPECT_EQ(rows[i].fontSize, 10);
    }
    // The date is user-field type 8 with field index 1, so Name and Dept take indices 2 and 3.
    EXPECT_EQ(rows[0].fieldType, 8);
    EXPECT_EQ(rows[0].fieldIndex, 1);
    EXPECT_EQ(rows[0].content, "Date");
    EXPECT_EQ(rows[0].name, "userInfo");
    EXPECT_EQ(rows[0].desc, "date");
    EXPECT_EQ(rows[1].fieldIndex, 2);
    EXPECT_EQ(rows[1].content, "Name");
    EXPECT_TRUE(rows[1].bold);
    EXPECT_EQ(rows[2].fieldIndex, 3);
    EXPECT_EQ(rows[2].desc, "userinfo");
    EXPECT_EQ(rows[3].content, "Visitor");
    // serial(8, …) stores its first argument 8 as the content text.
    EXPECT_EQ(rows[4].content, "8");
    EXPECT_EQ(rows[4].justify, 2);
    EXPECT_EQ(rows[5].photoLink, "A");
    // barcode(3, -1, …): bar type 3 and bar index -1, linked to the serial.
    EXPECT_EQ(rows[6].barIndex, -1);
    EXPECT_EQ(rows[6].linkType, "serial");
    EXPECT_EQ(rows[6].barType, 3);

    auto size = db.value().readCardSize();
    ASSERT_TRUE(size.ok() && size.value().has_value());
    EXPECT_EQ(size.value()->width, 85.6);

    // On disk, as another reader sees it.
    RawSqlite raw(path);
    // Booleans are stored as integer -1 for true and 0 for false.
    EXPECT_EQ(raw.scalar("SELECT VISIBLE || ',' || BOLD || ',' || typeof(BOLD) FROM OBJECTS WHERE ZORDER = 2"),
              "-1,-1,integer");
    EXPECT_EQ(raw.scalar("SELECT ITALIC FROM OBJECTS WHERE ZORDER = 2"), "0");
    // Doubleside is a floating column, so true reads back as -1.0.
    EXPECT_EQ(raw.scalar("SELECT Doubleside FROM CTRL"), "-1.0");
    EXPECT_EQ(raw.scalar("SELECT typeof(PHOTOLINK) FROM OBJECTS WHERE ZORDER = 1"), "text");   // blank, not NULL
    // One USERINFO column per user field (date, Name, Dept) between the serial and the
    // modification time.
    EXPECT_EQ(raw.scalar("SELECT group_concat(name || ' ' || type, ', ') FROM pragma_table_info('CONTENTS')"),
              "QVX_SERIAL DOUBLE, USERINFO1 LONGTEXT, USERINFO2 LONGTEXT, USERINFO3 LONGTEXT, "
              "QVX_MODTM TEXT(100), QVX_FLAGS DOUBLE");
}

// USERINFO values keep their text form, and SORTED keeps serials unique.
TEST(CardBuilder, ContentsKeepsTextAndRefusesDuplicateSerials)
{
    // Both Access kinds must give CONTENTS the same behaviour.
    for (DatabaseKind kind : {DatabaseKind::Access97, DatabaseKind::Access20}) {
        SCOPED_TRACE(carddb::KindInfo(kind).name.toStdString());
        testsupport::TempHome home;
        const QString path = home.dir() + QStringLiteral("/card.mdb");
        ASSERT_TRUE(StaffCard(kind).write(path).ok());

        RawSqlite raw(path);
        // exec returns an empty string on success and SQLite's error text otherwise.
        ASSERT_EQ(raw.exec("INSERT INTO CONTENTS (QVX_SERIAL, USERINFO2, QVX_MODTM) "
                           "VALUES (1, '00123', '20240101120000')"),
                  QString());
        // The leading zeros stay because LONGTEXT and TEXT(100) columns have text affinity in
        // SQLite.
        EXPECT_EQ(raw.scalar("SELECT typeof(USERINFO2) || ' ' || USERINFO2 FROM CONTENTS"), "text 00123");
        EXPECT_EQ(raw.scalar("SELECT typeof(QVX_MODTM) FROM CONTENTS"), "text");
        // A second row with serial 1 is refused by the unique index.
        EXPECT_EQ(raw.exec("INSERT INTO CONTENTS (QVX_SERIAL) VALUES (1)"),
                  "UNIQUE constraint failed: CONTENTS.QVX_SERIAL");
        EXPECT_EQ(raw.scalar("SELECT count(*) FROM CONTENTS"), "1");
    }
}

TEST(CardBuilder, RewriteReplacesDesignAndKeepsRecords)
{
    testsupport::TempHome home;
    const QString path = home.dir() + QStringLiteral("/card.mdb");
    {
        // A date and one user field, so CONTENTS has only USERINFO1 and USERINFO2 at first.
        CardBuilder first;
        first.date(0, 0, 10, 5);
        first.userField(QStringLiteral("Name"), 0, 10, 10, 5);
        ASSERT_TRUE(first.write(path).ok());
        RawSqlite raw(path);
        ASSERT_EQ(raw.exec("INSERT INTO CONTENTS (QVX_SERIAL, USERINFO2) VALUES (5, 'Ann')"), QString());
    }

    CardBuilder second = StaffCard(DatabaseKind::Access97);   // one more user field
    auto written = second.write(path);
    ASSERT_TRUE(written.ok()) << written.error().toStdString();

    auto db = carddb::CardDatabase::Open(path);
    ASSERT_TRUE(db.ok());
    auto objects = db.value().readObjects();
    ASSERT_TRUE(objects.ok());
    EXPECT_EQ(objects.value().size(), 7u);

    RawSqlite raw(path);
    // The header table holds one row after the rewrite, not one per write.
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM CTRL"), "1");
    EXPECT_EQ(raw.scalar("SELECT USERINFO2 FROM CONTENTS WHERE QVX_SERIAL = 5"), "Ann");
    // The new field's column was added to the existing records table.
    EXPECT_EQ(raw.exec("UPDATE CONTENTS SET USERINFO3 = 'Sales' WHERE QVX_SERIAL = 5"), QString());
}

TEST(CardBuilder, FailedRewriteLeavesTheCardAsItWas)
{
    testsupport::TempHome home;
    const QString path = home.dir() + QStringLiteral("/card.mdb");
    ASSERT_TRUE(StaffCard(DatabaseKind::Access97).write(path).ok());
    {
        // OBJECTS as a view cannot be dropped as a table: the write fails
        // after CTRL has already been replaced inside the transaction.
        RawSqlite raw(path);
        ASSERT_EQ(raw.exec("DROP TABLE OBJECTS; CREATE VIEW OBJECTS AS SELECT 1 AS ZORDER;"), QString());
    }
    carddb::HeaderRow other;
    other.badgeName = QStringLiteral("Other");
    CardBuilder card;
    card.header(other);
    // The failed write is rolled back, so CTRL keeps the first badge name.
    EXPECT_FALSE(card.write(path).ok());

    RawSqlite raw(path);
    EXPECT_EQ(raw.scalar("SELECT BADGENAME FROM CTRL"), "Staff pass");
}

TEST(CardBuilder, RefusesWhatItCannotStore)
{
    struct Case {
        const char* what;
        CardBuilder card;
        QByteArray existing;   // file content before the write; empty = no file
        QString message;
    };
    // Paradox is refused before any file is made.
    CardBuilder paradox(DatabaseKind::Paradox);
    CardBuilder longLabel;
    longLabel.date(0, 0, 1, 1);
    // 255 characters for a 254-character column; object 2, because the date is object 1.
    longLabel.label(QString(255, QLatin1Char('x')), 0, 0, 1, 1);
    CardBuilder longBadge;
    carddb::HeaderRow header;
    // One character over the 35-character column.
    header.badgeName = QString(36, QLatin1Char('b'));
    longBadge.header(header);
    CardBuilder longLink;
    // photoLink replaced after photo() has set it, with two letters.
    longLink.photo(QLatin1Char('A'), QString(), 0, 0, 1, 1).photoLink = QStringLiteral("AB");

    std::vector<Case> cases = {
        {"file kind", paradox, {},
         QStringLiteral("Cannot write a Paradox card database: only the Access kinds are kept in card.mdb.")},
        {"label text over 254", longLabel, {},
         QStringLiteral("OBJECTS.CONTENT of object 2 is 255 characters long; the column holds at most 254.")},
        {"badge name over 35", longBadge, {},
         QStringLiteral("CTRL.BADGENAME is 36 characters long; the column holds at most 35.")},
        {"photo letter over 1", longLink, {},
         QStringLiteral("OBJECTS.PHOTOLINK of object 1 is 2 characters long; the column holds at most 1.")},
        {"not a database", CardBuilder(), "[cards]\r\nNumCards=0\r\n", QStringLiteral("file is not a database")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempHome home;
        const QString path = home.dir() + QStringLiteral("/card.mdb");
        // An empty existing content means no file is written first, and then none may exist after
        // the failure.
        if (!c.existing.isEmpty())
            home.write(QStringLiteral("card.mdb"), c.existing);

        // Whether the file is absent or holds text that is no database, the write fails with the
        // listed message and the disk stays as it was.
        auto written = c.card.write(path);
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error(), c.message);
        if (c.existing.isEmpty())
            EXPECT_FALSE(QFile::exists(path));
        else
            EXPECT_EQ(home.read(QStringLiteral("card.mdb")), c.existing);
    }
}

} // namespace
