/*
 * Writes an Access95 card in the earlier format by hand and registers it in the card info profile.
 * The test then checks that loading it maps the old columns and values onto the current model. It
 * also checks that saving it again as dBASE IV carries its record into the current CONTENTS layout
 * and removes card.mdb and the lock file. A last test checks that AskToSaveChanges asks, and
 * returns true on a Yes answer, only for a modified design.
 */
#include "tests/designer/persistence/DesignFixture.h"

#include "carddb/CardFormat.h"
#include "platform/core/ProfileFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

using namespace editor;
using carddb::ColumnType;
using carddb::DatabaseKind;
using carddb::StoredRow;

namespace {

// A card of the earlier format: no password, "barcodecpi" for the barcode
// text size, "cardnum" for the serial and no time stamp or flags.
void WriteEarlierCard(const QString& dir)
{
    // create makes a new card.mdb in dir.
    auto opened = carddb::OpenCardStorage(DatabaseKind::Access95, QDir(dir).filePath("card.mdb"), {.create = true});
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    auto& db = *opened.value();
    carddb::TableDef objects = carddb::ObjectsTable();
    // Adds the old barcodecpi column to the current OBJECTS definition, so the barcode's text size
    // is stored the earlier way.
    objects.columns.push_back({QStringLiteral("barcodecpi"), ColumnType::Double, 0});
    // The old CONTENTS has cardnum where the current one has QVX_SERIAL, and it lacks QVX_MODTM
    // and QVX_FLAGS.
    const carddb::TableDef contents{QStringLiteral("CONTENTS"), {
        {QStringLiteral("cardnum"), ColumnType::Double, 0},
        {QStringLiteral("USERINFO1"), ColumnType::Text, 100},
        {QStringLiteral("USERINFO2"), ColumnType::Text, 100},
    }};
    for (const carddb::TableDef* t : {&carddb::CtrlTable(), static_cast<const carddb::TableDef*>(&objects), &carddb::CardSizeTable(), &contents})
        ASSERT_TRUE(db.createTable(*t).ok());
    StoredRow ctrl;
    // EarlierFormatId marks the card as the earlier format, and this DATEFORMAT is expected to
    // load as DateStyle::Medium.
    ctrl.set("ID", carddb::EarlierFormatId()).set("DATEFORMAT", "mdd/mm/yy");
    StoredRow size;
    // A width of 101 gives the scaleX of 609.0 / 101 checked after loading.
    size.set("CARDWIDTH", 101).set("CARDHEIGHT", 54);
    StoredRow date, name, barcode;
    date.set("NAME", "userInfo").set("DESC", "date").set("FIELDTYPE", 8).set("FIELDINDEX", 1).set("CONTENT", "Date")
        .set("CO_X", 50).set("CO_Y", 50).set("CO_W", 100).set("CO_H", 50).set("FRONTSIDE", true);
    name.set("NAME", "userInfo").set("DESC", "userinfo").set("FIELDTYPE", 4).set("FIELDINDEX", 2).set("CONTENT", "Name")
        .set("VISIBLE", true).set("FRONTSIDE", true).set("ADJUST", 0);
    // The barcode links to the user field by its CONTENT "Name", which has FIELDINDEX 2, so it
    // loads with linkIndex 2. Its text size is expected to come from barcodecpi (18), not from
    // FONTSIZE.
    barcode.set("NAME", "barcode").set("DESC", "barcode").set("FIELDTYPE", 32).set("FIELDINDEX", 1)
        .set("BARLINK", "Name").set("LINKTYPE", "user").set("barcodecpi", 18).set("FONTSIZE", 99).set("FLAG", 2);
    ASSERT_TRUE(db.appendRows("CTRL", {ctrl}).ok());
    ASSERT_TRUE(db.appendRows("CARDSIZE", {size}).ok());
    ASSERT_TRUE(db.appendRows("OBJECTS", {date, name, barcode}).ok());
    StoredRow record;
    // After the card is saved again, cardnum 7 is expected to reappear as QVX_SERIAL 7.
    record.set("cardnum", 7).set("USERINFO1", "03,04,1999").set("USERINFO2", "Ann");
    ASSERT_TRUE(db.appendRows("CONTENTS", {record}).ok());
}

} // namespace

TEST_F(DesignFixture, CardsOfTheEarlierFormatLoadAndKeepTheirRecords)
{
    const QString dir = tmp.dir() + QStringLiteral("/cards/Old");
    QDir().mkpath(dir);
    WriteEarlierCard(dir);
    // Registers the card: a count of one, its name as card1, and a relative DBQ path with a driver
    // for its section.
    ASSERT_TRUE(platform::ProfileFile(tmp.home().cardInfoIni()).edit([](platform::ProfileEdit& e) {
        e.writeString("cards", "NumCards", "1");
        e.writeString("cards", "card1", "Old");
        e.writeString("Old.info", "DBQ", ".\\cards\\Old\\card.mdb");
        e.writeString("Old.info", "Driver", "Access95");
    }).ok());

    DesignModel loaded = load(QStringLiteral("Old"));   // no password asked
    EXPECT_DOUBLE_EQ(loaded.header.scaleX, 609.0 / 101);
    EXPECT_EQ(loaded.header.dateFormat, DateStyle::Medium);
    EXPECT_TRUE(loaded.header.keepRecords);
    // The name row's ADJUST of 0 is expected to load as autoResize.
    EXPECT_TRUE(loaded.object(ObjectKind::User, 2)->as<UserProps>().autoResize);
    const auto& b = loaded.object(ObjectKind::Barcode, 1)->as<BarcodeProps>();
    EXPECT_DOUBLE_EQ(b.textSize, 18);
    EXPECT_EQ(b.linkIndex, 2);

    // Saved again as a dBASE card: the records come along with a time stamp,
    // card.mdb and a stale lock file go.
    QFile lock(dir + QStringLiteral("/card.ldb"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    // Changing the kind makes the overwrite save rewrite the card in another database format.
    loaded.header.kind = QStringLiteral("DbaseIV");
    // This fixed-width digit stamp sorts the same as text and as time, which lets the EXPECT_GE on
    // QVX_MODTM compare the two strings.
    const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    const auto saved = save(loaded, true);
    EXPECT_EQ(saved.recordsCarried, 1);
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/card.mdb")));
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/card.ldb")));
    auto db = open(saved, DatabaseKind::DbaseIV);
    const auto records = rows(*db, QStringLiteral("CONTENTS"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].number("QVX_SERIAL"), 7);
    EXPECT_EQ(records[0].text("USERINFO2"), QStringLiteral("Ann"));
    EXPECT_GE(records[0].text("QVX_MODTM"), before);
    EXPECT_EQ(records[0].number("QVX_FLAGS"), 0);
    // The CTRL ID is rewritten to a current-format ID.
    EXPECT_TRUE(carddb::IsCurrentFormatId(rows(*db, QStringLiteral("CTRL")).front().text("ID")));
    // The profile now records the new kind, so a fresh load sees DbaseIV.
    EXPECT_EQ(load(QStringLiteral("Old")).header.kind, QStringLiteral("DbaseIV"));
}

TEST(UnsavedChanges, AskedOnlyForAModifiedDesign)
{
    testsupport::RecordingReporter reporter;
    reporter.answer = platform::Message::Answer::Yes;
    // With no changes, it returns false and shows nothing, even though the reporter would answer
    // Yes.
    EXPECT_FALSE(persistence::AskToSaveChanges(false, reporter));
    EXPECT_TRUE(reporter.messages.empty());
    EXPECT_TRUE(persistence::AskToSaveChanges(true, reporter));
    EXPECT_EQ(reporter.messages.at(0).caption, QStringLiteral("Unsaved Changes"));
}
