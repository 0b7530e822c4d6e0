/*
 * Tests batch printing in which each card becomes its own PDF document, written by a PdfSelector
 * below the temporary directory. SetUp skips the whole suite when the pdfinfo tool is missing,
 * asks for a card with one photo object, and sets one card per page. saveRecords stores records
 * through the record store, each with a solid-colour photo, and then clears the card. Each test
 * builds a BatchPrintRun with short waits and checks the printed count, the numbered PDF files,
 * the progress texts, the pause messages and the restored card.
 */
#include "tests/workstation/DatabaseFixture.h"
#include "tests/workstation/TestPrinters.h"

#include "printing/QtPrintDevice.h"
#include "workstation/BatchPrintRun.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

using testsupport::DatabaseFixture;
using testsupport::PdfPages;
using testsupport::PdfSelector;
using workstation::BatchPrintRun;
using workstation::BatchPrintSetup;
using workstation::PrintRow;

namespace {

// One card per page, each card its own PDF file.
class BatchPrint : public DatabaseFixture {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp also skips the test body.
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            GTEST_SKIP() << "pdfinfo (poppler-utils) is needed";
        // Set before the base SetUp, because that is where the card is created with this many
        // photo objects.
        photoObjects = 1;
        DatabaseFixture::SetUp();
        session->print().placement.printMode = render::PrintMode::OneCardPerPage;
    }

    QString pdf(int document) const
    {
        return printing::QtPrintDevice::PdfDocumentPath(tmp.dir() + QStringLiteral("/out.pdf"), document);
    }
    // Counts documents 1, 2, … until the first missing file, so a gap ends the count.
    int documentsWritten() const
    {
        int n = 0;
        while (QFile::exists(pdf(n + 1)))
            ++n;
        return n;
    }

    // Saves records through the record store, each with a photo of colour.
    void saveRecords(const std::vector<std::pair<long long, QRgb>>& records)
    {
        for (const auto& [serial, colour] : records) {
            QImage picture(40, 50, QImage::Format_RGB888);
            picture.fill(colour);
            ASSERT_TRUE(card().photo(1)->image.assign(picture).ok());
            card().loadedRecord = -1;   // a new record each, not one moved along
            card().currentSerial = serial;
            card().fields.values[1] = QStringLiteral("Person %1").arg(serial);
            ASSERT_TRUE(cardstore::SaveRecord(card(), session->env()).ok());
        }
        // The card is cleared after saving, so each test starts from an empty card rather than the
        // last saved record.
        ASSERT_TRUE(cardstore::ClearCard(card(), session->env()).ok());
    }

    // A 20 ms wait keeps the runs short; the default pauseAfter of 10000 is the largest value
    // ClampPauseAfter keeps, so no pause falls within four cards.
    BatchPrintSetup quick(int pauseAfter = 10000) const
    {
        BatchPrintSetup setup;
        setup.wait = std::chrono::milliseconds(20);
        setup.pauseAfter = pauseAfter;
        return setup;
    }
    // Pause messages are recognised by the word "paused" in their text.
    QStringList pauses() const { return reporter.texts().filter(QStringLiteral("paused")); }

    PdfSelector selector{tmp.dir() + QStringLiteral("/out.pdf")};
};

TEST_F(BatchPrint, CancelAfterTheSecondCardPrintsTwoAndGivesTheTypedCardBack)
{
    saveRecords({{1, qRgb(200, 0, 0)}, {2, qRgb(0, 200, 0)}, {3, qRgb(0, 0, 200)}, {4, qRgb(90, 90, 90)}});
    const long long typedSerial = card().currentSerial;
    card().fields.values[1] = QStringLiteral("Half typed");

    BatchPrintRun run(*session, &selector, quick());
    QStringList texts;
    QObject::connect(&run, &BatchPrintRun::textChanged, [&](const QString& text) {
        texts << text;
        if (text == workstation::BatchPrintCardText(2))
            QTimer::singleShot(0, &run, &BatchPrintRun::cancel);   // pressed while card 2 prints
    });
    const printing::BatchOutcome outcome = run.printRows({{1, 1}, {2, 2}, {3, 3}, {4, 4}});

    EXPECT_EQ(outcome.printed, 2);
    EXPECT_EQ(documentsWritten(), 2);
    EXPECT_EQ(PdfPages(pdf(1)), 1);
    EXPECT_EQ(texts, (QStringList{workstation::BatchPrintPreparingText(), workstation::BatchPrintCardText(1),
                                  workstation::BatchPrintCardText(2), workstation::BatchPrintCancelledText()}));
    // The half-typed values and serial come back after the run, and the scratch record is gone.
    EXPECT_EQ(card().fields.values[1], QStringLiteral("Half typed"));
    EXPECT_EQ(card().currentSerial, typedSerial);
    EXPECT_FALSE(exists(cardstore::ScratchSerial));
    EXPECT_TRUE(reporter.messages.empty()) << reporter.texts().join('|').toStdString();
}

TEST_F(BatchPrint, PausesFollowTheIntervalMinusOneAfterEveryCard)
{
    saveRecords({{1, qRgb(200, 0, 0)}, {2, qRgb(0, 200, 0)}, {3, qRgb(0, 0, 200)}, {4, qRgb(9, 90, 9)}});
    {
        BatchPrintRun run(*session, &selector, quick(-1));
        // With pauseAfter -1, three printed cards give three pauses, and the final message has an
        // Information icon.
        EXPECT_EQ(run.printRows({{1, 1}, {2, 3}, {3, 4}}).printed, 3);
        EXPECT_EQ(pauses().size(), 3);
        EXPECT_EQ(reporter.messages.back().icon, platform::Message::Icon::Information);
    }
    reporter.messages.clear();
    {
        // Selected rows count grid rows; a range counts serials.
        BatchPrintRun run(*session, &selector, quick(2));
        // With pauseAfter 2, three selected rows give two pauses, while a range of four serials
        // with pauseAfter 3 gives one.
        EXPECT_EQ(run.printRows({{2, 1}, {3, 3}, {4, 4}}).printed, 3);
        EXPECT_EQ(pauses().size(), 2);
    }
    reporter.messages.clear();
    {
        BatchPrintRun run(*session, &selector, quick(3));
        EXPECT_EQ(run.printRange(1, 4).printed, 4);
        EXPECT_EQ(pauses().size(), 1);
    }
}

TEST_F(BatchPrint, RangesAndMatchesResetPrintStatusesAndSkipBlackPhotos)
{
    saveRecords({{1, qRgb(200, 0, 0)}, {2, qRgb(0, 0, 0)}, {3, qRgb(0, 0, 200)}, {5, qRgb(0, 0, 0)}});
    // Records 1 and 3 get flags 2, so the test can check that printing resets the status.
    for (const long long serial : {1, 3}) {
        auto row = *card().records->FindRecord(serial).value();
        row.flags = 2;
        ASSERT_TRUE(card().records->WriteRecord(row).ok());
    }
    BatchPrintSetup setup = quick();
    setup.skipBlackPhotos = true;
    BatchPrintRun run(*session, &selector, setup);
    // Range 1–4 prints 1 and 3: 2 has a black photo and is skipped, 4 does not exist, and 5 is
    // outside the range, which is why only 00000002 is reported.
    const printing::BatchOutcome outcome = run.printRange(1, 4);
    EXPECT_EQ(outcome.printed, 2);
    EXPECT_EQ(outcome.skipped, (std::vector<long long>{2}));
    EXPECT_EQ(card().records->FindRecord(3).value()->flags, 0);
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_TRUE(reporter.messages[0].text.contains(QStringLiteral("00000002")));
    EXPECT_FALSE(reporter.messages[0].text.contains(QStringLiteral("00000005")));

    reporter.messages.clear();
    // This run leaves skipBlackPhotos at its default, and the match for "person 5" prints one card
    // with no message even though record 5's photo is black.
    BatchPrintRun matching(*session, &selector, quick());
    EXPECT_EQ(matching.printMatching(1, QStringLiteral("person 5")).printed, 1);
    EXPECT_TRUE(reporter.messages.empty());
}

} // namespace
