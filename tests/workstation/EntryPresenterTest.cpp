/*
 * Tests EntryPresenter against the EntryFixture card by driving it as the screen would. Results
 * are checked through the session's card state, the record store and the RecordingReporter, whose
 * queued answers reply to each prompt in turn. The tests cover key-field checks, serial
 * validation, saving, search, prompts on leaving, batches, photos and chip encoding. EntrySearch
 * first saves a fixed set of names. ChipEntry and AbsecChipEntry add a chip object to the design,
 * and the latter also gives settings that select the Absec encoder, which a shell script in the
 * temporary home plays.
 */
#include "tests/workstation/EntryFixture.h"

#include "render/encoding/ChipEncoder.h"
#include "render/formats/DateText.h"
#include "workstation/EntryTexts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <map>

using entrytest::EntryFixture;
using platform::Message;
using workstation::Command;
using workstation::EntryScreen;
using workstation::KeyCheck;

namespace {

TEST_F(EntryFixture, KeyFlagsComeFromTheDesign)
{
    // Only Name was given keyField in SetUp; slot 0 is the date, so the four slots are Date, Name,
    // Code and Address.
    EXPECT_TRUE(workstation::IsKeySlot(session->card(), 1));
    EXPECT_FALSE(workstation::IsKeySlot(session->card(), 2));
    EXPECT_EQ(workstation::SlotCaption(session->card(), 0), QStringLiteral("Date"));
    EXPECT_EQ(workstation::SlotCaption(session->card(), 1), QStringLiteral("Name"));
    EXPECT_EQ(entry->slotCount(), 4);
}

TEST_F(EntryFixture, SaveWritesTheRecordUnderTheSerialShown)
{
    // The session holds the serial before anything is typed, and the test finds the saved record
    // by it.
    const long long serial = session->card().currentSerial;
    ASSERT_GT(serial, 0);
    EXPECT_EQ(entry->serialText(), workstation::SerialFieldText(serial));
    type(QStringLiteral("Ann Lee"), QStringLiteral("X-7"), QStringLiteral("1 High St\r\nLeeds"));
    // Typing alone marks the card unsaved and adds the " *" marker to the frame title; saving
    // clears both.
    EXPECT_FALSE(session->card().cardSaved);
    EXPECT_TRUE(session->frameTitle().endsWith(QStringLiteral(" *")));

    ASSERT_TRUE(entry->saveCard()) << reporter.texts().join(u'|').toStdString();
    const auto row = record(serial);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->values[1], QStringLiteral("Ann Lee"));
    EXPECT_EQ(row->values[2], QStringLiteral("X-7"));
    // The multi-line text is stored with its CRLF line break intact.
    EXPECT_EQ(row->values[3], QStringLiteral("1 High St\r\nLeeds"));
    EXPECT_TRUE(session->card().cardSaved);
    EXPECT_FALSE(session->frameTitle().endsWith(QStringLiteral(" *")));
}

TEST_F(EntryFixture, KeyFieldCheckStopsEachCommandWithItsOwnMessage)
{
    struct Case {
        QString name;
        KeyCheck check;
        std::function<bool()> command;
    };
    // Both cases type an empty Name, so each command must stop with exactly one information
    // message worded for that command.
    const Case cases[] = {
        {{}, KeyCheck::Save, [&] { return entry->saveCard(); }},
        {{}, KeyCheck::Print, [&] { return entry->printCurrentCard(); }},
    };
    for (const Case& c : cases) {
        reporter.messages.clear();
        type(c.name);
        EXPECT_FALSE(c.command());
        ASSERT_EQ(reporter.messages.size(), 1u);
        EXPECT_EQ(reporter.messages[0].text, workstation::KeyFieldsText(c.check));
        EXPECT_EQ(reporter.messages[0].icon, Message::Icon::Information);
    }
    // Neither refused command wrote a record or reached the printer selector.
    EXPECT_FALSE(record(session->card().currentSerial));
    EXPECT_EQ(printers.asked, 0);

    // On the simple screen, saveAndPrint has its own wording of the key-field message.
    open(EntryScreen::Simple);
    type({});
    EXPECT_FALSE(entry->saveAndPrint());
    EXPECT_EQ(reporter.messages.back().text,
              QStringLiteral("All key fields must be entered\nbefore you can save and print."));

    // Spaces are not empty.
    reporter.messages.clear();
    type(QStringLiteral("   "));
    EXPECT_TRUE(entry->saveCard());
    EXPECT_TRUE(reporter.messages.empty()) << reporter.texts().join(u'|').toStdString();
}

TEST_F(EntryFixture, SerialOutsideTheRangeIsRestoredWithTheMessage)
{
    const long long before = session->card().currentSerial;
    // Zero, a value past the range, a negative and a non-number all get the same stop message, and
    // both the serial and its field text return to the earlier value.
    for (const char* typed : {"0", "99999999", "-5", "twelve"}) {
        reporter.messages.clear();
        entry->setSerialText(QString::fromLatin1(typed));
        EXPECT_FALSE(entry->commit()) << typed;
        ASSERT_EQ(reporter.messages.size(), 1u) << typed;
        EXPECT_EQ(reporter.messages[0].text, workstation::SerialTooLargeText());
        EXPECT_EQ(reporter.messages[0].icon, Message::Icon::Stop);
        EXPECT_EQ(session->card().currentSerial, before);
        EXPECT_EQ(entry->serialText(), workstation::SerialFieldText(before));
    }
    entry->setSerialText(QStringLiteral("99999998"));   // the highest with an increment of 1
    EXPECT_TRUE(entry->commit());
    EXPECT_EQ(entry->serialText(), QStringLiteral("99999998"));

    // A serial typed on the advanced screen is the one saved.
    entry->setSerialText(QStringLiteral("4711"));
    type(QStringLiteral("Bo"));
    ASSERT_TRUE(entry->saveCard());
    EXPECT_TRUE(record(4711));
}

TEST_F(EntryFixture, FailedSaveKeepsTheTypedCardUnsaved)
{
    // Longer than the column holds: the store refuses it.
    type(QString(300, QLatin1Char('n')));
    // The refused save leaves the 300 typed characters in the slot, keeps the card unsaved and
    // writes no record.
    EXPECT_FALSE(entry->saveCard());
    EXPECT_FALSE(reporter.messages.empty());
    EXPECT_FALSE(session->card().cardSaved);
    EXPECT_EQ(entry->fieldText(1).size(), 300);
    EXPECT_FALSE(record(session->card().currentSerial));
}

TEST_F(EntryFixture, FunctionKeysInsertTheirMacros)
{
    struct Case {
        int key;
        int modifier;
        QString text;
    } const cases[] = {
        {3, 0, QStringLiteral("Plain")},
        {3, 16, QStringLiteral("Shifted")},
        {3, 17, QStringLiteral("Controlled")},
        {3, 33, QStringLiteral("Plain")},   // Shift and Ctrl together
        {4, 0, {}},
        {10, 0, {}},
    };
    // F3 with modifiers 0, 16 and 17 gives the three ini entries, 33 falls back to the plain
    // macro, and keys with no ini entry give empty text.
    for (const Case& c : cases)
        EXPECT_EQ(entry->functionKeyText(c.key, c.modifier), c.text) << c.key << ' ' << c.modifier;
    // F11 gives today's date formatted for the session's country code rather than an ini macro.
    EXPECT_EQ(entry->functionKeyText(11, 0), render::TodayText(session->env().regional.countryCode));
    // F12 gives the time as one or two hour digits, two minute digits and am or pm, e.g. "9:05
    // am".
    EXPECT_TRUE(entry->functionKeyText(12, 0).contains(QRegularExpression(QStringLiteral("^\\d{1,2}:\\d\\d [ap]m$"))));
}

TEST_F(EntryFixture, DatePickerOpensForTheDateSlotOnlyWhenTyped)
{
    int asked = 0;
    // The picker callback counts its calls and always answers the stored date text.
    entry = std::make_unique<workstation::EntryPresenter>(
        *session,
        workstation::EntryServices{reporter, &printers, nullptr,
                                   [&](QString& picked) {
                                       ++asked;
                                       picked = QStringLiteral("02,29,2024");
                                       return true;
                                   },
                                   {}},
        EntryScreen::Advanced);
    entry->setFieldText(1, QStringLiteral("Name"));
    // With the third argument true the picker is not asked; the call without it that follows asks
    // exactly once.
    entry->setFieldText(0, QStringLiteral("x"), true);
    EXPECT_EQ(asked, 0);
    entry->setFieldText(0, QStringLiteral("y"));
    EXPECT_EQ(asked, 1);
    // The picked stored text replaces what was typed, shown in display form for the country code.
    EXPECT_EQ(entry->fieldText(0), render::StoredToDisplay(QStringLiteral("02,29,2024"),
                                                           session->env().regional.countryCode));
}

TEST_F(EntryFixture, NextFieldWalksTheSlotsAndBreaksLinesInMultiLineSlots)
{
    entry->focusSlot(0);
    // From Date, nextField moves focus to Name, and two more calls reach Address in slot 3.
    EXPECT_EQ(entry->nextField(), workstation::NextFieldAction::MoveFocus);
    EXPECT_EQ(entry->currentSlot(), 1);
    entry->nextField();
    entry->nextField();
    EXPECT_EQ(entry->currentSlot(), 3);
    // In the multi-line slot nextField asks for a line break, and focus stays where it is.
    EXPECT_EQ(entry->nextField(), workstation::NextFieldAction::LineBreak);   // "Address"
    EXPECT_EQ(entry->currentSlot(), 3);
}

// Records whose names the search must tell apart.
class EntrySearch : public EntryFixture {
protected:
    // Saves each name as its own record and remembers its serial; marking the card saved and
    // setting the default answer to No keep newCard from saving it again if it asks.
    void SetUp() override
    {
        EntryFixture::SetUp();
        // The names make the apostrophe, per cent and underscore behave differently in the search
        // pattern.
        for (const char* name : {"O'Brien", "Oxford", "50% off", "50x off", "O_Neil", "Smith", "O'Neil"}) {
            type(QString::fromUtf8(name));
            ASSERT_TRUE(entry->saveCard()) << name;
            serials[QString::fromUtf8(name)] = session->card().currentSerial;
            reporter.answer = Message::Answer::No;
            session->card().cardSaved = true;
            entry->newCard();
        }
    }

    // Types the search text with Code empty, resets loadedRecord to -1 so a miss shows, then
    // collects Name from the first match and each further match until canSearchNext turns false.
    QStringList walk(const QString& typed)
    {
        QStringList found;
        type(typed, {});
        session->card().loadedRecord = -1;
        entry->searchFirst();
        if (session->card().loadedRecord == -1)
            return found;
        found << entry->fieldText(1);
        while (entry->canSearchNext()) {
            entry->searchNext();
            found << entry->fieldText(1);
        }
        return found;
    }

    std::map<QString, long long> serials;
};

TEST_F(EntrySearch, FirstAndNextWalkTheMatchesInSerialOrder)
{
    struct Case {
        QString typed;
        QStringList found;
    } const cases[] = {
        {QStringLiteral("o'"), {QStringLiteral("O'Brien"), QStringLiteral("Oxford"), QStringLiteral("O_Neil"),
                                QStringLiteral("O'Neil")}},   // an apostrophe is any one character
        {QStringLiteral("50%"), {QStringLiteral("50% off")}},  // per cent is itself
        {QStringLiteral("O_"), {QStringLiteral("O_Neil")}},
        {QStringLiteral("S*h"), {QStringLiteral("Smith")}},
        {QStringLiteral("'); DROP TABLE CONTENTS; --"), {}},
    };
    // Matching is a case-insensitive prefix: "o'" finds four names in save order, "50%" and "O_"
    // take those characters literally, and "*" spans any run, so "S*h" finds Smith.
    for (const Case& c : cases)
        EXPECT_EQ(walk(c.typed), c.found) << c.typed.toStdString();
    // The SQL-shaped text finds nothing, and the record count shows the store still holds every
    // saved record.
    EXPECT_EQ(session->card().records->AllRecords().value().size(), serials.size());
}

TEST_F(EntrySearch, MatchLoadsTheRecordAsSaved)
{
    type(QStringLiteral("smi"), {});
    entry->searchFirst();
    // A match loads that record, shows its serial and counts as saved, since nothing differs from
    // the store.
    EXPECT_EQ(session->card().loadedRecord, serials[QStringLiteral("Smith")]);
    EXPECT_EQ(entry->serialText(), workstation::SerialFieldText(serials[QStringLiteral("Smith")]));
    EXPECT_TRUE(session->card().cardSaved);
    // Smith is the only match for "smi", so no further search is offered.
    EXPECT_FALSE(entry->canSearchNext());
}

TEST_F(EntryFixture, NewCardAsksBeforeDroppingTypedText)
{
    type(QStringLiteral("Unsaved"));
    const long long serial = session->card().currentSerial;
    // Cancel on the yes/no/cancel not-saved question keeps the typed text.
    reporter.answers = {Message::Answer::Cancel};
    entry->newCard();
    EXPECT_EQ(entry->fieldText(1), QStringLiteral("Unsaved"));
    EXPECT_EQ(reporter.messages.back().text, workstation::NotSavedQuestionText());
    EXPECT_EQ(reporter.messages.back().buttons, Message::Buttons::YesNoCancel);

    // Yes saves under the old serial, then clears the fields, moves to a higher serial and leaves
    // no record loaded.
    reporter.answers = {Message::Answer::Yes};
    entry->newCard();
    EXPECT_TRUE(record(serial));
    EXPECT_TRUE(entry->fieldText(1).isEmpty());
    EXPECT_GT(session->card().currentSerial, serial);
    EXPECT_EQ(session->card().loadedRecord, -1);

    type(QStringLiteral("Binned"));
    // bin asks as well: No keeps the text and Yes clears it.
    reporter.answers = {Message::Answer::No};
    entry->bin();
    EXPECT_EQ(entry->fieldText(1), QStringLiteral("Binned"));
    reporter.answers = {Message::Answer::Yes};
    entry->bin();
    EXPECT_TRUE(entry->fieldText(1).isEmpty());
}

TEST_F(EntryFixture, LeavingAsksForAnUnsavedPhoto)
{
    EXPECT_TRUE(entry->confirmLeave());   // nothing taken or typed
    EXPECT_TRUE(reporter.messages.empty());
    QImage picture(40, 50, QImage::Format_RGB888);
    picture.fill(Qt::red);
    ASSERT_TRUE(entry->pastePicture(picture));
    // The first leave gets Cancel and stays; the second gets No and leaves without saving the
    // pasted photo.
    reporter.answers = {Message::Answer::Cancel, Message::Answer::No};
    EXPECT_FALSE(entry->confirmLeave());
    EXPECT_TRUE(entry->confirmLeave());
    // Yes saves, and a failed save keeps the window.
    reporter.answers = {Message::Answer::Yes};
    EXPECT_FALSE(entry->confirmLeave());   // the key field "Name" is empty
    type(QStringLiteral("Kept"));
    reporter.answers = {Message::Answer::Yes};
    // With Name typed, Yes saves the card and leaving is allowed.
    EXPECT_TRUE(entry->confirmLeave());
    EXPECT_TRUE(record(session->card().currentSerial));
}

TEST_F(EntryFixture, BatchFeedsRecordsUntilUsedUpOrRefused)
{
    std::vector<long long> saved;
    // Saves A, B and C first, so the batch has serials to load.
    for (const char* name : {"A", "B", "C"}) {
        type(QString::fromLatin1(name));
        ASSERT_TRUE(entry->saveCard());
        saved.push_back(session->card().currentSerial);
        entry->newCard();
    }
    open(EntryScreen::Simple);
    entry->loadBatch(saved);
    EXPECT_TRUE(session->frameTitle().contains(QStringLiteral("[Batch mode]")));

    reporter.answers = {Message::Answer::Yes};
    // The queued Yes answers the prompt, and the first record, A, is loaded.
    entry->nextInBatch();
    EXPECT_EQ(entry->fieldText(1), QStringLiteral("A"));
    // Save in batch mode goes on to the next record; No ends the batch.
    reporter.answers = {Message::Answer::No};
    ASSERT_TRUE(entry->saveCard());
    EXPECT_EQ(reporter.messages.back().text, workstation::BatchCancelledText());
    // After No the batch is inactive with nothing remaining, the title loses its marker and no
    // record stays loaded.
    EXPECT_FALSE(session->entry().batch.active());
    EXPECT_EQ(session->entry().batch.remaining(), 0);
    EXPECT_FALSE(session->frameTitle().contains(QStringLiteral("[Batch mode]")));
    EXPECT_EQ(session->card().loadedRecord, -1);

    // A one-record batch: saving C leaves none remaining and reports completion.
    entry->loadBatch({saved[2]});
    reporter.answers = {Message::Answer::Yes, Message::Answer::Yes};
    entry->nextInBatch();
    EXPECT_EQ(entry->fieldText(1), QStringLiteral("C"));
    ASSERT_TRUE(entry->saveCard());
    EXPECT_EQ(reporter.messages.back().text, workstation::BatchCompletedText());
    EXPECT_FALSE(session->entry().batch.active());
}

TEST_F(EntryFixture, SixteenBitPictureBecomesThePhotoWithoutLeavingAFile)
{
    // A 16-bit RGB picture is accepted and kept at its size, and the red channel at one pixel
    // shows the colour survived conversion.
    QImage picture(64, 80, QImage::Format_RGB16);
    picture.fill(QColor(200, 40, 40));
    EXPECT_FALSE(entry->hasPhoto());
    ASSERT_TRUE(entry->pastePicture(picture));
    EXPECT_TRUE(entry->hasPhoto());
    // Pasting marks photo A and the card as filled, and the card as unsaved.
    EXPECT_FALSE(session->card().photoAEmpty);
    EXPECT_FALSE(session->entry().cardEmpty);
    EXPECT_FALSE(session->card().cardSaved);
    const QImage stored = entry->currentPicture();
    EXPECT_EQ(stored.size(), picture.size());
    EXPECT_GT(qRed(stored.pixel(10, 10)), 150);
    // No .bmp file is left in the temporary directory after pasting.
    EXPECT_TRUE(QDir(tmp.dir()).entryList({QStringLiteral("*.bmp")}, QDir::Files).isEmpty());
    EXPECT_TRUE(entry->canRun(Command::CopyPicture));
}

TEST_F(EntryFixture, CropDragStaysInsideThePicture)
{
    QImage wide(400, 100, QImage::Format_RGB888);
    wide.fill(Qt::gray);
    ASSERT_TRUE(entry->pastePicture(wide));
    // The 400x100 picture gets a crop narrower than itself, so moveCrop can shift it sideways.
    const QRect before = session->card().currentPhoto()->crop;
    ASSERT_LT(before.width(), 400);
    entry->moveCrop(30);
    EXPECT_EQ(session->card().currentPhoto()->crop.left(), before.left() + 30);
    // Moves past an edge stop there: the right edge at pixel 399, the left at 0, and the crop size
    // never changes.
    entry->moveCrop(10000);
    EXPECT_EQ(session->card().currentPhoto()->crop.right(), 399);
    entry->moveCrop(-10000);
    EXPECT_EQ(session->card().currentPhoto()->crop.left(), 0);
    EXPECT_EQ(session->card().currentPhoto()->crop.size(), before.size());
}

class ChipEntry : public EntryFixture {
protected:
    // Set in the constructor so that SetUp adds the chip object.
    ChipEntry() { chipCard = true; }
};

TEST_F(ChipEntry, PrintLocksTheCardUntilTheChipIsEncodedOrANewCardStarts)
{
    printers.path = tmp.file(QStringLiteral("out/card.pdf"));
    type(QStringLiteral("Chip holder"));
    // Before printing, ordinary commands are allowed and encoding is not.
    for (Command c : {Command::Print, Command::Save, Command::Text, Command::Database})
        EXPECT_TRUE(entry->canRun(c));
    EXPECT_FALSE(entry->canRun(Command::EncodeSmartCard));

    // Printing locks Print, Save, Text and Database and enables encoding until the chip is done.
    ASSERT_TRUE(entry->printCurrentCard()) << reporter.texts().join(u'|').toStdString();
    for (Command c : {Command::Print, Command::Save, Command::Text, Command::Database})
        EXPECT_FALSE(entry->canRun(c));
    EXPECT_TRUE(entry->canRun(Command::EncodeSmartCard));

    entry->encodeChip();   // no encoder chosen: the card is taken as encoded
    EXPECT_TRUE(entry->canRun(Command::Save));
    EXPECT_FALSE(entry->canRun(Command::EncodeSmartCard));

    // A second print locks the card again; newCard then shows the chip-not-encoded message
    // second-last, and after the No answers Save is allowed again.
    entry->printCurrentCard();
    EXPECT_FALSE(entry->canRun(Command::Save));
    reporter.answers = {Message::Answer::No, Message::Answer::No};
    entry->newCard();
    EXPECT_EQ(reporter.messages[reporter.messages.size() - 2].text, workstation::ChipNotEncodedText());
    EXPECT_TRUE(entry->canRun(Command::Save));
}

TEST_F(ChipEntry, MissingAbsecProgramIsReported)
{
    // Encoder kind 1 makes encodeChip look for the Absec program, which this test never writes.
    session->setChipEncoderKind(1);
    printers.path = tmp.file(QStringLiteral("out/card.pdf"));
    type(QStringLiteral("Chip holder"));
    ASSERT_TRUE(entry->printCurrentCard());
    reporter.messages.clear();
    entry->encodeChip();
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0].text, render::AbsecMissingText());
    // The only message is the missing-program text, and the chip stays not encoded.
    EXPECT_FALSE(entry->chipEncoded());
}

// A scanner whose acquisition ends when the test says.
class FakeScanner : public workstation::PhotoScanner {
public:
    // acquire only counts and marks itself busy; the test ends the acquisition by clearing running
    // and calling scannedPicture.
    int acquired = 0;
    bool running = false;
    bool busy() const override { return running; }
    void acquire(capture::PhotoState&) override
    {
        ++acquired;
        running = true;
    }
};

TEST_F(EntryFixture, ScannerPictureArrivesLaterAndSaveWaitsForIt)
{
    host.kind = capture::SourceKind::Twain;
    FakeScanner scanner;
    entry = std::make_unique<workstation::EntryPresenter>(
        *session, workstation::EntryServices{reporter, &printers, &scanner, {}, {}}, EntryScreen::Simple);
    type(QStringLiteral("Scanned"));
    // With the Twain source, Take Picture starts one acquisition; there is no photo yet and Take
    // Picture is disabled.
    entry->run(Command::TakePicture);
    EXPECT_EQ(scanner.acquired, 1);
    EXPECT_FALSE(entry->hasPhoto());
    EXPECT_FALSE(entry->canRun(Command::TakePicture));
    entry->takePicture();   // one acquisition at a time
    EXPECT_EQ(scanner.acquired, 1);
    // Save refuses while the scan runs, and the still-processing message is the only report.
    EXPECT_FALSE(entry->saveCard());
    EXPECT_EQ(reporter.texts(), QStringList{workstation::PhotoStillProcessingText()});

    QImage picture(300, 400, QImage::Format_RGB888);
    picture.fill(Qt::darkGreen);
    // Clearing running before delivering the picture lets the presenter see the scanner idle
    // again.
    scanner.running = false;
    entry->scannedPicture(picture);
    EXPECT_TRUE(entry->hasPhoto());
    EXPECT_TRUE(entry->canRun(Command::TakePicture));
    ASSERT_TRUE(entry->saveCard()) << reporter.texts().join(u'|').toStdString();
}

TEST_F(EntryFixture, AdvancedTakePictureIsEnabledByTheChosenSourceAndTakesNothing)
{
    // The file source enables Take Picture and Download and no camera disables them; Camera stays
    // off on the advanced screen either way.
    for (const auto& [kind, enabled] : {std::pair{capture::SourceKind::File, true},
                                        std::pair{capture::SourceKind::NoCamera, false}}) {
        host.kind = kind;
        // Photo sources are reopened after each change of kind, so the new kind applies, and then
        // a new presenter reads them.
        ASSERT_TRUE(capture::OpenPhotoSources(session->photos(), session->captureEnv()).ok());
        open(EntryScreen::Advanced);
        EXPECT_EQ(entry->canRun(Command::TakePicture), enabled) << kind;
        EXPECT_EQ(entry->canRun(Command::Download), enabled) << kind;
        EXPECT_FALSE(entry->canRun(Command::Camera)) << kind;
    }
    host.kind = capture::SourceKind::File;
    ASSERT_TRUE(capture::OpenPhotoSources(session->photos(), session->captureEnv()).ok());
    open(EntryScreen::Advanced);
    host.files = {QStringLiteral("unused.png")};
    // On the advanced screen, Take Picture asks for no file, so the queued name stays and no photo
    // appears.
    entry->run(Command::TakePicture);
    EXPECT_EQ(host.files.size(), 1u);   // no file asked for
    EXPECT_FALSE(entry->hasPhoto());
}

// A chip card whose settings name the Absec items: "Code" (FIELDINDEX 3)
// is the ID, chosen from list A.
class AbsecChipEntry : public EntryFixture {
protected:
    AbsecChipEntry()
    {
        chipCard = true;
        // The chip settings text as the card's object holds it; ID_TEXT carries the two entries
        // that become the drop-down list.
        chipSettings = QStringLiteral("^NAME^2^TEMPLATE^^ID^3^GROUP^^DIR^ID_SIZE^^GROUP_SIZE^^"
                                      "ID_TEXT^07=Visitor;12=Staff^GROUP_TEXT^^");
    }

    // "Absec" in the program directory: waits, then ends with status.
    void writeAbsec(int status, const char* delay)
    {
        // A shell script that sleeps for delay seconds and exits with status; it is made
        // executable so the encoder can run it.
        tmp.write(QStringLiteral("Absec"), "#!/bin/sh\nsleep " + QByteArray(delay) + "\nexit "
                                               + QByteArray::number(status) + "\n");
        QFile::setPermissions(tmp.file(QStringLiteral("Absec")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

TEST_F(AbsecChipEntry, TheCardsChipSettingsChooseTheEncoderAndTheDropDown)
{
    // The card's chip settings alone give encoder kind 1.
    EXPECT_EQ(session->chipEncoderKind(), 1);
    const auto choices = workstation::ChipChoices(session->card(), session->card());
    ASSERT_EQ(choices.size(), 1u);
    // The drop-down belongs to slot 2, Code, and has the two ID_TEXT entries.
    EXPECT_EQ(choices[0].slot, 2);
    EXPECT_EQ(choices[0].entries->size(), 2u);
}

TEST_F(AbsecChipEntry, SimpleSaveAndPrintWaitsForTheEncoderWithoutBlocking)
{
    // Status 0 lets the card print; status 3 leaves the PDF empty.
    for (const auto& [status, printed] : {std::pair{0, true}, std::pair{3, false}}) {
        // The script sleeps 0.4 s, longer than the 300 ms that saveAndPrint may take, so a quick
        // return shows it did not wait for the encoder.
        writeAbsec(status, "0.4");
        printers.path = tmp.file(QStringLiteral("out/card%1.pdf").arg(status));
        open(EntryScreen::Simple);
        type(QStringLiteral("Chip holder"), QStringLiteral("Staff"));
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(entry->saveAndPrint()) << reporter.texts().join(u'|').toStdString();
        EXPECT_LT(clock.elapsed(), 300);
        // While the encoder runs, the presenter is busy, Save is disabled and the card is not
        // finished.
        EXPECT_TRUE(entry->busy());
        EXPECT_FALSE(entry->canRun(Command::Save));
        EXPECT_FALSE(entry->cardFinished());
        // QTRY polls with the event loop running, giving the encoder up to 20 s to finish.
        QTRY_VERIFY_WITH_TIMEOUT(!entry->busy(), 20000);
        EXPECT_TRUE(entry->cardFinished()) << status;
        // The print document is flushed before its PDF size is checked.
        ASSERT_TRUE(printing::FlushPrintDocument(session->print()).ok());
        EXPECT_EQ(QFileInfo(printers.path).size() > 0, printed) << status;
        EXPECT_TRUE(entry->canRun(Command::Save));
    }
}

} // namespace
