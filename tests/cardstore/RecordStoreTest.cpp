/*
 * Tests saving, loading, moving, deleting and recovering records on one card. The card has a date,
 * Name and Expires user fields, photo slot 'a', a date special object tied to Expires, and a
 * signature. A save stages its photo and signature files, writes a journal holding the row's
 * digest and the staged and final names, and renames the files into place around committing the
 * row. The tests therefore block staged names with directories or links, cut saves short, and
 * check what loads and later saves do with the remains. Other tests cover serial moves, the
 * overwrite question, the scratch record that parks a card, key search and print flags.
 */
#include "CardFixture.h"

#include "cardstore/CardRenderInput.h"
#include "cardstore/RecordFiles.h"
#include "cardstore/RecordStore.h"
#include "platform/core/FilePaths.h"
#include "render/formats/DateText.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>

using namespace cardstore;

namespace {

class RecordStoreTest : public CardFixture {
protected:
    void SetUp() override
    {
        carddb::CardBuilder card;
        card.date(1, 1, 20, 5);
        card.userField(QStringLiteral("Name"), 1, 7, 20, 5);
        card.userField(QStringLiteral("Expires"), 1, 13, 20, 5);
        card.photo(QLatin1Char('a'), QStringLiteral("Face"), 30, 1, 20, 25);
        carddb::ObjectRow special;
        special.fieldType = carddb::StoredCode(carddb::FieldType::DateSpecial);
        special.fieldIndex = 1;
        special.barIndex = 3;   // Expires
        special.dateInc = QStringLiteral("0,0,3");
        card.object(special);
        carddb::ObjectRow sign;
        sign.fieldType = carddb::StoredCode(carddb::FieldType::Signature);
        card.object(sign);
        addCard(QStringLiteral("Rec"), card);
        // ClearCard, whose status is ignored, puts the loaded card into the new-card state that
        // the first test checks: serial 1, no loaded record, and today's date in the date fields.
        load(s, QStringLiteral("Rec"));
        (void)ClearCard(s, env());
    }

    // A solid picture goes into slot 1. The default 40 × 50 has the frame's 20 × 25 shape, so
    // nothing is cropped unless a test passes another size.
    void setPhoto(QRgb colour, int w = 40, int h = 50)
    {
        QImage picture(w, h, QImage::Format_RGB888);
        picture.fill(colour);
        ASSERT_TRUE(s.photo(1)->image.assign(picture).ok());
    }

    // What the screens do for a new card.
    void newCard()
    {
        (void)ClearCard(s, env());
        // loadedRecord -1 makes the next save create a record instead of moving the one loaded
        // before.
        s.loadedRecord = -1;
    }

    platform::Status saveAs(long long serial, const QString& name)
    {
        s.currentSerial = serial;
        s.fields.values[1] = name;
        return SaveRecord(s, env());
    }

    QString photoPath(long long serial)
    {
        return RecordFilePath(s, s, CardRegistry(tmp.home()), 1, serial, QStringLiteral(".JPG"), {.createDirectories = false}).path;
    }

    // FindRecord's status is taken as ok. A serial with no row gives an empty optional.
    std::optional<RecordRow> row(long long serial) { return s.records->FindRecord(serial).value(); }

    // Lists every file under the temporary tree whose name holds ~new or ends in .PND. Tests
    // expect this list to be empty once a save has finished or been recovered.
    QStringList leftovers()
    {
        QStringList found;
        QDirIterator it(tmp.dir(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (f.contains(QStringLiteral("~new")) || f.endsWith(QStringLiteral(".PND")))
                found << f;
        }
        return found;
    }

    CardState s;
};

} // namespace

TEST_F(RecordStoreTest, NewRecordResetsValuesAndTakesTheNextFreeSerial)
{
    EXPECT_EQ(s.currentSerial, 1);
    EXPECT_EQ(s.loadedRecord, -1);
    // TodayText(1) is today's date in the display form for country 1, which is the form the fields
    // hold.
    const QString today = render::TodayText(1);
    EXPECT_EQ(s.fields.values[0], today);
    EXPECT_EQ(s.fields.values[2], today);   // feeds a date special
    EXPECT_TRUE(s.fields.values[1].isEmpty());
}

TEST_F(RecordStoreTest, SaveAndLoadRoundTrip)
{
    setPhoto(qRgb(200, 30, 30));
    // The display form Jan 05 2001 is stored as 01,05,2001 and comes back in display form on load.
    s.fields.values[0] = QStringLiteral("Jan 05 2001");
    s.printStatus = 2;
    s.signatureBuffer->count = 2;
    s.signatureBuffer->points[1] = {5, 6};
    ASSERT_TRUE(saveAs(1, QStringLiteral("Smith")).ok());
    EXPECT_TRUE(reporter.messages.empty());
    EXPECT_TRUE(s.cardSaved);
    EXPECT_EQ(s.loadedRecord, 1);

    const auto stored = row(1);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->values[0], QStringLiteral("01,05,2001"));
    EXPECT_EQ(stored->values[1], QStringLiteral("Smith"));
    EXPECT_EQ(stored->flags, 2);
    // modified holds a 14-character time stamp.
    EXPECT_EQ(stored->modified.size(), 14);
    EXPECT_TRUE(QFile::exists(photoPath(1)));
    EXPECT_TRUE(leftovers().isEmpty());

    (void)ClearCard(s, env());
    // ClearCard after the save takes the next free serial, 2, because 1 is now used.
    EXPECT_EQ(s.currentSerial, 2);
    s.currentSerial = 1;
    ASSERT_TRUE(LoadRecordBySerial(s, env(), 1).ok());
    EXPECT_EQ(s.fields.values[0], QStringLiteral("Jan 05 2001"));
    EXPECT_EQ(s.fields.values[1], QStringLiteral("Smith"));
    EXPECT_EQ(s.printStatus, 2);
    EXPECT_FALSE(s.photoAEmpty);
    EXPECT_EQ(s.photo(1)->image.width(), 40);
    const QColor centre = s.photo(1)->image.image().pixelColor(20, 25);
    EXPECT_NEAR(centre.red(), 200, 12);
    EXPECT_EQ(s.signatureBuffer->count, 2);
    EXPECT_EQ(s.signatureBuffer->points[1].y, 6);

    // Written back unchanged, the print status stays.
    ASSERT_TRUE(SaveRecord(s, env()).ok());
    EXPECT_EQ(row(1)->flags, 2);
}

TEST_F(RecordStoreTest, MovingARecordTakesItsFilesAlong)
{
    setPhoto(qRgb(10, 200, 10));
    ASSERT_TRUE(saveAs(5, QStringLiteral("Jones")).ok());
    const QString oldPhoto = photoPath(5);
    ASSERT_TRUE(QFile::exists(oldPhoto));

    // A different serial while record 5 is loaded moves the record: the row and the photo file go
    // to 9, and nothing is asked.
    ASSERT_TRUE(saveAs(9, QStringLiteral("Jones")).ok());   // loaded record 5, new serial 9
    EXPECT_TRUE(reporter.messages.empty());
    EXPECT_FALSE(row(5));
    EXPECT_TRUE(row(9));
    EXPECT_FALSE(QFile::exists(oldPhoto));
    EXPECT_TRUE(QFile::exists(photoPath(9)));
}

TEST_F(RecordStoreTest, OverwriteQuestionGuardsAnotherRecord)
{
    ASSERT_TRUE(saveAs(3, QStringLiteral("First")).ok());
    newCard();
    ASSERT_TRUE(saveAs(4, QStringLiteral("Second")).ok());

    reporter.answer = platform::Message::Answer::No;
    // Serial 3 belongs to a record other than the loaded 4, so the save asks first. The question
    // defaults to No, and the answer No fails the save and leaves both rows as they were.
    EXPECT_FALSE(saveAs(3, QStringLiteral("Second")).ok());
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0].text, QStringLiteral("Badge exists do you wish to overwrite?"));
    EXPECT_EQ(reporter.messages[0].caption, QStringLiteral("Velkarion"));
    EXPECT_EQ(reporter.messages[0].defaultAnswer, platform::Message::Answer::No);
    EXPECT_EQ(row(3)->values[1], QStringLiteral("First"));
    EXPECT_TRUE(row(4));

    reporter.answer = platform::Message::Answer::Yes;
    EXPECT_TRUE(saveAs(3, QStringLiteral("Second")).ok());
    EXPECT_EQ(row(3)->values[1], QStringLiteral("Second"));
    EXPECT_FALSE(row(4));   // the loaded record moved onto 3
}

TEST_F(RecordStoreTest, NoFreeSerialShowsTheMessageAndWritesNothing)
{
    // MaxSerial is taken and the start is set to it, so ClearCard finds no free serial. It shows
    // NoFreeSerialText once, reports a shown failure and leaves currentSerial at 0.
    ASSERT_TRUE(saveAs(MaxSerial, QStringLiteral("Last")).ok());
    s.serial.start = MaxSerial;
    newCard();
    reporter.messages.clear();
    const platform::Status cleared = ClearCard(s, env());
    EXPECT_FALSE(cleared.ok());
    EXPECT_TRUE(cleared.shown());
    EXPECT_EQ(s.currentSerial, 0);
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0].text, NoFreeSerialText());

    s.fields.values[1] = QStringLiteral("Nobody");
    // With serial 0, SaveRecord and AddRecord both fail, and no row is written. The count stays at
    // the single MaxSerial record.
    const platform::Status saved = SaveRecord(s, env());
    EXPECT_FALSE(saved.ok());
    EXPECT_TRUE(saved.shown());
    EXPECT_EQ(reporter.messages.back().text, NoFreeSerialText());
    EXPECT_FALSE(AddRecord(s, env()).ok());
    auto count = s.records->sql().prepare(QStringLiteral("SELECT COUNT(*) FROM CONTENTS"));
    ASSERT_TRUE(count.ok());
    ASSERT_TRUE(count.value().step().ok());
    EXPECT_EQ(count.value().value(0).toInt(), 1);   // no serial-0 row
    EXPECT_EQ(row(MaxSerial)->values[1], QStringLiteral("Last"));
}

TEST_F(RecordStoreTest, ASerialThatIsNotANumberIsNotListed)
{
    ASSERT_TRUE(saveAs(4, QStringLiteral("Four")).ok());
    // A row whose serial is the text abc is inserted directly. Neither AllRecords nor a search for
    // * in column 2 returns it.
    ASSERT_TRUE(s.records->sql().exec(QStringLiteral("INSERT INTO CONTENTS (QVX_SERIAL, QVX_MODTM, QVX_FLAGS, USERINFO1, "
                                                     "USERINFO2, USERINFO3) VALUES ('abc', '', 0, '', 'Text', '')"))
                    .ok());
    s.records->serialsChanged();
    const auto all = s.records->AllRecords();
    ASSERT_TRUE(all.ok());
    ASSERT_EQ(all.value().size(), 1u);
    EXPECT_EQ(all.value()[0].serial, 4);
    const auto found = s.records->FindRecords({.column = 2, .text = QStringLiteral("*"), .limit = 10});
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found.value().size(), 1u);
}

TEST_F(RecordStoreTest, ARecordIsWrittenOnlyWithItsPhotoAndSignature)
{
    setPhoto(qRgb(10, 200, 10));
    ASSERT_TRUE(saveAs(5, QStringLiteral("Kept")).ok());
    const QByteArray keptPhoto = tmp.read(QDir(tmp.dir()).relativeFilePath(photoPath(5)));
    ASSERT_FALSE(keptPhoto.isEmpty());

    // A directory where this save's staged photo goes makes the photo
    // unwritable, as a full disk or a read-only directory would.
    const auto blockPhoto = [&](long long serial) {
        // A directory made at the staged name stops the staged photo file from being written
        // there.
        ASSERT_TRUE(QDir().mkpath(StagedName(photoPath(serial))));
    };
    blockPhoto(5);
    setPhoto(qRgb(200, 10, 10));
    reporter.messages.clear();
    // The save fails before its row is written, so record 5 keeps its old value and its old photo
    // bytes.
    const platform::Status changed = saveAs(5, QStringLiteral("Changed"));
    EXPECT_FALSE(changed.ok());
    EXPECT_TRUE(changed.shown());
    // One message: the record store's, not the picture writer's as well.
    EXPECT_EQ(reporter.texts(), QStringList{QStringLiteral("Unable to save the photo for this card.")});
    EXPECT_EQ(row(5)->values[1], QStringLiteral("Kept"));
    EXPECT_EQ(tmp.read(QDir(tmp.dir()).relativeFilePath(photoPath(5))), keptPhoto);

    // Moved to a new serial: the old record and its files stay.
    blockPhoto(6);
    // A failed move to 6 leaves no row 6 and leaves record 5's row and photo as they were.
    EXPECT_FALSE(saveAs(6, QStringLiteral("Moved")).ok());
    EXPECT_FALSE(row(6));
    EXPECT_EQ(row(5)->values[1], QStringLiteral("Kept"));
    EXPECT_EQ(tmp.read(QDir(tmp.dir()).relativeFilePath(photoPath(5))), keptPhoto);

    // A new record is not created.
    newCard();
    blockPhoto(7);
    EXPECT_FALSE(saveAs(7, QStringLiteral("New")).ok());
    EXPECT_FALSE(row(7));

    // A signature that cannot be written fails the save the same way.
    newCard();
    // The signature's staged name is blocked the same way. createDirectories is true so that the
    // tree exists for the blocking directory.
    const QString signature = RecordFilePath(s, s, CardRegistry(tmp.home()), 1, 8, QStringLiteral(".SIG"),
                                             {.withLetter = false, .createDirectories = true})
                                  .path;
    ASSERT_TRUE(QDir().mkpath(StagedName(signature)));
    reporter.messages.clear();
    EXPECT_FALSE(saveAs(8, QStringLiteral("Signed")).ok());
    EXPECT_EQ(reporter.messages.size(), 1u);
    EXPECT_FALSE(row(8));
    // The photo could have been written, yet it is not left at its final path when the signature
    // fails.
    EXPECT_FALSE(QFile::exists(photoPath(8)));
}

TEST_F(RecordStoreTest, AddAndReserveTakeTheNextFreeSerial)
{
    ASSERT_TRUE(saveAs(1, QStringLiteral("One")).ok());
    newCard();
    // ReserveSerial on a new card takes the next free serial, 2. AddRecord then disregards the 1
    // put back into currentSerial, saves as 2 and leaves record 1 alone.
    ASSERT_TRUE(ReserveSerial(s, env()).ok());
    EXPECT_EQ(s.currentSerial, 2);
    s.currentSerial = 1;   // what the operator had before Add
    s.fields.values[1] = QStringLiteral("Two");
    ASSERT_TRUE(AddRecord(s, env()).ok());
    EXPECT_EQ(s.currentSerial, 2);
    EXPECT_EQ(row(1)->values[1], QStringLiteral("One"));
    EXPECT_EQ(row(2)->values[1], QStringLiteral("Two"));
}

TEST_F(RecordStoreTest, ADateThatIsNoDateIsRefusedNamingTheField)
{
    // 31 Feb is no date. The single message quotes the text as typed, and no row is stored.
    s.fields.values[0] = QStringLiteral("31 Feb 2001");
    reporter.messages.clear();
    const platform::Status saved = saveAs(3, QStringLiteral("Bad date"));
    EXPECT_FALSE(saved.ok());
    EXPECT_TRUE(saved.shown());
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_TRUE(reporter.messages[0].text.contains(QStringLiteral("31 Feb 2001")));
    EXPECT_FALSE(row(3));

    s.fields.values[0] = QStringLiteral("2/3/2004");   // month first for country 1
    ASSERT_TRUE(saveAs(3, QStringLiteral("Good date")).ok());
    // Read month first, 2/3/2004 is stored as 02,03,2004.
    EXPECT_EQ(row(3)->values[0], QStringLiteral("02,03,2004"));
}

TEST_F(RecordStoreTest, LoadedPhotosAreFittedToTheirFrameAndABlankPhotoIsNone)
{
    setPhoto(qRgb(200, 30, 30), 100, 50);   // wider than the 20 × 25 mm frame
    ASSERT_TRUE(saveAs(1, QStringLiteral("Wide")).ok());
    newCard();
    ASSERT_TRUE(saveAs(2, QStringLiteral("No photo")).ok());

    s.currentSerial = 1;
    ASSERT_TRUE(LoadRecordBySerial(s, env(), 1).ok());
    const render::RenderInput wide = CardRenderInput(s);
    // A 100 × 50 picture in a frame with a 4:5 shape keeps its full height of 50, which gives a
    // width of 40. That width is centred with (100 − 40) / 2 = 30 pixels cut from each side.
    EXPECT_EQ(wide.photos[0].crop, QRect(30, 0, 40, 50));   // full height, centred, the frame's shape

    s.currentSerial = 2;
    ASSERT_TRUE(LoadRecordBySerial(s, env(), 2).ok());
    EXPECT_TRUE(s.photoAEmpty);
    // Record 2 was saved with no photo, so it loads as an empty slot with nothing to draw.
    EXPECT_TRUE(CardRenderInput(s).photos[0].image.isNull());
}

TEST_F(RecordStoreTest, DateSaveStoresToday)
{
    // DateSave=1 makes the save store today's date in place of the date typed.
    tmp.write(QStringLiteral("Ini/Velkarion.ini"), "[Database]\nDateSave=1\n");
    s.fields.values[0] = QStringLiteral("Jan 05 2001");
    ASSERT_TRUE(saveAs(1, QStringLiteral("x")).ok());
    EXPECT_EQ(row(1)->values[0], render::DisplayToStored(render::TodayText(1), 1));
}

TEST_F(RecordStoreTest, ValuesTooLongAreRefusedNotCut)
{
    // Memo columns (Access97) hold what is read back: 255 characters.
    EXPECT_FALSE(saveAs(1, QString(256, QLatin1Char('x'))).ok());
    // The message gives the field's caption, the length and the limit, and nothing staged is left
    // behind. The 255-character value is then accepted.
    EXPECT_EQ(reporter.texts(), QStringList{QStringLiteral("Name is 256 characters long; the card database accepts at most 255.")});
    EXPECT_FALSE(row(1));
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_TRUE(saveAs(1, QString(255, QLatin1Char('x'))).ok());

    // Text 100 columns of the other Access kinds.
    carddb::CardBuilder narrow(carddb::DatabaseKind::Access20);
    narrow.userField(QStringLiteral("Name"), 1, 1, 20, 5);
    addCard(QStringLiteral("Narrow"), narrow);
    CardState n;
    load(n, QStringLiteral("Narrow"));
    reporter.messages.clear();
    // The narrow card's columns hold 100 characters, so 101 is refused with the same wording.
    n.fields.values[1] = QString(101, QLatin1Char('y'));
    EXPECT_FALSE(SaveRecord(n, env()).ok());
    EXPECT_EQ(reporter.texts(), QStringList{QStringLiteral("Name is 101 characters long; the card database accepts at most 100.")});
}

TEST_F(RecordStoreTest, LoadFailuresAreReportedAsWorded)
{
    s.currentSerial = 42;
    // There is no row for 42, so the load fails with the details message.
    EXPECT_FALSE(LoadRecordBySerial(s, env(), 42).ok());
    EXPECT_EQ(reporter.texts(), QStringList{QStringLiteral("Problem reading this cards details.")});

    reporter.messages.clear();
    s.currentSerial = ScratchSerial;
    EXPECT_TRUE(LoadRecordBySerial(s, env(), ScratchSerial).ok());   // no scratch record: nothing said
    EXPECT_TRUE(reporter.messages.empty());

    newCard();
    ASSERT_TRUE(saveAs(7, QStringLiteral("x")).ok());
    QFile::remove(photoPath(7));
    // A photo file that is not a JPEG still lets the load succeed. The photo message is shown and
    // the slot is left empty.
    tmp.write(QDir(tmp.dir()).relativeFilePath(photoPath(7)), "not a jpeg");
    s.currentSerial = 7;
    EXPECT_TRUE(LoadRecordBySerial(s, env(), 7).ok());
    EXPECT_EQ(reporter.texts(), QStringList{QStringLiteral("Problem reading the photo for this card.")});
    EXPECT_TRUE(s.photoAEmpty);
    EXPECT_TRUE(s.photo(1)->image.isNull());
}

TEST_F(RecordStoreTest, ScratchRecordParksTheCardInHand)
{
    ASSERT_TRUE(saveAs(3, QStringLiteral("Other")).ok());
    newCard();
    setPhoto(qRgb(20, 20, 220));
    s.fields.values[1] = QStringLiteral("Half typed");
    s.signatureBuffer->count = 1;
    s.currentSerial = 12;
    // ParkCard stores the half-typed card under ScratchSerial without showing a message.
    const ParkedCard parked = ParkCard(s, env());
    EXPECT_TRUE(row(ScratchSerial));
    EXPECT_TRUE(reporter.messages.empty());
    EXPECT_EQ(s.records->NextFreeSerial(1, 1).value(), 1);   // the scratch record is no record

    // Meanwhile the screens load, print and write back other records.
    (void)ClearCard(s, env());
    s.currentSerial = 3;
    ASSERT_TRUE(LoadRecordBySerial(s, env(), 3).ok());
    s.printStatus = 1;
    // With savePhotos false, only the row is written, including the new print status.
    ASSERT_TRUE(SaveRecord(s, env(), {.savePhotos = false}).ok());
    (void)ClearCard(s, env());

    // TakeBackCard restores the parked serial 12, fields, photo and signature and sets
    // loadedRecord to ScratchSerial. It removes the scratch row and its photo file.
    TakeBackCard(s, env(), parked);
    EXPECT_EQ(s.currentSerial, 12);
    EXPECT_EQ(s.loadedRecord, ScratchSerial);
    EXPECT_EQ(s.fields.values[1], QStringLiteral("Half typed"));
    EXPECT_FALSE(s.photoAEmpty);
    EXPECT_NEAR(s.photo(1)->image.image().pixelColor(5, 5).blue(), 220, 12);
    EXPECT_EQ(s.signatureBuffer->count, 1);
    EXPECT_FALSE(row(ScratchSerial));
    EXPECT_FALSE(QFile::exists(photoPath(ScratchSerial)));

    ASSERT_TRUE(SaveRecord(s, env()).ok());   // a card without a record yet: no question
    EXPECT_TRUE(reporter.messages.empty());
    EXPECT_EQ(row(12)->values[1], QStringLiteral("Half typed"));
}

TEST_F(RecordStoreTest, DeleteRemovesRowAndFiles)
{
    ASSERT_TRUE(saveAs(2, QStringLiteral("Gone")).ok());
    const QString photo = photoPath(2);
    const QString sig = RecordFilePath(s, s, CardRegistry(tmp.home()), 1, 2, QStringLiteral(".SIG"),
                                       {.withLetter = false, .createDirectories = false}).path;
    ASSERT_TRUE(QFile::exists(photo));
    ASSERT_TRUE(QFile::exists(sig));
    // A .TPI file with the signature's stem is placed beside it, so the delete must remove that
    // file as well.
    tmp.write(QDir(tmp.dir()).relativeFilePath(sig.chopped(4) + QStringLiteral(".TPI")), "thumb");
    EXPECT_TRUE(DeleteRecord(s, env(), 2).value());
    EXPECT_FALSE(row(2));
    EXPECT_FALSE(QFile::exists(photo));
    EXPECT_FALSE(QFile::exists(sig));
    EXPECT_FALSE(QFile::exists(sig.chopped(4) + QStringLiteral(".TPI")));
    // A second delete returns false, because no row is left.
    EXPECT_FALSE(DeleteRecord(s, env(), 2).value());
}

// What a save cut short leaves: files under their staged names and the
// journal. Recovery finishes the save when its row was committed and undoes
// it when not, inside a run of saves too.
TEST_F(RecordStoreTest, RecoveryCompletesOrUndoesAnInterruptedSave)
{
    setPhoto(qRgb(250, 250, 0));
    ASSERT_TRUE(saveAs(8, QStringLiteral("Old")).ok());
    const QByteArray oldPhoto = tmp.read(QDir(tmp.dir()).relativeFilePath(photoPath(8)));

    for (const bool committed : {false, true}) {
        SCOPED_TRACE(committed ? "row committed" : "row not committed");
        setPhoto(committed ? qRgb(0, 0, 250) : qRgb(0, 250, 0));
        s.fields.values[1] = committed ? QStringLiteral("New") : QStringLiteral("Lost");
        // FillRecordFields builds the row that a save of serial 8 would write. Its digest heads
        // the journal below, which is how a load can tell whether that row was committed.
        const RecordRow newRow = FillRecordFields(s, env(), 8, {});
        auto staged = WritePhotoFile(s, CardRegistry(tmp.home()), 1, 8);
        ASSERT_TRUE(staged.ok());
        // The journal as a save writes it before committing its row.
        ASSERT_TRUE(committed ? s.records->WriteRecord(newRow).ok() : true);
        // A save can also stop after some of its files were renamed: the
        // signature staged and already in place, the photo still staged.
        s.signatureBuffer->count = committed ? 5 : 6;
        // The signature count differs per pass. After recovery the committed pass checks for 5.
        auto stagedSignature = WriteSignatureFile(s, CardRegistry(tmp.home()), 8);
        ASSERT_TRUE(stagedSignature.ok());
        if (committed) {
            ASSERT_TRUE(platform::ReplaceFile(stagedSignature->staged, stagedSignature->final).ok());
        }
        const QString journal = StagedName(RecordFilePath(s, s, CardRegistry(tmp.home()), 1, 8, QStringLiteral(".PND"),
                                                          {.withLetter = false})
                                               .path);
        QFile j(journal);
        ASSERT_TRUE(j.open(QIODevice::WriteOnly));
        // A line naming files outside the record is never acted on.
        const QString outside = tmp.file(QStringLiteral("elsewhere/keep.txt"));
        const QString outsideStaged = StagedName(outside);
        tmp.write(QStringLiteral("elsewhere/keep.txt"), "keep");
        tmp.write(QDir(tmp.dir()).relativeFilePath(outsideStaged), "other");
        // After the digest, each journal line is a staged path, a tab and a final path. The third
        // line names a pair outside the record's directory.
        j.write(RecordDigest(newRow) + '\n' + staged->staged.toUtf8() + '\t' + staged->final.toUtf8() + '\n'
                + stagedSignature->staged.toUtf8() + '\t' + stagedSignature->final.toUtf8() + '\n'
                + outsideStaged.toUtf8() + '\t' + outside.toUtf8() + '\n');
        j.close();

        s.currentSerial = 8;
        // An import's run of saves looks at each record directory once; one
        // with a journal in it is recovered all the same.
        std::optional<RecordRun> run;
        // Only the committed pass loads inside a RecordRun, so recovery is checked both with and
        // without a run's single listing of the directory.
        if (committed)
            run.emplace(s);
        ASSERT_TRUE(LoadRecordBySerial(s, env(), 8).ok());
        run.reset();
        EXPECT_EQ(tmp.read(QStringLiteral("elsewhere/keep.txt")), QByteArray("keep"));
        // The outside staged file is still there and is removed by the test, so that leftovers
        // judges only the record's own files.
        EXPECT_TRUE(QFile::exists(outsideStaged));
        QFile::remove(outsideStaged);
        EXPECT_TRUE(leftovers().isEmpty());
        const QColor c = s.photo(1)->image.image().pixelColor(5, 5);
        // Committed: the new name, the blue photo and the 5-point signature are in place. Not
        // committed: the old name and the old photo bytes remain.
        if (committed) {
            EXPECT_EQ(s.fields.values[1], QStringLiteral("New"));
            EXPECT_NEAR(c.blue(), 250, 12);
            EXPECT_EQ(s.signatureBuffer->count, 5);
        } else {
            EXPECT_EQ(s.fields.values[1], QStringLiteral("Old"));
            EXPECT_EQ(tmp.read(QDir(tmp.dir()).relativeFilePath(photoPath(8))), oldPhoto);
        }
    }
}

// A run lists a record directory once for the files records lack; a file
// whose name differs in case is found all the same, and what the run writes
// itself is seen at once.
TEST_F(RecordStoreTest, ARunFindsRecordFilesWhoseNamesDifferInCase)
{
    const auto signaturePath = [&](long long serial) {
        return RecordFilePath(s, s, CardRegistry(tmp.home()), 1, serial, QStringLiteral(".SIG"),
                              {.withLetter = false, .createDirectories = false})
            .path;
    };
    for (const int serial : {3, 4}) {
        newCard();
        s.signatureBuffer->count = serial;
        ASSERT_TRUE(saveAs(serial, QStringLiteral("Signed")).ok());
    }
    // Record 3 loses its signature file, and record 4's is renamed with a lower-case .sig.
    ASSERT_TRUE(QFile::remove(signaturePath(3)));
    const QString upper = signaturePath(4);
    const QString lower = upper.chopped(4) + QStringLiteral(".sig");
    ASSERT_TRUE(QFile::rename(upper, lower));

    const auto load = [&](long long serial) {
        s.currentSerial = serial;
        return LoadRecordBySerial(s, env(), serial).ok();
    };
    const RecordRun run(s);
    ASSERT_TRUE(load(3));   // lists the directory: no signature
    EXPECT_EQ(s.signatureBuffer->count, 0);
    ASSERT_TRUE(load(4));
    EXPECT_EQ(s.signatureBuffer->count, 4);

    // Saved within the run: record 4's signature replaces the one found, and
    // record 3's new one is read back.
    s.signatureBuffer->count = 6;
    // Saving 4 within the run replaces the lower-case file that was found. It does not add an
    // upper-case file beside it.
    ASSERT_TRUE(saveAs(4, QStringLiteral("Again")).ok());
    EXPECT_TRUE(QFile::exists(lower));
    EXPECT_FALSE(QFile::exists(upper));
    ASSERT_TRUE(load(3));
    s.signatureBuffer->count = 2;
    ASSERT_TRUE(saveAs(3, QStringLiteral("Signed now")).ok());
    ASSERT_TRUE(load(4));
    // Both counts come from what the run itself wrote, not from the listing taken before.
    EXPECT_EQ(s.signatureBuffer->count, 6);
    ASSERT_TRUE(load(3));
    EXPECT_EQ(s.signatureBuffer->count, 2);
}

// The key search is exact and case-blind: wildcard characters are plain, and
// only trailing blanks are ignored.
TEST_F(RecordStoreTest, KeySearchIsExactWithoutRegardToCase)
{
    const QStringList names{QStringLiteral("Smith"), QStringLiteral("Smithers"), QStringLiteral("7"),
                            QStringLiteral("50%"), QStringLiteral("a_b")};
    for (int i = 0; i < names.size(); ++i) {
        newCard();
        ASSERT_TRUE(saveAs(i + 1, names[i]).ok());
    }
    // A serial of 0 means no match. For example, SMITH with a trailing blank finds Smith, 50%
    // finds only record 4, and 50_ finds nothing, because % and _ are plain characters here. The
    // empty key matches nothing.
    const struct {
        const char* key;
        long long serial;   // 0: none
    } cases[] = {{"smith", 1}, {"SMITH ", 1}, {"Smith%", 0}, {"%", 0}, {"_mith", 0}, {"Smit?", 0}, {"Smit*", 0},
                 {"7 ", 3},    {"7", 3},      {"50%", 4},    {"50_", 0}, {"A_B", 5},  {"a%b", 0},  {"", 0}};
    for (const auto& c : cases) {
        auto found = s.records->FindByKey(2, QString::fromUtf8(c.key));
        ASSERT_TRUE(found.ok()) << found.error().toStdString();
        EXPECT_EQ(found.value() ? found.value()->serial : 0, c.serial) << c.key;
    }
    // Column 99 is unknown, so the search fails instead of returning no record.
    EXPECT_FALSE(s.records->FindByKey(99, QStringLiteral("x")).ok());
}

TEST_F(RecordStoreTest, FlagsAloneChangeAndFlaggedRecordsList)
{
    for (int i = 1; i <= 3; ++i) {
        newCard();
        // Records 1 to 3 get print status 1, 0 and 3.
        s.printStatus = i == 2 ? 0 : i;
        ASSERT_TRUE(saveAs(i, QStringLiteral("n%1").arg(i)).ok());
    }
    const RecordRow before = *row(3);
    // SetPrintStatus reports whether a row changed: true for 3, false for 42, which has no row.
    // Only the flags change, while modified and values stay as they were.
    ASSERT_TRUE(s.records->SetPrintStatus(3, 0).value());
    EXPECT_FALSE(s.records->SetPrintStatus(42, 1).value());
    const RecordRow after = *row(3);
    EXPECT_EQ(after.flags, 0);
    EXPECT_EQ(after.modified, before.modified);
    EXPECT_EQ(after.values, before.values);
    const auto flagged = s.records->FlaggedRecords().value();
    ASSERT_EQ(flagged.size(), 1u);
    // After 3 is set to 0, only record 1 still has a non-zero flag, so it alone is listed.
    EXPECT_EQ(flagged[0].serial, 1);
}

// The second photo slot (here a thumbprint) is written, read back and
// deleted with the record, beside the first.
TEST_F(CardFixture, SecondPhotoSlotFollowsTheRecord)
{
    carddb::CardBuilder card;
    card.userField(QStringLiteral("Name"), 1, 30, 20, 5);
    card.photo(QLatin1Char('a'), QStringLiteral("Face"), 1, 1, 20, 25);
    carddb::ObjectRow thumb;
    thumb.fieldType = carddb::StoredCode(carddb::FieldType::Thumbprint);
    thumb.width = 10;
    thumb.height = 12;
    card.object(thumb);
    addCard(QStringLiteral("Two"), card);
    CardState s;
    load(s, QStringLiteral("Two"));
    // The thumbprint object counts as a second photo slot beside Face.
    ASSERT_EQ(s.photoObjects(), 2);
    (void)ClearCard(s, env());

    const QRgb colours[] = {qRgb(200, 20, 20), qRgb(20, 20, 200)};
    for (int slot = 1; slot <= 2; ++slot) {
        QImage picture(60, 72, QImage::Format_RGB888);
        picture.fill(colours[slot - 1]);
        ASSERT_TRUE(s.photo(slot)->image.assign(picture).ok());
    }
    s.currentSerial = 4;
    s.fields.values[1] = QStringLiteral("Ann");
    ASSERT_TRUE(SaveRecord(s, env()).ok()) << reporter.texts().join(u'|').toStdString();
    const CardRegistry registry(tmp.home());
    const QString first = RecordFilePath(s, s, registry, 1, 4, QStringLiteral(".JPG"), {.createDirectories = false}).path;
    const QString second = RecordFilePath(s, s, registry, 2, 4, QStringLiteral(".JPG"), {.createDirectories = false}).path;
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("4a.JPG"));    // the slots' letters
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("4t.JPG"));
    ASSERT_TRUE(QFile::exists(first));
    ASSERT_TRUE(QFile::exists(second));

    (void)ClearCard(s, env());
    s.currentSerial = 4;
    ASSERT_TRUE(LoadRecordBySerial(s, env(), 4).ok());
    EXPECT_FALSE(s.photoAEmpty);
    EXPECT_FALSE(s.photoBEmpty);
    for (int slot = 1; slot <= 2; ++slot) {
        const QImage loaded = s.photo(slot)->image.image();
        ASSERT_FALSE(loaded.isNull()) << slot;
        const QColor centre = loaded.pixelColor(loaded.width() / 2, loaded.height() / 2);
        EXPECT_NEAR(centre.red(), qRed(colours[slot - 1]), 12) << slot;
        EXPECT_NEAR(centre.blue(), qBlue(colours[slot - 1]), 12) << slot;
    }

    EXPECT_TRUE(DeleteRecord(s, env(), 4).value());
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(second));
}

// A killed save's journal and staged photo are thrown away by the next save
// of that serial, never put in place, even when its row was committed.
TEST_F(RecordStoreTest, NextSaveDiscardsWhatAKilledSaveLeft)
{
    setPhoto(qRgb(250, 250, 0));
    ASSERT_TRUE(saveAs(8, QStringLiteral("Old")).ok());

    setPhoto(qRgb(0, 0, 250));
    s.fields.values[1] = QStringLiteral("Killed");
    const RecordRow killedRow = FillRecordFields(s, env(), 8, {});
    auto staged = WritePhotoFile(s, CardRegistry(tmp.home()), 1, 8);
    ASSERT_TRUE(staged.ok());
    // The row is committed with its journal and staged photo present, which is what a save killed
    // before renaming leaves.
    ASSERT_TRUE(s.records->WriteRecord(killedRow).ok());
    const QString journal = StagedName(
        RecordFilePath(s, s, CardRegistry(tmp.home()), 1, 8, QStringLiteral(".PND"), {.withLetter = false}).path);
    tmp.write(QDir(tmp.dir()).relativeFilePath(journal),
              RecordDigest(killedRow) + '\n' + staged->staged.toUtf8() + '\t' + staged->final.toUtf8() + '\n');

    setPhoto(qRgb(0, 250, 0));
    // The next save of 8 throws away the staged blue photo and the journal, and the green photo it
    // writes itself is the one that loads.
    ASSERT_TRUE(saveAs(8, QStringLiteral("Next")).ok());
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u'|').toStdString();
    EXPECT_EQ(row(8)->values[1], QStringLiteral("Next"));
    s.currentSerial = 8;
    ASSERT_TRUE(LoadRecordBySerial(s, env(), 8).ok());
    const QColor c = s.photo(1)->image.image().pixelColor(5, 5);
    EXPECT_NEAR(c.green(), 250, 12);
    EXPECT_NEAR(c.blue(), 0, 12);
}

// A journal under the plain name comes from an older version that may still
// be saving elsewhere: left alone while recent, acted on once stale.
TEST_F(RecordStoreTest, APlainNamedJournalIsActedOnOnlyWhenStale)
{
    setPhoto(qRgb(250, 250, 0));
    ASSERT_TRUE(saveAs(8, QStringLiteral("Old")).ok());
    setPhoto(qRgb(0, 0, 250));
    const RecordRow row8 = *row(8);
    auto staged = WritePhotoFile(s, CardRegistry(tmp.home()), 1, 8);
    ASSERT_TRUE(staged.ok());
    const QString journal =
        RecordFilePath(s, s, CardRegistry(tmp.home()), 1, 8, QStringLiteral(".PND"), {.withLetter = false}).path;
    tmp.write(QDir(tmp.dir()).relativeFilePath(journal),
              RecordDigest(row8) + '\n' + staged->staged.toUtf8() + '\t' + staged->final.toUtf8() + '\n');

    s.currentSerial = 8;
    ASSERT_TRUE(LoadRecordBySerial(s, env(), 8).ok());
    // While the journal is recent, the load leaves it and the staged photo alone and still shows
    // the old yellow photo.
    EXPECT_TRUE(QFile::exists(journal));
    EXPECT_TRUE(QFile::exists(staged->staged));
    EXPECT_NEAR(s.photo(1)->image.image().pixelColor(5, 5).red(), 250, 12);   // still the old photo

    QFile aged(journal);
    ASSERT_TRUE(aged.open(QIODevice::ReadWrite));
    // Backdating the journal to twice ForeignLeftoverSeconds makes it stale. Row 8 still matches
    // the digest, so the next load completes the save and puts the blue photo in place.
    ASSERT_TRUE(aged.setFileTime(QDateTime::currentDateTime().addSecs(-2 * ForeignLeftoverSeconds),
                                 QFileDevice::FileModificationTime));
    aged.close();
    ASSERT_TRUE(LoadRecordBySerial(s, env(), 8).ok());
    EXPECT_FALSE(QFile::exists(journal));
    EXPECT_FALSE(QFile::exists(staged->staged));
    EXPECT_NEAR(s.photo(1)->image.image().pixelColor(5, 5).blue(), 250, 12);   // put in place
}

// A link standing at a staged name, or a directory of the record's tree
// replaced by a link, never makes a save write outside the photo directory.
TEST_F(RecordStoreTest, StagedFilesNeverFollowALink)
{
    const QString outside = tmp.file(QStringLiteral("elsewhere/victim.txt"));
    tmp.write(QStringLiteral("elsewhere/victim.txt"), "keep");

    // A link at this process's staged photo name and staged journal name.
    const QString photo = photoPath(9);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(photo).path()));
    // Links stand at serial 9's staged photo name and staged journal name. The save still
    // succeeds, the outside file keeps its text, and the final photo is a real file.
    ASSERT_TRUE(QFile::link(outside, StagedName(photo)));
    const QString journal = StagedName(
        RecordFilePath(s, s, CardRegistry(tmp.home()), 1, 9, QStringLiteral(".PND"), {.withLetter = false}).path);
    ASSERT_TRUE(QFile::link(outside, journal));
    setPhoto(qRgb(0, 250, 0));
    ASSERT_TRUE(saveAs(9, QStringLiteral("Linked")).ok()) << reporter.texts().join(u'|').toStdString();
    EXPECT_EQ(tmp.read(QStringLiteral("elsewhere/victim.txt")), QByteArray("keep"));
    EXPECT_FALSE(QFileInfo(photo).isSymLink());
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u'|').toStdString();

    // The tree's last directory of serial 0x10 replaced by a link to elsewhere.
    newCard();
    const QString treePhoto = photoPath(0x10);
    const QString treeDir = QFileInfo(treePhoto).path();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(treeDir).path()));
    // Serial 0x10's last tree directory becomes a link to the outside directory. The save is
    // refused with the photo message, and no row is written. Nothing new appears in that
    // directory.
    ASSERT_TRUE(QFile::link(QFileInfo(outside).path(), treeDir));
    reporter.messages.clear();
    EXPECT_FALSE(saveAs(0x10, QStringLiteral("Escaped")).ok());
    EXPECT_EQ(reporter.texts(), QStringList{QStringLiteral("Unable to save the photo for this card.")});
    EXPECT_FALSE(row(0x10));
    EXPECT_EQ(QDir(QFileInfo(outside).path()).entryList(QDir::Files), QStringList{QStringLiteral("victim.txt")});
}
