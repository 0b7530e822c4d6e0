/*
 * Checks how entry slots map to the USERINFO columns of the CONTENTS table. StoredColumns reads a
 * record straight through SQLite, apart from RecordStore, so tests compare what SaveRecord wrote
 * with what another reader sees. The tests cover field numbers with gaps, a table missing a user
 * column, and a table missing a record column.
 */
#include "CardFixture.h"

#include "cardstore/RecordStore.h"
#include "platform/sqlite/SqliteDatabase.h"

using namespace cardstore;

namespace {

// The USERINFO columns of record serial, as another reader of the file sees
// them.
QStringList StoredColumns(const QString& file, long long serial, int columns)
{
    // Failures are returned as a one-element list holding the error text, so a comparison fails
    // and shows it.
    auto db = platform::SqliteDatabase::Open(file, {});
    if (!db.ok())
        return {db.error()};
    QString names;
    for (int i = 1; i <= columns; ++i)
        names += QStringLiteral("%1USERINFO%2").arg(i > 1 ? QStringLiteral(", ") : QString()).arg(i);
    auto stmt = db.value().prepare(QStringLiteral("SELECT %1 FROM CONTENTS WHERE QVX_SERIAL = ?").arg(names));
    if (!stmt.ok())
        return {stmt.error()};
    // The serial is bound as a double, to match the QVX_SERIAL DOUBLE column used in these tables.
    stmt.value().bind(1, static_cast<double>(serial));
    auto step = stmt.value().step();
    // A missing row gives "<no row>" rather than an empty list.
    if (!step.ok() || !step.value())
        return {QStringLiteral("<no row>")};
    QStringList values;
    for (int i = 0; i < columns; ++i)
        values << stmt.value().value(i).toString();
    return values;
}

} // namespace

// Field numbers 2, 4 and 7: each entry slot keeps its own column, none is
// lost and none lands on the date.
TEST_F(CardFixture, FieldNumbersWithGapsStoreEachSlotInItsOwnColumn)
{
    // Field numbers 1, 2, 4 and 7 are expected to take slots 0 to 3, stored in USERINFO1 to
    // USERINFO4 with no gap.
    carddb::CardBuilder card;
    card.date(1, 1, 20, 5);
    card.userField(QStringLiteral("Name"), 1, 7, 20, 5);
    card.userField(QStringLiteral("Dept"), 1, 13, 20, 5).fieldIndex = 4;
    card.userField(QStringLiteral("Room"), 1, 19, 20, 5).fieldIndex = 7;
    addCard(QStringLiteral("Gaps"), card);
    CardState s;
    load(s, QStringLiteral("Gaps"));
    ASSERT_EQ(s.userFieldCount, 4);
    (void)ClearCard(s, env());
    s.currentSerial = 5;
    s.fields.values[0] = QStringLiteral("Jan 05 2001");
    s.fields.values[1] = QStringLiteral("Ann");
    s.fields.values[2] = QStringLiteral("Sales");
    s.fields.values[3] = QStringLiteral("12B");
    ASSERT_TRUE(SaveRecord(s, env()).ok()) << reporter.texts().join(u'|').toStdString();

    // The date slot is stored as "01,05,2001" and read back as "Jan 05 2001".
    EXPECT_EQ(StoredColumns(tmp.file(QStringLiteral("Cards/Gaps/card.mdb")), 5, 4),
              (QStringList{QStringLiteral("01,05,2001"), QStringLiteral("Ann"), QStringLiteral("Sales"), QStringLiteral("12B")}));

    (void)ClearCard(s, env());
    s.currentSerial = 5;
    ASSERT_TRUE(LoadRecordBySerial(s, env(), 5).ok());
    EXPECT_EQ(s.fields.values[0], QStringLiteral("Jan 05 2001"));
    EXPECT_EQ(s.fields.values[1], QStringLiteral("Ann"));
    EXPECT_EQ(s.fields.values[2], QStringLiteral("Sales"));
    EXPECT_EQ(s.fields.values[3], QStringLiteral("12B"));
}

// A CONTENTS table without the column of a field opens; the field reads
// blank, and a value typed into it is refused rather than dropped.
TEST_F(CardFixture, AMissingUserInfoColumnReadsBlank)
{
    // The rebuilt CONTENTS has USERINFO1 and USERINFO2 only, and Dept's slot would need USERINFO3.
    // One record, serial 1, makes the next serial 2.
    carddb::CardBuilder card;
    card.userField(QStringLiteral("Name"), 1, 1, 10, 5);
    card.userField(QStringLiteral("Dept"), 1, 7, 10, 5);
    addCard(QStringLiteral("Narrow"), card);
    const QString file = tmp.file(QStringLiteral("Cards/Narrow/card.mdb"));
    {
        auto db = platform::SqliteDatabase::Open(file, {});
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db.value()
                        .exec(QStringLiteral("DROP TABLE CONTENTS; CREATE TABLE CONTENTS (QVX_SERIAL DOUBLE, USERINFO1 TEXT, "
                                             "USERINFO2 TEXT, QVX_MODTM TEXT, QVX_FLAGS DOUBLE); "
                                             "INSERT INTO CONTENTS VALUES (1, '01,05,2001', 'Ann', '', 0)"))
                        .ok());
    }
    CardState s;
    load(s, QStringLiteral("Narrow"));
    EXPECT_TRUE(reporter.messages.empty());
    EXPECT_EQ(s.currentSerial, 2);
    s.currentSerial = 1;
    ASSERT_TRUE(LoadRecordBySerial(s, env(), 1).ok());
    EXPECT_EQ(s.fields.values[1], QStringLiteral("Ann"));
    EXPECT_EQ(s.fields.values[2], QString());

    s.fields.values[1] = QStringLiteral("Bea");
    ASSERT_TRUE(SaveRecord(s, env()).ok()) << reporter.texts().join(u'|').toStdString();
    EXPECT_EQ(StoredColumns(file, 1, 2).value(1), QStringLiteral("Bea"));

    // A non-empty Dept must fail the whole save with a message naming the missing column, leaving
    // the earlier "Bea" in place.
    s.fields.values[2] = QStringLiteral("Sales");
    EXPECT_FALSE(SaveRecord(s, env()).ok());
    EXPECT_EQ(reporter.texts().value(0), QStringLiteral("Dept cannot be saved: the card database has no column USERINFO3 for it."));
    EXPECT_EQ(StoredColumns(file, 1, 2).value(1), QStringLiteral("Bea"));
}

// Without the serial, time or flags columns there are no records to open.
TEST_F(CardFixture, ContentsWithoutItsRecordColumnsCannotBeOpened)
{
    // The table lacks QVX_FLAGS. OpenCard still succeeds, but StartCardSession fails with "Cannot
    // open database." and the card is left not open.
    carddb::CardBuilder card;
    card.userField(QStringLiteral("A"), 1, 1, 10, 5);
    addCard(QStringLiteral("Bare"), card);
    {
        auto db = platform::SqliteDatabase::Open(tmp.file(QStringLiteral("Cards/Bare/card.mdb")), {});
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db.value().exec(QStringLiteral("DROP TABLE CONTENTS; CREATE TABLE CONTENTS (QVX_SERIAL DOUBLE, USERINFO1 TEXT, USERINFO2 TEXT, QVX_MODTM TEXT)")).ok());
    }
    CardState s;
    s.cardName = QStringLiteral("Bare");
    ASSERT_TRUE(OpenCard(s, env()).ok());
    EXPECT_FALSE(StartCardSession(s, env()).ok());
    EXPECT_EQ(reporter.texts(), QStringList{QStringLiteral("Cannot open database.")});
    EXPECT_FALSE(s.open);
}
