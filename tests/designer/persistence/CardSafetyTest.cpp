/*
 * Tests how card designs are saved over existing cards: which records are carried over, the
 * password rules, card-name validation, registry entries, the questions asked before a card is
 * replaced, and recovery from a save cut short. The fixture's save, load and open go through the
 * persistence layer against a temporary program home, and the reporter records each message and
 * supplies the Yes/No answer. In one test a child process saves in a loop while the parent kills
 * it at random times and checks that either the old card or the new one is left whole. Records are
 * stored rows with the QVX_ and USERINFO columns.
 */
#include "tests/designer/persistence/DesignFixture.h"

#include "carddb/CardFormat.h"
#include "carddb/PasswordScramble.h"
#include "persistence/CardDescription.h"
#include "persistence/CardPassword.h"
#include "persistence/StagedSwap.h"
#include "platform/core/ProfileFile.h"
#include "tests/support/ChildProcess.h"

#include <QDir>
#include <QRandomGenerator>
#include <QThread>

using namespace editor;
using carddb::DatabaseKind;
using carddb::StoredRow;

namespace {

// Enough records that a save copying them takes noticeable time, which gives the kill test moments
// to interrupt.
constexpr int kRecords = 300;

// A card "Staff" with the fields Name, Dept and Grade and kRecords records.
DesignModel StaffDesign(const QString& secondField = QStringLiteral("Dept"))
{
    DesignModel m;
    m.header.cardName = QStringLiteral("Staff");
    m.header.kind = QStringLiteral("Access97");
    for (const QString& name : {QStringLiteral("Name"), secondField, QStringLiteral("Grade")})
        designsamples::Add<UserProps>(m, ObjectKind::User, {40, 40}, [&](UserProps& u, DesignObject&) { u.name = name; });
    return m;
}

// Serials run from 1 to kRecords, so record i sits at row i - 1; the flags cycle through 0, 1 and
// 2.
void AddRecords(carddb::CardStorage& db)
{
    std::vector<StoredRow> records;
    for (int i = 1; i <= kRecords; ++i) {
        StoredRow r;
        r.set("QVX_SERIAL", i).set("USERINFO1", "01,02,2003").set("USERINFO2", QStringLiteral("name %1").arg(i))
            .set("USERINFO3", QStringLiteral("dept %1").arg(i)).set("USERINFO4", QStringLiteral("grade %1").arg(i))
            .set("QVX_MODTM", "20260101120000").set("QVX_FLAGS", i % 3);
        records.push_back(r);
    }
    ASSERT_TRUE(db.appendRows(QStringLiteral("CONTENTS"), records).ok());
}

} // namespace

// Saving over a card that has records copies them into the new card column by column, wherever a
// field keeps its name.
TEST_F(DesignFixture, OverwritingCarriesRecordsOverByFieldName)
{
    const auto saved = save(StaffDesign());
    AddRecords(*open(saved, DatabaseKind::Access97));

    DesignModel loaded = load(QStringLiteral("Staff"));
    EXPECT_TRUE(loaded.header.keepRecords);
    DesignObject dept = *loaded.object(ObjectKind::User, 3);
    // Renaming field 3 means its values have nowhere to go, so USERINFO3 comes back empty while
    // the other fields keep their values.
    dept.as<UserProps>().name = QStringLiteral("Team");   // renamed: its column is not carried
    ASSERT_TRUE(loaded.changeObject(dept).ok());
    // The kind changes as well, so the records are copied into a card of a different storage kind.
    loaded.header.kind = QStringLiteral("Access95");
    const auto again = save(loaded, true);
    EXPECT_EQ(again.recordsCarried, kRecords);

    auto db = open(again, DatabaseKind::Access95);
    const auto records = rows(*db, QStringLiteral("CONTENTS"));
    ASSERT_EQ(records.size(), size_t(kRecords));
    // Row 41 holds serial 42, since serials start at 1.
    const StoredRow& r = records[41];
    EXPECT_EQ(r.number("QVX_SERIAL"), 42);
    EXPECT_EQ(r.text("USERINFO1"), QStringLiteral("01,02,2003"));
    EXPECT_EQ(r.text("USERINFO2"), QStringLiteral("name 42"));
    EXPECT_EQ(r.text("USERINFO3"), QString());
    EXPECT_EQ(r.text("USERINFO4"), QStringLiteral("grade 42"));
    EXPECT_EQ(r.text("QVX_MODTM"), QStringLiteral("20260101120000"));
    EXPECT_EQ(r.number("QVX_FLAGS"), 0);
    // The version number in CTRL counts saves: 2 after the second save.
    EXPECT_EQ(rows(*db, QStringLiteral("CTRL")).front().number("VERNUM"), 2);
    // The card's registry entry records the new driver.
    EXPECT_EQ(platform::ProfileFile(tmp.home().cardInfoIni()).readString("Staff.info", "Driver"), QStringLiteral("Access95"));
    // The unique index is there again.
    StoredRow duplicate;
    duplicate.set("QVX_SERIAL", 42);
    EXPECT_FALSE(db->appendRow(QStringLiteral("CONTENTS"), duplicate).ok());
}

// Keeping records makes no sense for a card that does not exist yet; the save goes on and says so.
TEST_F(DesignFixture, ANewCardKeepsNoRecordsAndSaysSo)
{
    DesignModel design = StaffDesign();
    design.header.keepRecords = true;
    save(design);
    EXPECT_EQ(reporter.texts(), QStringList{"Saving new design only."});
}

// A chip with a link but no directory is incomplete; ConfirmChipSettings asks whether to remove
// it.
TEST_F(DesignFixture, IncompleteChipIsRemovedOnYesAndStopsTheSaveOnNo)
{
    DesignModel design = StaffDesign();
    ASSERT_TRUE(design.createObject({ObjectKind::Chip, {40, 40}, {80, 80}}).ok());
    design.header.chip.nameLink = 2;   // no directory
    // A copy is kept to show that answering No changes nothing.
    DesignModel answeredNo = design;
    reporter.answer = platform::Message::Answer::No;
    EXPECT_FALSE(persistence::ConfirmChipSettings(answeredNo, reporter));
    // No returns false and leaves the design exactly as it was.
    EXPECT_EQ(answeredNo, design);
    reporter.answer = platform::Message::Answer::Yes;
    ASSERT_TRUE(persistence::ConfirmChipSettings(design, reporter));
    // Yes removes the chip, and the saved card loads back without one.
    EXPECT_FALSE(design.hasLive(ObjectKind::Chip));
    save(design);
    EXPECT_FALSE(load(QStringLiteral("Staff")).hasLive(ObjectKind::Chip));
}

// New passwords are stored as an argon2id hash of at most 200 characters, with no plain text in
// it; the typed password is trimmed and compared without regard to case.
TEST_F(DesignFixture, PasswordsAreHashedAndOlderScramblesStillOpen)
{
    DesignModel design = StaffDesign();
    design.header.password = QStringLiteral(" Secret ");
    const auto saved = save(design);
    const QString stored = rows(*open(saved, DatabaseKind::Access97), QStringLiteral("CTRL")).front().text("CARDPWORD");
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_LE(stored.size(), 200);
    EXPECT_FALSE(stored.contains(QStringLiteral("secret"), Qt::CaseInsensitive));

    // The prompt supplies the typed password: a wrong one is refused, and nullopt, standing for a
    // cancelled prompt, also fails the load.
    auto refuse = persistence::LoadDesign(QStringLiteral("Staff"), env(), [] { return std::optional<QString>("wrong"); });
    ASSERT_FALSE(refuse.ok());
    EXPECT_EQ(refuse.error(), QStringLiteral("Password Invalid"));
    EXPECT_FALSE(persistence::LoadDesign(QStringLiteral("Staff"), env(), [] { return std::nullopt; }).ok());
    // " Secret " was stored as "secret", so typing "SECRET" opens the card and the header returns
    // the lower-case form.
    EXPECT_EQ(load(QStringLiteral("Staff"), QStringLiteral("SECRET")).header.password, QStringLiteral("secret"));

    // Stored forms written by older designers and by hand.
    const QString key = carddb::ScrambleKey(tmp.home().designerIni());
    struct Case {
        QString stored;
        persistence::PasswordState state;
        QString known;
    };
    // Two scrambled values count as an open card, one of them the card's own name in lower case;
    // any other scramble is protected, and an empty or blank stored value is corrupt.
    const Case cases[] = {
        {carddb::PWencrypt(QStringLiteral("unset lock!"), key), persistence::PasswordState::Open, "unset lock!"},
        {carddb::PWencrypt(QStringLiteral("staff"), key), persistence::PasswordState::Open, "staff"},
        {carddb::PWencrypt(QStringLiteral("tiger"), key), persistence::PasswordState::Protected, ""},
        {QStringLiteral(""), persistence::PasswordState::Corrupt, ""},
        {QStringLiteral(" "), persistence::PasswordState::Corrupt, ""},
    };
    for (const auto& c : cases) {
        const auto check = persistence::CheckCardPassword(c.stored, QStringLiteral("Staff"), key);
        EXPECT_EQ(check.state, c.state) << c.stored.toStdString();
        EXPECT_EQ(check.known, c.known);
    }
    // A typed password is checked against an older scramble without regard to case.
    EXPECT_TRUE(persistence::VerifyTypedPassword(carddb::PWencrypt("tiger", key), QStringLiteral("TIGER"), key).ok());
    EXPECT_FALSE(persistence::VerifyTypedPassword(carddb::PWencrypt("tiger", key), QStringLiteral("lion"), key).ok());

    // A card of an older designer with an empty password field will not open.
    {
        auto db = open(saved, DatabaseKind::Access97);
        StoredRow ctrl = rows(*db, QStringLiteral("CTRL")).front();
        ctrl.set("CARDPWORD", QString());
        ASSERT_TRUE(db->updateRow(QStringLiteral("CTRL"), ctrl).ok());
    }
    auto corrupt = persistence::LoadDesign(QStringLiteral("Staff"), env(), {});
    ASSERT_FALSE(corrupt.ok());
    EXPECT_EQ(corrupt.error(), QStringLiteral("Password Corrupt"));
}

// A card name needs 1 to 32 characters from a fixed set, must start with a letter and may not end
// in a dot or a space.
TEST(CardName, RulesOfTheDescription)
{
    struct Case {
        QString name;
        const char* error;   // nullptr: accepted
    };
    const Case cases[] = {
        {"Staff_Card", nullptr},
        {"a2 b-c.d", nullptr},
        {QString(32, 'x'), nullptr},
        {QString(33, 'x'), "Description must be between 1 and 32 characters"},
        {"", "Description must be between 1 and 32 characters"},
        {"1st Card", "Description must be begin with a letter"},
        {"Staff/Card", "Description must only contain 'A..Z', 'a..z', '0..9','_', '-', '.' and space"},
        {QStringLiteral("Caf\u00e9"), "Description must only contain 'A..Z', 'a..z', '0..9','_', '-', '.' and space"},
        {"Staff.", "Description cannot end with '.' or a space: it names the card's directory"},
    };
    for (const auto& c : cases) {
        const auto status = persistence::CheckCardName(c.name);
        EXPECT_EQ(status.ok(), c.error == nullptr) << c.name.toStdString();
        if (c.error) {
            EXPECT_EQ(status.error(), QString::fromLatin1(c.error));
        }
    }
}

// A database path stored in the registry relative to the program directory, with backslashes, is
// resolved back to the absolute path the save wrote.
TEST_F(DesignFixture, RegistryPathsBelowTheProgramDirectory)
{
    const auto saved = save(StaffDesign());
    const QString relative = QStringLiteral(".\\") + QDir(tmp.dir()).relativeFilePath(saved.databasePath).replace('/', '\\');
    ASSERT_TRUE(platform::ProfileFile(tmp.home().cardInfoIni()).writeString("Staff.info", "DBQ", relative).ok());
    const auto loaded = load(QStringLiteral("Staff"));
    EXPECT_EQ(loaded.header.databasePath, saved.databasePath);
    // Four objects: the Date field and the three Staff fields.
    EXPECT_EQ(loaded.objectCount(), 4);
}

// A save killed at any moment leaves the old card with its records or the
// new one: a child saves two designs in turn over a card with records, the
// parent kills it at random moments and reads the card, first as the
// production program does (no repair), then through the designer's load.
TEST(DesignSaveChild, SavesUntilKilled)
{
    if (!testsupport::IsChildRole("DesignSaveChild.SavesUntilKilled"))
        GTEST_SKIP() << "runs as the child of DesignFixture.KilledSavesLeaveOneWholeCard";
    testsupport::RecordingReporter reporter;
    // The parent passes its temporary home in DRAFTON_KILL_HOME, so parent and child work on the
    // same card.
    persistence::DesignerEnv env{platform::ProgramHome(testsupport::ChildArgument("DRAFTON_KILL_HOME")), reporter};
    // The loop never ends on its own; the parent's kill is the only way out.
    for (int i = 0;; ++i) {
        auto loaded = persistence::LoadDesign(QStringLiteral("Staff"), env, {});
        ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
        // Each pass swaps the second field between "Dept" and "Unit", so either name in OBJECTS
        // marks a whole save.
        DesignModel next = StaffDesign(i % 2 ? QStringLiteral("Dept") : QStringLiteral("Unit"));
        next.header.keepRecords = true;
        // The stored password is carried over and the plain one cleared, so each save keeps the
        // card's existing password.
        next.header.storedPassword = loaded->header.storedPassword;
        next.header.password.clear();
        // Every save asks to keep records, so all kRecords rows must survive each replacement.
        ASSERT_TRUE(persistence::SaveDesign(next, {QString(), true, {}}, env).ok());
    }
}

TEST_F(DesignFixture, KilledSavesLeaveOneWholeCard)
{
    const auto saved = save(StaffDesign());
    AddRecords(*open(saved, DatabaseKind::Access97));
    // The seed is printed through the trace so that a failing round can be repeated with the same
    // kill times.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));

    // Eight rounds, each killing a fresh child after 300 to 1799 milliseconds.
    for (int round = 0; round < 8; ++round) {
        testsupport::ChildProcess child(QStringLiteral("DesignSaveChild.SavesUntilKilled"),
                                        {{QStringLiteral("DRAFTON_KILL_HOME"), tmp.dir()}});
        ASSERT_TRUE(child.process().waitForStarted());
        QThread::msleep(300 + random.bounded(1500));
        child.process().kill();
        child.process().waitForFinished();
        // The child only stops when killed, so it must never report a pass.
        EXPECT_FALSE(child.passed(0)) << child.output().toStdString();

        {
            auto db = open(saved, DatabaseKind::Access97);
            ASSERT_TRUE(db);
            const auto objects = rows(*db, QStringLiteral("OBJECTS"));
            // Four object rows and the second field as either "Dept" or "Unit" show that the
            // objects come from one save, not a mix.
            ASSERT_EQ(objects.size(), 4u);
            const QString second = objects[2].text("CONTENT");
            EXPECT_TRUE(second == QLatin1String("Dept") || second == QLatin1String("Unit")) << second.toStdString();
            const auto records = rows(*db, QStringLiteral("CONTENTS"));
            ASSERT_EQ(records.size(), size_t(kRecords)) << "round " << round;
            EXPECT_EQ(records[9].text("USERINFO2"), QStringLiteral("name 10"));
            EXPECT_EQ(records[9].text("USERINFO4"), QStringLiteral("grade 10"));
        }
        // The designer's load must then succeed, and once it has, the ".saving" staging directory
        // must be gone.
        const auto loaded = load(QStringLiteral("Staff"));
        EXPECT_EQ(loaded.objectCount(), 4);
        EXPECT_FALSE(QDir(saved.cardDirectory + QStringLiteral("/.saving")).exists());
    }
}

// Checks a password change against the stored form, then the serial clamp and the serial ranges.
TEST(CardDescriptionDialog, PasswordChangesAndSerialRanges)
{
    const QString key = carddb::DefaultScrambleKey();
    const QString stored = carddb::PWencrypt(QStringLiteral("tiger"), key);
    struct Case {
        persistence::PasswordChange change;
        QString stored;
        const char* error;
    };
    const Case cases[] = {
        {{"TIGER", "lion", "lion"}, stored, nullptr},   // the old password in capitals
        {{"cat", "lion", "lion"}, stored, "Password Invalid"},
        {{"", "lion", "lion"}, QString(), nullptr},     // a card that is not registered
        {{"", "lion", "lion"}, carddb::PWencrypt("unset lock!", key), nullptr},
        {{"", "lion", "lions"}, QString(), "New password and verify password are different"},
        {{"", "   ", "   "}, QString(), "You cannot have spaces as your password"},
        {{"", "lion", "lion"}, QStringLiteral(" "), "Password Corrupt"},
    };
    for (const auto& c : cases) {
        const auto status = persistence::CheckPasswordChange(c.change, c.stored, QStringLiteral("Staff"), key);
        EXPECT_EQ(status.ok(), c.error == nullptr) << c.change.newPassword.toStdString();
        if (c.error) {
            EXPECT_EQ(status.error(), QString::fromLatin1(c.error));
        }
    }

    // Serials are clamped to 0 to 99999999.
    EXPECT_EQ(persistence::CorrectSerial(-5, false, 0), 0);
    EXPECT_EQ(persistence::CorrectSerial(123456789, false, 0), 99999999);
    // With the flag set and a third argument of 500, a serial of 400 gives the maximum.
    EXPECT_EQ(persistence::CorrectSerial(400, true, 500), 99999999);
    const cardstore::SerialRange first{0, 499, QStringLiteral("/photos/a")};
    // The next range starts one after the previous stop and runs up to the maximum serial.
    const auto second = persistence::NextRange(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->start, 500);
    EXPECT_EQ(second->stop, 99999999);
    // Ranges beyond the second are left at their defaults and are not checked, but every range in
    // use needs a save path.
    std::array<cardstore::SerialRange, 6> ranges{first, *second};
    EXPECT_EQ(persistence::CheckSerialRanges(ranges).error(),
              QStringLiteral("You must enter a save path for all serial number ranges"));
    ranges[1].path = QStringLiteral("/photos/b");
    EXPECT_TRUE(persistence::CheckSerialRanges(ranges).ok());
}

// A new card's serial ranges are written to its registry entry under numbered keys starting at 1,
// and unused ranges leave no keys.
TEST_F(DesignFixture, SerialRangesAreRegisteredWithANewCard)
{
    persistence::SaveRequest request;
    request.baseDirectory = cards();
    request.ranges[0] = {0, 499, QStringLiteral("/photos/a")};
    request.ranges[1] = {500, 99999999, QStringLiteral("/photos/b")};
    ASSERT_TRUE(persistence::SaveDesign(StaffDesign(), request, env()).ok());
    platform::ProfileFile registry(tmp.home().cardInfoIni());
    EXPECT_EQ(registry.readString("Staff.info", "SnStop1"), QStringLiteral("499"));
    EXPECT_EQ(registry.readString("Staff.info", "SnStart2"), QStringLiteral("500"));
    EXPECT_EQ(registry.readString("Staff.info", "SnPath2"), QStringLiteral("/photos/b"));
    EXPECT_FALSE(registry.hasKey("Staff.info", "SnStart3"));
}

// recover completes a swap whose COMMITTED mark is present: the new file stays, contents.dbf is
// removed, photo.jpg is kept and the staging directory goes.
TEST(StagedSwap, ASwapCutShortAfterItsMovesIsCompletedWithoutLosingTheNewFiles)
{
    testsupport::TempHome tmp;
    tmp.write(QStringLiteral("card/card.mdb"), "new");
    tmp.write(QStringLiteral("card/contents.dbf"), "old table of another kind");
    tmp.write(QStringLiteral("card/photo.jpg"), "a photo");
    tmp.write(QStringLiteral("card/.saving/COMMITTED"), "card.mdb");   // every new file already moved
    ASSERT_TRUE(persistence::StagedSwap(tmp.file(QStringLiteral("card"))).recover().ok());
    EXPECT_EQ(tmp.read(QStringLiteral("card/card.mdb")), QByteArray("new"));
    EXPECT_FALSE(QFile::exists(tmp.dir() + QStringLiteral("/card/contents.dbf")));
    EXPECT_TRUE(QFile::exists(tmp.dir() + QStringLiteral("/card/photo.jpg")));
    EXPECT_FALSE(QDir(tmp.dir() + QStringLiteral("/card/.saving")).exists());

    // A staged file with no COMMITTED mark is thrown away, and the live file is left as it was.
    tmp.write(QStringLiteral("card/.saving/card.mdb"), "unfinished");   // no mark: dropped
    ASSERT_TRUE(persistence::StagedSwap(tmp.file(QStringLiteral("card"))).recover().ok());
    EXPECT_EQ(tmp.read(QStringLiteral("card/card.mdb")), QByteArray("new"));
}

// Leaving Access 97 and replacing an imported card are asked first; No stops
// the save before anything is written.
TEST_F(DesignFixture, QuestionsBeforeACardIsReplaced)
{
    using Answer = platform::Message::Answer;
    // Only leaving the Access97 kind for another kind asks a question; the same kind, any other
    // starting kind or no previous kind goes ahead without asking.
    const struct {
        const char* last;
        const char* chosen;
        bool asked;
    } kinds[] = {{"Access97", "Dbase", true}, {"Access97", "Access95", true}, {"Access97", "Access97", false},
                 {"Access95", "Dbase", false}, {"", "Foxpro2", false}};
    for (const auto& k : kinds)
        for (const Answer answer : {Answer::Yes, Answer::No}) {
            reporter.messages.clear();
            reporter.answer = answer;
            const bool go = persistence::ConfirmKindChange(QLatin1String(k.last), QLatin1String(k.chosen), reporter);
            // With no question the answer set in the reporter is ignored and the result is true.
            EXPECT_EQ(go, !k.asked || answer == Answer::Yes) << k.last << " to " << k.chosen;
            ASSERT_EQ(reporter.messages.size(), k.asked ? 1u : 0u);
            if (k.asked) {
                EXPECT_EQ(reporter.messages[0].caption, QStringLiteral("Possible data loss warning"));
                EXPECT_EQ(reporter.messages[0].text,
                          QStringLiteral("Existing data may be truncated if you save an existing Access 97 database as "
                                         "a different format.  Do you still want to save using the new format?"));
                EXPECT_EQ(reporter.messages[0].buttons, platform::Message::Buttons::YesNo);
            }
        }

    // A card saved by the designer has no Import flag, so overwriting it asks nothing.
    save(StaffDesign());
    reporter.messages.clear();
    EXPECT_TRUE(persistence::ConfirmImportedOverwrite(tmp.home(), QStringLiteral("Staff"), reporter));
    EXPECT_TRUE(reporter.messages.empty());
    platform::ProfileFile registry(tmp.home().cardInfoIni());
    // Setting Import to TRUE in the registry makes the overwrite ask first, and No then refuses.
    ASSERT_TRUE(registry.edit([](platform::ProfileEdit& e) { e.writeString("Staff.info", "Import", "TRUE"); }).ok());
    reporter.answer = Answer::No;
    EXPECT_FALSE(persistence::ConfirmImportedOverwrite(tmp.home(), QStringLiteral("Staff"), reporter));
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0].caption, QStringLiteral("Save Card"));
    EXPECT_EQ(reporter.messages[0].text, QStringLiteral("This is an imported card.  Are you sure you want to overwrite ?"));
    EXPECT_EQ(reporter.messages[0].icon, platform::Message::Icon::Question);
    reporter.answer = Answer::Yes;
    EXPECT_TRUE(persistence::ConfirmImportedOverwrite(tmp.home(), QStringLiteral("Staff"), reporter));

    // Saved by the designer, the card is no longer an imported one.
    save(StaffDesign(), true);
    reporter.messages.clear();
    EXPECT_TRUE(persistence::ConfirmImportedOverwrite(tmp.home(), QStringLiteral("Staff"), reporter));
    EXPECT_TRUE(reporter.messages.empty());
}

namespace {

// Joins the name and contents of every file in the directory, sorted by name, so comparing two
// results shows whether anything in the card changed.
QByteArray CardBytes(const QString& cardDirectory)
{
    QByteArray all;
    for (const QFileInfo& f : QDir(cardDirectory).entryInfoList(QDir::Files, QDir::Name)) {
        QFile file(f.absoluteFilePath());
        // A file that cannot be opened still adds a marker, so losing read access also counts as a
        // change.
        all += f.fileName().toUtf8() + (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unread>"));
    }
    return all;
}

} // namespace

// "File Exists" names the records of the card and the keep-records flag; No
// leaves the card as it was, Yes hands back the card and its password.
TEST_F(DesignFixture, FileExistsQuestionBeforeACardIsReplaced)
{
    using Answer = platform::Message::Answer;
    // The text of the question depends on whether the card holds records and whether records are
    // to be kept.
    const auto saved = save(StaffDesign());
    const struct {
        bool records, keep;
        QString text;
    } cases[] = {
        {false, true, "Filename exists, do you want to overwrite with new database structure ?"},
        {false, false, "Filename exists, do you want to overwrite ?"},
        {true, false, "Filename exists, and contains records.\rDo you want to overwrite (You will lose these records) ?"},
        {true, true, "Filename exists, and contains records.\rDo you want to overwrite with new database structure ?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Records are added only the first time a case needs them; the cases with records come
        // last, so the earlier ones see an empty card.
        if (c.records && rows(*open(saved, DatabaseKind::Access97), QStringLiteral("CONTENTS")).empty())
            AddRecords(*open(saved, DatabaseKind::Access97));
        const QByteArray before = CardBytes(saved.cardDirectory);
        reporter.messages.clear();
        reporter.answer = Answer::No;
        bool prompted = false;
        const persistence::PasswordPrompt prompt = [&prompted] {
            prompted = true;
            return std::optional<QString>();
        };
        // No refuses the overwrite with the message already shown, never prompts for a password
        // and leaves every byte of the card unchanged.
        auto refused = persistence::ConfirmOverwrite({QStringLiteral("Staff"), c.keep}, env(), prompt);
        ASSERT_FALSE(refused.ok());
        EXPECT_TRUE(refused.shown());
        ASSERT_EQ(reporter.messages.size(), 1u);
        const auto& asked = reporter.messages[0];
        EXPECT_EQ(asked.caption, QStringLiteral("File Exists"));
        EXPECT_EQ(asked.text, c.text);
        EXPECT_EQ(asked.icon, platform::Message::Icon::Question);
        EXPECT_EQ(asked.buttons, platform::Message::Buttons::YesNo);
        EXPECT_FALSE(prompted);
        EXPECT_EQ(CardBytes(saved.cardDirectory), before);

        reporter.answer = Answer::Yes;
        // Yes returns what the save needs: the record count, the existing card with its database
        // path and the card's password, still without writing anything.
        auto consent = persistence::ConfirmOverwrite({QStringLiteral("Staff"), c.keep}, env(), prompt);
        ASSERT_TRUE(consent.ok()) << consent.error().toStdString();
        EXPECT_EQ(consent->records, c.records ? kRecords : 0);
        EXPECT_EQ(consent->card.databasePath, saved.databasePath);
        EXPECT_FALSE(consent->earlierFormat);
        // An open card hands back "unset lock!" as its password without prompting.
        EXPECT_EQ(consent->password, QStringLiteral("unset lock!"));
        EXPECT_FALSE(prompted);   // an open card asks no password
        EXPECT_EQ(CardBytes(saved.cardDirectory), before);
    }
}

// After Yes the card's password is checked unless a new one was set.
TEST_F(DesignFixture, OverwritingAProtectedCardNeedsItsPassword)
{
    using platform::Message;
    DesignModel design = StaffDesign();
    design.header.password = QStringLiteral("Tiger");
    const auto saved = save(design);
    reporter.answer = Message::Answer::Yes;
    // Each call answers Yes to the question and types the given password, or cancels when it is
    // nullopt.
    const auto ask = [&](const std::optional<QString>& typed, bool passwordChanged = false) {
        reporter.messages.clear();
        return persistence::ConfirmOverwrite({QStringLiteral("Staff"), false, passwordChanged}, env(),
                                             [typed] { return typed; });
    };
    const QString refusal = QStringLiteral("Unable to overwrite, password not valid");
    // A cancelled prompt and a wrong password both end in the same Save Error after the question.
    for (const std::optional<QString>& typed : {std::optional<QString>(), std::optional<QString>("lion")}) {
        auto refused = ask(typed);
        ASSERT_FALSE(refused.ok());
        EXPECT_TRUE(refused.shown());
        EXPECT_EQ(reporter.texts(), (QStringList{"Filename exists, do you want to overwrite ?", refusal}));
        EXPECT_EQ(reporter.messages.back().caption, QStringLiteral("Save Error"));
        EXPECT_EQ(reporter.messages.back().icon, Message::Icon::Stop);
    }
    auto given = ask(QStringLiteral("TIGER"));
    ASSERT_TRUE(given.ok()) << given.error().toStdString();
    // The typed "TIGER" is accepted and handed back in lower case, as stored.
    EXPECT_EQ(given->password, QStringLiteral("tiger"));
    // When a new password has been set, no check is made and no password is handed back.
    auto changed = ask(std::nullopt, true);
    ASSERT_TRUE(changed.ok());
    EXPECT_TRUE(changed->password.isEmpty());

    {
        auto db = open(saved, DatabaseKind::Access97);
        StoredRow ctrl = rows(*db, QStringLiteral("CTRL")).front();
        ctrl.set("CARDPWORD", QString());
        ASSERT_TRUE(db->updateRow(QStringLiteral("CTRL"), ctrl).ok());
    }
    EXPECT_FALSE(ask(QStringLiteral("tiger")).ok());
    // Corruption adds a "Password corrupt" message, captioned Password Error, before the refusal.
    EXPECT_EQ(reporter.texts(), (QStringList{"Filename exists, do you want to overwrite ?", "Password corrupt", refusal}));
    EXPECT_EQ(reporter.messages[1].caption, QStringLiteral("Password Error"));
}
