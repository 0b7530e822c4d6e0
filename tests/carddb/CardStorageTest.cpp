/*
 * Runs one parameterised suite over every DatabaseKind in the instantiation, and drives each
 * storage family only through the CardStorage returned by OpenCardStorage. Tests create CONTENTS
 * from People and write StoredRow values keyed by column name in any case. They often close and
 * reopen with create off to prove the data reached disk. readRows hands out row ids that updateRow
 * and removeRow take. Appends, batches, updates and unique indexes are checked to change nothing
 * when refused. Paradox alone has different expectations: a shorter memo, and a memo column
 * reported as Text.
 */
#include "carddb/CardStorage.h"

#include "tests/support/TempHome.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using carddb::CardStorage;
using carddb::ColumnType;
using carddb::DatabaseKind;
using carddb::StoredRow;

// The same behaviour is asked of every family behind the interface.
class CardStorageTest : public ::testing::TestWithParam<DatabaseKind> {
protected:
    // Opens the current kind at location(). On failure the EXPECT records the error and nullptr is
    // returned, so callers ASSERT_TRUE on the pointer before using it. Reopens pass create false,
    // so a missing database fails rather than being made afresh.
    std::unique_ptr<CardStorage> open(bool create = true)
    {
        carddb::StorageOptions options;
        options.create = create;
        auto storage = carddb::OpenCardStorage(GetParam(), location(), options);
        EXPECT_TRUE(storage.ok()) << storage.error().toStdString();
        return storage.ok() ? std::move(storage).value() : nullptr;
    }
    QString location() const
    {
        // The location is derived from the same directory on every call, so a reopen reaches what
        // the first open wrote.
        return carddb::StorageLocation(GetParam(), QDir(home.dir()).filePath(QStringLiteral("Cards/Staff")));
    }

    // Serial first, as the designer lays out CONTENTS.
    static carddb::TableDef People()
    {
        // Double, Boolean and Memo columns take size 0. NAME's 100 and NOTE's 254 are the limits
        // that the round-trip and refusal tests push against.
        return {QStringLiteral("CONTENTS"), {
            {QStringLiteral("QVX_SERIAL"), ColumnType::Double, 0},
            {QStringLiteral("NAME"), ColumnType::Text, 100},
            {QStringLiteral("NOTE"), ColumnType::Text, 254},
            {QStringLiteral("ACTIVE"), ColumnType::Boolean, 0},
            {QStringLiteral("LINKS"), ColumnType::Memo, 0},
        }};
    }

    static StoredRow Person(double serial, const QString& name)
    {
        StoredRow row;
        // set returns the row, so calls chain. Person leaves NOTE, ACTIVE and LINKS unset.
        row.set(QStringLiteral("QVX_SERIAL"), serial).set(QStringLiteral("NAME"), name);
        return row;
    }

    testsupport::TempHome home;
};

TEST_P(CardStorageTest, ValuesSurviveCloseAndReopenAndAreReadByNameInAnyCase)
{
    // 254 fills NOTE to exactly its declared size, the longest text it must accept.
    const QString longNote(254, QLatin1Char('x'));
    // Several memo blocks; Paradox keeps memos in text fields of 255.
    const bool paradox = GetParam() == DatabaseKind::Paradox;
    // Each repeat is 13 characters, so Paradox gets 18 × 13 = 234 characters, under its 255, and
    // the other kinds get 60 × 13 = 780.
    const QString longMemo = QStringLiteral("\"255\",\"Grün\",").repeated(paradox ? 18 : 60);
    {
        auto db = open();
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->createTable(People()).ok());
        StoredRow full = Person(12, QStringLiteral("Zoë Straße €5"));
        // Mixed-case keys here, and the lowercase table name below, check that writes match
        // columns and tables in any case.
        full.set(QStringLiteral("note"), longNote).set(QStringLiteral("Active"), true)
            .set(QStringLiteral("LINKS"), longMemo);
        ASSERT_TRUE(db->appendRow(QStringLiteral("contents"), full).ok());
        // A row with no values must still append; it becomes the blank row read back at index 1.
        ASSERT_TRUE(db->appendRow(QStringLiteral("CONTENTS"), StoredRow()).ok());   // all blank
        StoredRow negative = Person(-2.5, QString());
        // ACTIVE given as the text -1 must come back as Boolean true.
        negative.set(QStringLiteral("ACTIVE"), QStringLiteral("-1"));
        ASSERT_TRUE(db->appendRow(QStringLiteral("CONTENTS"), negative).ok());
        ASSERT_TRUE(db->close().ok());
    }
    auto db = open(false);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->hasTable(QStringLiteral("Contents")));
    auto rows = db->readRows(QStringLiteral("Contents"));
    ASSERT_TRUE(rows.ok()) << rows.error().toStdString();
    ASSERT_EQ(rows->size(), 3u);
    const StoredRow& r = rows.value()[0];
    EXPECT_EQ(r.number(QStringLiteral("qvx_serial")), 12);
    EXPECT_EQ(r.text(QStringLiteral("Name")), QStringLiteral("Zoë Straße €5"));
    EXPECT_EQ(r.text(QStringLiteral("NOTE")), longNote);
    EXPECT_TRUE(r.boolean(QStringLiteral("active")));
    EXPECT_EQ(r.text(QStringLiteral("LINKS")), longMemo);
    // The values come back with their column types, Bool and Double, not as text, whichever kind
    // stores them.
    EXPECT_EQ(r.value(QStringLiteral("ACTIVE")).typeId(), QMetaType::Bool);
    EXPECT_EQ(r.value(QStringLiteral("QVX_SERIAL")).typeId(), QMetaType::Double);

    const StoredRow& blank = rows.value()[1];
    // An unset text column reads as a variant holding a null QString, while unset numbers and
    // Booleans read as 0 and false.
    EXPECT_EQ(blank.value(QStringLiteral("NAME")), QVariant(QString()));
    EXPECT_EQ(blank.number(QStringLiteral("QVX_SERIAL")), 0);
    EXPECT_FALSE(blank.boolean(QStringLiteral("ACTIVE")));
    EXPECT_EQ(blank.text(QStringLiteral("LINKS")), QString());

    EXPECT_EQ(rows.value()[2].number(QStringLiteral("QVX_SERIAL")), -2.5);
    EXPECT_TRUE(rows.value()[2].boolean(QStringLiteral("ACTIVE")));

    auto def = db->tableDef(QStringLiteral("contents"));
    ASSERT_TRUE(def.ok()) << def.error().toStdString();
    ASSERT_EQ(def->columns.size(), 5u);
    EXPECT_EQ(def->columns[1].type, ColumnType::Text);
    EXPECT_EQ(def->columns[1].size, 100);
    EXPECT_EQ(def->columns[3].type, ColumnType::Boolean);
    // The column definitions read back match People except that Paradox reports the memo column as
    // Text.
    EXPECT_EQ(def->columns[4].type, paradox ? ColumnType::Text : ColumnType::Memo);
}

TEST_P(CardStorageTest, UpdateKeepsOtherColumnsAndRemovedRowsAreGone)
{
    auto db = open();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->createTable(People()).ok());
    std::vector<StoredRow> rows;
    // This makes four rows with serials 1 to 4, names P1 to P4 and memos memo 1 to memo 4.
    for (int i = 1; i <= 4; ++i)
        rows.push_back(Person(i, QStringLiteral("P%1").arg(i)).set(QStringLiteral("LINKS"), QStringLiteral("memo %1").arg(i)));
    ASSERT_TRUE(db->appendRows(QStringLiteral("CONTENTS"), rows).ok());

    auto read = db->readRows(QStringLiteral("CONTENTS"));
    ASSERT_TRUE(read.ok());
    // The change carries only the id and two columns, so updateRow must leave every column it does
    // not name, such as QVX_SERIAL, as it was.
    StoredRow change;
    change.id = read.value()[1].id;
    // The new memo is longer than memo 2, so the stored memo has to grow.
    change.set(QStringLiteral("name"), QStringLiteral("Renamed")).set(QStringLiteral("links"), QStringLiteral("a longer memo text"));
    ASSERT_TRUE(db->updateRow(QStringLiteral("CONTENTS"), change).ok());
    // Removes the row with serial 3, using the id read before the update.
    ASSERT_TRUE(db->removeRow(QStringLiteral("CONTENTS"), read.value()[2].id).ok());
    // An id that no row has is an error, not a silent no-op.
    EXPECT_FALSE(db->removeRow(QStringLiteral("CONTENTS"), 999).ok());
    ASSERT_TRUE(db->close().ok());

    // Reassigning db destroys the first storage object after its close.
    db = open(false);
    ASSERT_TRUE(db);
    read = db->readRows(QStringLiteral("CONTENTS"));
    ASSERT_TRUE(read.ok());
    // After the reopen, three rows remain in append order with serial 3 gone.
    ASSERT_EQ(read->size(), 3u);
    EXPECT_EQ(read.value()[0].text(QStringLiteral("NAME")), QStringLiteral("P1"));
    EXPECT_EQ(read.value()[1].text(QStringLiteral("NAME")), QStringLiteral("Renamed"));
    EXPECT_EQ(read.value()[1].number(QStringLiteral("QVX_SERIAL")), 2);   // untouched
    EXPECT_EQ(read.value()[1].text(QStringLiteral("LINKS")), QStringLiteral("a longer memo text"));
    EXPECT_EQ(read.value()[2].text(QStringLiteral("NAME")), QStringLiteral("P4"));
    EXPECT_EQ(read.value()[2].text(QStringLiteral("LINKS")), QStringLiteral("memo 4"));
}

// One batch whose rows name different columns, in other orders and cases:
// every value lands in its own column; the count leaves removed rows out.
TEST_P(CardStorageTest, ABatchOfRowsNamingDifferentColumns)
{
    auto db = open();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->createTable(People()).ok());
    StoredRow reordered;
    // This row names NOTE before QVX_SERIAL, both in lowercase, and has no NAME, so its values
    // must still land in their own columns.
    reordered.set(QStringLiteral("note"), QStringLiteral("n3")).set(QStringLiteral("qvx_serial"), 3);
    const std::vector<StoredRow> rows{Person(1, QStringLiteral("A")), Person(2, QStringLiteral("B")), reordered,
                                      Person(4, QStringLiteral("D")).set(QStringLiteral("ACTIVE"), true), StoredRow()};
    ASSERT_TRUE(db->appendRows(QStringLiteral("CONTENTS"), rows).ok());
    auto read = db->readRows(QStringLiteral("CONTENTS"));
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read->size(), 5u);
    EXPECT_EQ(read.value()[1].text(QStringLiteral("NAME")), QStringLiteral("B"));
    EXPECT_EQ(read.value()[2].number(QStringLiteral("QVX_SERIAL")), 3);
    EXPECT_EQ(read.value()[2].text(QStringLiteral("NOTE")), QStringLiteral("n3"));
    EXPECT_EQ(read.value()[2].text(QStringLiteral("NAME")), QString());
    EXPECT_TRUE(read.value()[3].boolean(QStringLiteral("ACTIVE")));
    EXPECT_EQ(read.value()[3].text(QStringLiteral("NAME")), QStringLiteral("D"));
    // The empty last row reads serial 0.
    EXPECT_EQ(read.value()[4].number(QStringLiteral("QVX_SERIAL")), 0);
    ASSERT_TRUE(db->removeRow(QStringLiteral("CONTENTS"), read.value()[0].id).ok());
    auto count = db->countRows(QStringLiteral("CONTENTS"));
    ASSERT_TRUE(count.ok()) << count.error().toStdString();
    // Five rows were appended and one removed, which gives 4.
    EXPECT_EQ(count.value(), 4);
    // Counting a table that does not exist fails rather than returning zero.
    EXPECT_FALSE(db->countRows(QStringLiteral("MISSING")).ok());
}

TEST_P(CardStorageTest, UniqueIndexRefusesDuplicatesAlsoAfterReopen)
{
    // The refusals below show that this index rejects a repeated QVX_SERIAL.
    const carddb::IndexDef sorted = carddb::ContentsSortedIndex(GetParam());
    {
        auto db = open();
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->createTable(People()).ok());
        ASSERT_TRUE(db->appendRow(QStringLiteral("CONTENTS"), Person(1, QStringLiteral("a"))).ok());
        ASSERT_TRUE(db->appendRow(QStringLiteral("CONTENTS"), Person(2, QStringLiteral("b"))).ok());
        // The index is built after two rows with distinct serials, so building it must succeed.
        ASSERT_TRUE(db->createIndex(QStringLiteral("CONTENTS"), sorted).ok());
        EXPECT_FALSE(db->appendRow(QStringLiteral("CONTENTS"), Person(2, QStringLiteral("dup"))).ok());
        ASSERT_TRUE(db->close().ok());
    }
    auto db = open(false);
    ASSERT_TRUE(db);
    // The unique key is still enforced after close and reopen.
    EXPECT_FALSE(db->appendRow(QStringLiteral("CONTENTS"), Person(1, QStringLiteral("dup"))).ok());
    // A batch with a duplicate inside it writes nothing.
    EXPECT_FALSE(db->appendRows(QStringLiteral("CONTENTS"), {Person(5, QStringLiteral("x")), Person(5, QStringLiteral("y"))}).ok());
    auto read = db->readRows(QStringLiteral("CONTENTS"));
    ASSERT_TRUE(read.ok());
    // There are still two rows: neither the refused single append nor the batch with serial 5 left
    // anything behind.
    EXPECT_EQ(read->size(), 2u);
    ASSERT_TRUE(db->appendRow(QStringLiteral("CONTENTS"), Person(3, QStringLiteral("c"))).ok());
    // Rebuilding after serial 3 is added must keep the index unique, so a second 3 is refused.
    ASSERT_TRUE(db->rebuildIndex(QStringLiteral("CONTENTS"), sorted).ok());
    EXPECT_FALSE(db->appendRow(QStringLiteral("CONTENTS"), Person(3, QStringLiteral("dup"))).ok());
}

TEST_P(CardStorageTest, RefusedRowsLeaveTheTableAsItWas)
{
    auto db = open();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->createTable(People()).ok());
    // Creating a table that already exists fails.
    EXPECT_FALSE(db->createTable(People()).ok());
    ASSERT_TRUE(db->appendRow(QStringLiteral("CONTENTS"), Person(1, QStringLiteral("kept"))).ok());

    const struct {
        const char* what;
        StoredRow row;
    } refused[] = {
        {"text longer than its column", Person(2, QString(101, QLatin1Char('n')))},
        {"column the table lacks", Person(3, QStringLiteral("x")).set(QStringLiteral("SHOE"), 4)},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(db->appendRow(QStringLiteral("CONTENTS"), c.row).ok()) << c.what;
        // The valid row that opens the batch must not be written either, as the final count of one
        // shows.
        EXPECT_FALSE(db->appendRows(QStringLiteral("CONTENTS"), {Person(9, QStringLiteral("ok")), c.row}).ok()) << c.what;
        StoredRow update = c.row;
        // The update targets the kept row, so an update that got through would overwrite kept.
        update.id = db->readRows(QStringLiteral("CONTENTS")).value()[0].id;
        EXPECT_FALSE(db->updateRow(QStringLiteral("CONTENTS"), update).ok()) << c.what;
    }
    EXPECT_FALSE(db->readRows(QStringLiteral("MISSING")).ok());
    auto read = db->readRows(QStringLiteral("CONTENTS"));
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ(read.value()[0].text(QStringLiteral("NAME")), QStringLiteral("kept"));

    // The table name is given in lowercase, so dropping matches names in any case too.
    ASSERT_TRUE(db->dropTable(QStringLiteral("contents")).ok());
    EXPECT_FALSE(db->hasTable(QStringLiteral("CONTENTS")));
    EXPECT_TRUE(db->dropTable(QStringLiteral("contents")).ok());   // absent: nothing to do
    // Creating the table again succeeds, so the drop removed its definition as well as its rows.
    EXPECT_TRUE(db->createTable(People()).ok());
}

// With default options, opening a location where nothing was written fails, so creation happens
// only when it is asked for.
TEST_P(CardStorageTest, OpeningAMissingDatabaseWithoutCreateFails)
{
    carddb::StorageOptions options;
    auto db = carddb::OpenCardStorage(GetParam(), location(), options);
    EXPECT_FALSE(db.ok());
}

std::string KindName(const ::testing::TestParamInfo<DatabaseKind>& info)
{
    // gtest accepts only letters, digits and underscores in parameter names, so any dots in the
    // kind's name are removed.
    QString name = carddb::KindInfo(info.param).name;
    return name.remove(QLatin1Char('.')).toStdString();
}

// Every test above runs once for each kind listed here, named by KindName.
INSTANTIATE_TEST_SUITE_P(Kinds, CardStorageTest,
                         ::testing::Values(DatabaseKind::Access11, DatabaseKind::Access97, DatabaseKind::Dbase,
                                           DatabaseKind::DbaseIV, DatabaseKind::DbaseV, DatabaseKind::Foxpro2,
                                           DatabaseKind::Foxpro25, DatabaseKind::Foxpro26, DatabaseKind::Paradox),
                         KindName);

} // namespace
