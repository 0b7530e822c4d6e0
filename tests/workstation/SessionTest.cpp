/*
 * Tests the workstation session over the shared fixture. loadStartupState reads the program ini
 * and loads the last card, or reports a message and falls back to the default card; it also
 * creates folders and photo sources. saveShutdownState writes the settings back and closes the
 * card. Further tests cover the parsing of serial start and increment texts, changing card and its
 * failure path, and the frame title's batch and unsaved marks.
 */
#include "tests/workstation/SessionFixture.h"

#include "cardstore/CardLoader.h"
#include "workstation/LiteOptions.h"

#include <QDir>

using testsupport::SessionFixture;
using workstation::CardChange;

namespace {

TEST_F(SessionFixture, EmptyProgramDirectoryStartsOnTheDefaultCard)
{
    ASSERT_TRUE(session->loadStartupState());
    EXPECT_EQ(session->card().cardName, cardstore::DefaultCardName());
    EXPECT_TRUE(session->card().isStarted());
    EXPECT_TRUE(reporter.messages.empty()) << reporter.texts().join(QLatin1Char('|')).toStdString();
    // Even an empty home gets the Spread and InBox folders and a first photo source.
    EXPECT_TRUE(QDir(tmp.dir() + QStringLiteral("/Spread")).exists());
    EXPECT_TRUE(QDir(tmp.dir() + QStringLiteral("/InBox")).exists());
    EXPECT_TRUE(session->startupBusy());
    ASSERT_NE(session->photos().sourceA, nullptr);
}

TEST_F(SessionFixture, MissingLastCardIsReportedThenTheDefaultCardLoads)
{
    writeProgramIni("[General]\nLastDB=Gone Card\n");
    ASSERT_TRUE(session->loadStartupState());
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0].caption, QStringLiteral("Velkarion Lite v2.0"));
    // Exactly one exclamation message names the missing card, and startup still returns true.
    EXPECT_EQ(reporter.messages[0].icon, platform::Message::Icon::Exclamation);
    EXPECT_TRUE(reporter.messages[0].text.contains(QStringLiteral("Gone Card"))) << reporter.messages[0].text.toStdString();
    EXPECT_EQ(session->card().cardName, cardstore::DefaultCardName());
}

TEST_F(SessionFixture, StartupReadsTheProgramSettings)
{
    addCard(QStringLiteral("Staff"));
    // ShutterModeA feeds photos().shutterMode, Compression feeds pictureQuality, and the first
    // PrinterSettings number gives the X offset.
    writeProgramIni("[General]\nLastDB=Staff\nShutterModeA=0\n[FunctionKey]\nShiftF2=Visitor\n"
                    "[Print]\nPrintMode=1\nPrinterSettings=2,3,0,0\n[Database]\nCompression=70\n"
                    "[PageLayout]\nCurrentLayout=10,15,5,5,54,86,4,2\n");
    ASSERT_TRUE(session->loadStartupState());
    EXPECT_EQ(session->card().cardName, QStringLiteral("Staff"));
    EXPECT_TRUE(reporter.messages.empty());
    EXPECT_EQ(session->photos().shutterMode, 0);
    EXPECT_EQ(session->photos().pictureQuality, 70);
    EXPECT_EQ(session->functionKeys().text(settings::KeyModifier::Shift, 2), QStringLiteral("Visitor"));
    const auto& placement = session->print().placement;
    // PrintMode=1 maps to OneCardPerPage.
    EXPECT_EQ(placement.printMode, render::PrintMode::OneCardPerPage);
    EXPECT_EQ(placement.printerOffsetX, 78);   // 2 mm
    EXPECT_EQ(placement.layout.left, 393);     // 10 mm
    // Eight cards per page comes from the 4 and 2 at the end of CurrentLayout.
    EXPECT_EQ(placement.layout.cardsPerPage, 8);
}

TEST_F(SessionFixture, ShutdownWritesTheSettingsBackAndClosesTheCard)
{
    addCard(QStringLiteral("Staff"));
    writeProgramIni("[General]\nLastDB=Staff\n");
    ASSERT_TRUE(session->loadStartupState());
    // text() returns a writable reference, so the assignment edits the session's macro directly.
    session->functionKeys().text(settings::KeyModifier::Ctrl, 4) = QStringLiteral("Escort");
    session->applySerialTexts(QStringLiteral("500"), QStringLiteral("2"));
    session->photos().shutterMode = 0;
    ASSERT_TRUE(session->saveShutdownState().ok());
    EXPECT_FALSE(session->card().open);

    const settings::ProgramSettings ini(tmp.home().programIni());
    EXPECT_EQ(ini.lastCard(), QStringLiteral("Staff"));
    EXPECT_EQ(ini.functionKeys().text(settings::KeyModifier::Ctrl, 4), QStringLiteral("Escort"));
    EXPECT_EQ(ini.serial().start, 500);
    EXPECT_EQ(ini.serial().inc, 2);
    EXPECT_EQ(ini.shutterMode(1), 0);
    EXPECT_EQ(ini.printMode(), 0);
    // The card's own counter goes back to the registry with it.
    EXPECT_EQ(cardstore::CardRegistry(tmp.home()).ReadSerialCounter(QStringLiteral("Staff")).start, 500);
}

TEST_F(SessionFixture, SerialTextsBelowOneOrNotNumbersCountAsOne)
{
    ASSERT_TRUE(session->loadStartupState());
    struct Case {
        const char* start;
        const char* inc;
        long long wantStart;
        long long wantInc;
    };
    // A start below 1 or not a number becomes 1, and an increment of 0 or empty becomes 1.
    // Trailing junk is dropped, so "42x" reads as 42.
    const Case cases[] = {{"100", "0", 100, 1}, {"-5", "3", 1, 3}, {"abc", "", 1, 1}, {"42x", "7", 42, 7}};
    for (const Case& c : cases) {
        session->applySerialTexts(QString::fromLatin1(c.start), QString::fromLatin1(c.inc));
        EXPECT_EQ(session->card().serial.start, c.wantStart) << c.start;
        EXPECT_EQ(session->card().serial.inc, c.wantInc) << c.inc;
    }
}

TEST_F(SessionFixture, NewStartMakesTheNextFreeSerialCurrentWhileNoRecordIsLoaded)
{
    ASSERT_TRUE(session->loadStartupState());
    session->applySerialTexts(QStringLiteral("700"), QStringLiteral("1"));
    // While no record is loaded, a new start also becomes the current serial.
    EXPECT_EQ(session->card().currentSerial, 700);
}

TEST_F(SessionFixture, ChangeCardSwitchesAndResetsTheCardInHand)
{
    addCard(QStringLiteral("Visitor"), 2);
    ASSERT_TRUE(session->loadStartupState());
    QStringList loaded;
    QObject::connect(session.get(), &workstation::WorkstationSession::cardLoaded,
                     [&](const QString& name) { loaded << name; });
    // Batch mode is on before the change so the test can see the change switch it off.
    session->setBatchMode(true);
    EXPECT_EQ(session->changeCard(QStringLiteral("Visitor")), CardChange::Switched);
    EXPECT_EQ(session->card().cardName, QStringLiteral("Visitor"));
    EXPECT_EQ(session->card().loadedRecord, -1);
    EXPECT_TRUE(session->card().cardSaved);
    EXPECT_EQ(session->frameTitle(), session->frameTitle(true));   // batch mode ended
    // The second photo exists because Visitor was registered with two photos.
    ASSERT_NE(session->card().photo(2), nullptr);
    EXPECT_EQ(loaded, QStringList{QStringLiteral("Visitor")});
    EXPECT_EQ(workstation::CurrentSettingsText(*session),
              QStringLiteral("Card loaded - 'Visitor'\n\nPhoto camera has not been selected\n"
                             "Second photo camera has not been selected\n"));
}

TEST_F(SessionFixture, ChangeToTheLoadedCardOrNoCardChangesNothing)
{
    ASSERT_TRUE(session->loadStartupState());
    EXPECT_EQ(session->changeCard(cardstore::DefaultCardName()), CardChange::Unchanged);
    // An empty name counts as no change and reports nothing.
    EXPECT_EQ(session->changeCard(QString()), CardChange::Unchanged);
    EXPECT_TRUE(reporter.messages.empty());
}

TEST_F(SessionFixture, FailedChangeReportsAndReturnsToThePreviousCard)
{
    addCard(QStringLiteral("Broken"));
    // The registry still lists the card after its file is removed, so the load fails rather than
    // the lookup.
    QFile::remove(tmp.file(QStringLiteral("Cards/Broken/card.mdb")));
    ASSERT_TRUE(session->loadStartupState());
    EXPECT_EQ(session->changeCard(QStringLiteral("Broken")), CardChange::Failed);
    EXPECT_FALSE(reporter.messages.empty());
    EXPECT_EQ(session->card().cardName, cardstore::DefaultCardName());
    EXPECT_TRUE(session->card().isStarted());
    // The default card is back, started, and has its photo source again.
    ASSERT_NE(session->photos().sourceA, nullptr);
}

TEST_F(SessionFixture, FrameTitleCarriesBatchModeAndUnsavedMarks)
{
    session->setBaseTitle(QStringLiteral("Staff - Velkarion"));
    session->setBatchMode(true);
    session->setUnsavedChanges(true);
    // Batch mode adds two spaces and "[Batch mode]", unsaved adds " *", and frameTitle(true) gives
    // the bare base.
    EXPECT_EQ(session->frameTitle(), QStringLiteral("Staff - Velkarion  [Batch mode] *"));
    EXPECT_EQ(session->frameTitle(true), QStringLiteral("Staff - Velkarion"));
    session->setBatchMode(false);
    EXPECT_EQ(session->frameTitle(), QStringLiteral("Staff - Velkarion *"));
}

} // namespace
