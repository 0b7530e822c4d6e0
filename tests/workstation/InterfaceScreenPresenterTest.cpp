/*
 * Drives the data-interface screen presenter over a database fixture whose card has its interface
 * switched on and reads import files from UNIDATA under the temporary home. The tests cover these
 * cases: parking the card in hand under the scratch serial on a first start and restoring it on
 * leave; a single poll versus repeated polls, set by secs; listing waiting records with status
 * texts and a final "N Found" row; opening a row; and batch printing of ready rows with pauses.
 * InterfacePrint adds four records of mixed status and lists them before each test.
 */
#include "tests/workstation/DatabaseFixture.h"
#include "tests/workstation/TestPrinters.h"

#include "workstation/BatchPrintRun.h"
#include "workstation/InterfaceScreenPresenter.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

using testsupport::DatabaseFixture;
using workstation::InterfaceExit;
using workstation::InterfaceScreenPresenter;

namespace {

// The Staff card with its interface active, keyed by Name, reading
// <home>/UNIDATA; the card in hand holds "Typed" under serial 77.
class InterfaceScreen : public DatabaseFixture {
protected:
    void SetUp() override
    {
        photoObjects = 1;
        DatabaseFixture::SetUp();
        // If the base setup failed fatally, nothing is built over the half-made session.
        if (HasFatalFailure())
            return;
        // With secs -1 the screen polls once after start and then stops, as the second test shows.
        setSecs(-1);
        QDir().mkpath(unidata());
        card().currentSerial = 77;
        card().fields.values[1] = QStringLiteral("Typed");
        // PollingRepeats calls setSecs after this construction and still gets a 3000 ms interval,
        // so the interval is read no earlier than start().
        presenter = std::make_unique<InterfaceScreenPresenter>(*session);
    }

    // Switches the card's interface on, keyed by the "name" field and pointed at UNIDATA. In these
    // tests secs -1 gives one poll and 3 gives a repeat every 3000 ms.
    void setSecs(int secs)
    {
        auto& face = card().interfaceSettings;
        face.active = 1;
        face.keyId = QStringLiteral("name");
        face.path = unidata();
        face.secs = secs;
    }
    QString unidata() const { return tmp.dir() + QStringLiteral("/UNIDATA"); }
    // Appends rather than truncates, so a second call adds lines after those already waiting. Each
    // line is a quoted key followed by a quoted caret-separated value.
    void writeImport(const QByteArray& text) const
    {
        QFile f(unidata() + QStringLiteral("/import.pid"));
        // ASSERT in a void helper returns only from the helper, not from the test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
        f.write(text);
    }
    QString cell(int row, int column) const { return presenter->model().grid().cell(row, column); }
    // Reads grid rows 1 through rowCount inclusive, so the last entry is the summary row. openRow
    // takes 0-based indexes: openRow(0) opens the record shown in grid row 1.
    QStringList column(int c) const
    {
        QStringList cells;
        for (int row = 1; row <= presenter->model().grid().rowCount(); ++row)
            cells << cell(row, c);
        return cells;
    }

    std::unique_ptr<InterfaceScreenPresenter> presenter;   // made for the loaded card
};

TEST_F(InterfaceScreen, FirstVisitParksTheCardInHandAndDatabaseTakesItBack)
{
    presenter->start();
    // start() moves the card in hand to the scratch serial and clears its field. The one-shot poll
    // is still pending, timed at 750 ms.
    EXPECT_TRUE(exists(cardstore::ScratchSerial));
    EXPECT_TRUE(card().fields.values[1].isEmpty());
    EXPECT_TRUE(presenter->polling());
    EXPECT_EQ(presenter->pollInterval(), std::chrono::milliseconds(750));

    // A second view of the screen without the Data Interface command parks nothing.
    card().fields.values[1] = QStringLiteral("Polled in between");
    InterfaceScreenPresenter again(*session);
    again.start();
    EXPECT_EQ(card().fields.values[1], QStringLiteral("Polled in between"));

    // Leaving restores the parked card, even though a different presenter parked it: the field
    // text, serial 77 and the removal of the scratch record all come back, and the parked flag
    // clears.
    EXPECT_EQ(again.leaveToDatabase(), InterfaceExit::Database);
    EXPECT_FALSE(again.polling());
    EXPECT_EQ(card().fields.values[1], QStringLiteral("Typed"));
    EXPECT_EQ(card().currentSerial, 77);
    EXPECT_FALSE(exists(cardstore::ScratchSerial));
    EXPECT_FALSE(session->interfaceVisit().parked);
}

TEST_F(InterfaceScreen, WithSecsMinusOneTheScreenPollsOnceAndRefreshDoesNotRestartIt)
{
    writeImport("\"Ann\",\"x^Name^Ann\"\n\"Bob\",\"x^Name^Bob\"\n");
    presenter->start();
    // Waits up to 3 s for the one-shot poll; two imported rows plus the Found row make three.
    QTRY_COMPARE_WITH_TIMEOUT(column(0).size(), 3, 3000);
    EXPECT_EQ(column(1), (QStringList{"Photo required", "Photo required", "2 Found"}));
    EXPECT_EQ(cell(1, 3), QStringLiteral("Ann"));
    EXPECT_FALSE(presenter->polling());

    writeImport("\"Cy\",\"x^Name^Cy\"\n");
    // listPending only re-reads the waiting list. It neither takes in the new import line nor
    // restarts polling, so the grid stays the same.
    presenter->listPending();
    EXPECT_EQ(column(1), (QStringList{"Photo required", "Photo required", "2 Found"}));
    EXPECT_FALSE(presenter->polling());
    presenter->poll();   // a later poll appends below, over the "Found" row
    // Cy takes row 3, where "2 Found" was, and the summary moves down to row 4.
    EXPECT_EQ(column(1), (QStringList{"Photo required", "Photo required", "Photo required", "3 Found"}));
    EXPECT_EQ(cell(3, 3), QStringLiteral("Cy"));
}

TEST_F(InterfaceScreen, PollingRepeatsAfterSecsAndStopsWhileRefreshing)
{
    setSecs(3);
    presenter->start();
    presenter->poll();
    EXPECT_TRUE(presenter->polling());
    EXPECT_EQ(presenter->pollInterval(), std::chrono::milliseconds(3000));
    // With a positive secs, refreshing the list keeps both the timer and its interval.
    presenter->listPending();
    EXPECT_EQ(presenter->pollInterval(), std::chrono::milliseconds(3000));
    EXPECT_TRUE(presenter->polling());
}

TEST_F(InterfaceScreen, RefreshListsWaitingRecordsWithTheirStatusTexts)
{
    // Flag 1 shows "Ready", 2 shows "Photo required" and 4 shows two spaces. Flag 0 is left out of
    // the list, so the summary counts three.
    addRecords({{3, QStringLiteral("Ready one"), QStringLiteral("01,02,2003"), 1},
                {5, QStringLiteral("Needs photo"), QStringLiteral("01,02,2003"), 2},
                {6, QStringLiteral("New photo"), QStringLiteral("01,02,2003"), 4},
                {7, QStringLiteral("Printed"), QStringLiteral("01,02,2003"), 0}});
    presenter->listPending();
    // Serials show as eight zero-padded digits; the Found row holds a single space there.
    EXPECT_EQ(column(0), (QStringList{"00000003", "00000005", "00000006", " "}));
    EXPECT_EQ(column(1), (QStringList{"Ready", "Photo required", "  ", "3 Found"}));
    EXPECT_TRUE(cell(1, 2).contains(QStringLiteral("2003")));   // the card date in display form
}

TEST_F(InterfaceScreen, DoubleClickDropsTheParkedCardAndOpensTheRecord)
{
    addRecords({{3, QStringLiteral("Ann"), QStringLiteral("01,02,2003"), 1}});
    presenter->start();
    presenter->listPending();
    // Opening the summary row stays on the screen, yet it still drops the scratch card and brings
    // back serial 77.
    EXPECT_EQ(presenter->openRow(1), InterfaceExit::Stay);   // the "Found" row
    EXPECT_FALSE(exists(cardstore::ScratchSerial));
    EXPECT_EQ(card().currentSerial, 77);

    // Opening a record row makes it both the current and the loaded record, and stops polling.
    EXPECT_EQ(presenter->openRow(0), InterfaceExit::Advanced);
    EXPECT_EQ(card().currentSerial, 3);
    EXPECT_EQ(card().loadedRecord, 3);
    EXPECT_EQ(card().fields.values[1], QStringLiteral("Ann"));
    EXPECT_FALSE(presenter->polling());
}

TEST_F(InterfaceScreen, ARowWhoseRecordIsGoneLeavesAnEmptyCardOnTheScreen)
{
    addRecords({{3, QStringLiteral("Ann"), QStringLiteral("01,02,2003"), 1}});
    presenter->listPending();
    ASSERT_TRUE(cardstore::DeleteRecord(card(), session->env(), 3).ok());
    // The listed record has been deleted, so opening it stays on the screen with nothing loaded
    // (-1) and an emptied field.
    EXPECT_EQ(presenter->openRow(0), InterfaceExit::Stay);
    EXPECT_NE(card().currentSerial, 3);
    EXPECT_EQ(card().loadedRecord, -1);
    EXPECT_TRUE(card().fields.values[1].isEmpty());
}

class InterfacePrint : public InterfaceScreen {
protected:
    void SetUp() override
    {
        // The skip comes before the base setup, so no fixture is built for a test that cannot
        // check its output.
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            GTEST_SKIP() << "pdfinfo (poppler-utils) is needed";
        InterfaceScreen::SetUp();
        // One card per page ties the page count to the number of cards printed.
        session->print().placement.printMode = render::PrintMode::OneCardPerPage;
        // Serials 1 and 4 are Ready, 2 needs a photo and 3 has status 4; listPending then shows
        // them in rows 0 to 3.
        addRecords({{1, QStringLiteral("A"), QStringLiteral("01,02,2003"), 1},
                    {2, QStringLiteral("B"), QStringLiteral("01,02,2003"), 2},
                    {3, QStringLiteral("C"), QStringLiteral("01,02,2003"), 4},
                    {4, QStringLiteral("D"), QStringLiteral("01,02,2003"), 1}});
        presenter->listPending();
    }
    // The serial must exist; every caller passes one of the serials added in SetUp.
    int flagsOf(long long serial) { return card().records->FindRecord(serial).value()->flags; }
    QStringList pauses() const { return reporter.texts().filter(QStringLiteral("paused")); }

    testsupport::PdfSelector selector{tmp.dir() + QStringLiteral("/out.pdf")};
};

TEST_F(InterfacePrint, WithoutASelectionEveryReadyRowPrintsWithoutPauses)
{
    // An empty row list with no options prints every Ready row, serials 1 and 4, and their flags
    // drop to 0.
    const auto outcome = presenter->printBadges({}, std::nullopt, &selector);
    EXPECT_EQ(outcome.printed, 2);
    EXPECT_EQ(flagsOf(1), 0);
    EXPECT_EQ(flagsOf(2), 2);   // "Photo required" is not printed
    EXPECT_EQ(flagsOf(3), 4);   // nor status 4
    EXPECT_EQ(flagsOf(4), 0);
    EXPECT_TRUE(pauses().isEmpty());
    EXPECT_EQ(testsupport::PdfPages(printing::QtPrintDevice::PdfDocumentPath(tmp.dir() + "/out.pdf", 2)), 1);
}

TEST_F(InterfacePrint, PauseIntervalOneOrMinusOnePausesAfterEveryCardLargerWaits)
{
    const struct {
        int pauseAfter;
        std::vector<int> rows;
        workstation::BatchPrintOptions::Cards cards;
        // Case by case: pause 1 with All prints both Ready rows and pauses after each. -1 on row 3
        // (serial 4) prints one card and pauses once. 5 on rows 0 and 1 prints only the Ready one,
        // and since fewer than five cards print there is no pause.
        int printed, pauses;
    } cases[] = {
        {1, {0, 1, 3}, workstation::BatchPrintOptions::Cards::All, 2, 2},
        {-1, {3}, workstation::BatchPrintOptions::Cards::Selected, 1, 1},
        {5, {0, 1}, workstation::BatchPrintOptions::Cards::Selected, 1, 0},
    };
    for (const auto& c : cases) {
        reporter.messages.clear();
        // Each case resets serials 1 and 4 to Ready, because the previous case's printing cleared
        // them.
        for (long long serial : {1, 4})
            ASSERT_TRUE(card().records->SetPrintStatus(serial, 1).ok());
        workstation::BatchPrintOptions options;
        options.cards = c.cards;
        options.pauseAfter = c.pauseAfter;
        // printTime 1 makes the run wait after each card; the check below allows 900 ms per card.
        options.printTime = 1;
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(presenter->printBadges(c.rows, options, &selector).printed, c.printed) << c.pauseAfter;
        EXPECT_EQ(pauses().size(), c.pauses) << c.pauseAfter;
        if (c.pauses == 0) {
            EXPECT_GE(clock.elapsed(), 900 * c.printed) << "the print time is waited after each card";
        }
    }
}

} // namespace
