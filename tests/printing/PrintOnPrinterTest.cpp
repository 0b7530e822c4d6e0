/*
 * Tests printing the card in hand, one call per card, through PrintOnPrinter into PDF files handed
 * out by PdfSelector. In fill-sheet mode cards queue on an open page, and the file appears only
 * when FlushPrintDocument ends the document; in one-card-per-page mode each call prints straight
 * away. The fixture builds and opens a two-record card, printCard loads a record by serial before
 * printing it, and RecordingProgress captures the shown messages and close calls. Output is
 * checked with pdfinfo and by rasterising pages and measuring ink.
 */
#include "tests/printing/PrintFixture.h"

#include "printing/CardPrinting.h"
#include "printing/LayoutSettings.h"
#include "printing/QtPrintDevice.h"

#include <QFileInfo>

namespace {

class RecordingProgress final : public printing::PrintProgress {
public:
    void show(const QString& text) override { shown << text; }
    void close() override { ++closed; }
    QStringList shown;
    int closed = 0;
};

// Printing the card in hand from a data entry screen: no batch.
class PrintOnPrinter : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        // When poppler is missing the test is skipped before cardEnv is set, so TearDown has no
        // card to close.
        if (IsSkipped())
            return;
        makeCard(2);
        load(card, QStringLiteral("Test"));
        cardEnv.emplace(env());
    }
    void TearDown() override
    {
        if (cardEnv)
            cardstore::CloseCard(card, *cardEnv);
    }

    printing::PrintState sheetState(render::PrintMode mode)
    {
        printing::PrintState state;
        // Four rows by two columns of 54 × 86 mm cards from (10, 15) with 5 mm gaps, which gives
        // eight places per sheet.
        state.placement.layout = printing::LayoutInThousandths(printing::ParsePageLayout(QStringLiteral("10,15,5,5,54,86,4,2")));
        state.placement.printMode = mode;
        return state;
    }

    platform::Status printCard(printing::PrintState& state, printing::PrinterSelector& selector, long long serial)
    {
        card.currentSerial = serial;
        // The record is loaded by serial, so the card in hand is the record being printed.
        EXPECT_TRUE(cardstore::LoadRecordBySerial(card, *cardEnv, serial).ok());
        return printing::PrintOnPrinter(state, {.card = card, .env = *cardEnv, .selector = &selector, .progress = &progress, .flags = {}});
    }

    cardstore::CardState card;
    std::optional<cardstore::CardEnv> cardEnv;
    RecordingProgress progress;
};

TEST_F(PrintOnPrinter, ShowsWhereTheCardIsQueuedOrThatItPrints)
{
    PdfSelector selector(pdf(QStringLiteral("fill.pdf")));
    printing::PrintState fill = sheetState(render::PrintMode::FillSheet);
    ASSERT_TRUE(printCard(fill, selector, 1).ok());
    ASSERT_TRUE(printCard(fill, selector, 2).ok());
    // Each message gives the card's place on the sheet out of the layout's eight.
    EXPECT_EQ(progress.shown, (QStringList{QStringLiteral("Queuing card 1 of 8\n\nPlease Wait ..."),
                                           QStringLiteral("Queuing card 2 of 8\n\nPlease Wait ...")}));
    EXPECT_EQ(progress.closed, 2);
    // After two queued cards the next free place is 3.
    EXPECT_EQ(fill.startPosition, 3);
    EXPECT_TRUE(fill.pageOpen);   // the sheet stays open for the next card
    // Nothing reaches the file until the document is flushed.
    EXPECT_FALSE(QFileInfo::exists(pdf(QStringLiteral("fill.pdf"))));
    ASSERT_TRUE(printing::FlushPrintDocument(fill).ok());
    // Flushing finishes the sheet and puts the next card back at place 1.
    EXPECT_EQ(fill.startPosition, 1);
    EXPECT_EQ(ReadPdfInfo(pdf(QStringLiteral("fill.pdf"))).pages, 1);

    progress.shown.clear();
    PdfSelector single(pdf(QStringLiteral("single.pdf")));
    printing::PrintState one = sheetState(render::PrintMode::OneCardPerPage);
    ASSERT_TRUE(printCard(one, single, 1).ok());
    EXPECT_EQ(progress.shown, QStringList{QStringLiteral("Printing card\n\nPlease Wait ...")});
    EXPECT_FALSE(one.pageOpen);
    // With no page open the card has no place, which is -1.
    EXPECT_EQ(one.cardPosition(), -1);
    EXPECT_TRUE(QFileInfo::exists(pdf(QStringLiteral("single.pdf"))));
}

TEST_F(PrintOnPrinter, ACancelledPrinterChoicePrintsNothingAndSucceeds)
{
    // An empty path makes choosePrinter return null, the same as a cancel in the dialog.
    PdfSelector cancelled{QString()};
    printing::PrintState state = sheetState(render::PrintMode::FillSheet);
    const platform::Status printed = printCard(state, cancelled, 1);
    EXPECT_TRUE(printed.ok());
    EXPECT_EQ(cancelled.asked, 1);
    // No printer is kept, and no progress text appears.
    EXPECT_FALSE(state.printer);
    EXPECT_TRUE(progress.shown.isEmpty());
}

TEST_F(PrintOnPrinter, ChoosingAnotherPrinterFinishesTheOpenSheetFirst)
{
    PdfSelector first(pdf(QStringLiteral("a.pdf")));
    printing::PrintState state = sheetState(render::PrintMode::FillSheet);
    ASSERT_TRUE(printCard(state, first, 1).ok());
    ASSERT_TRUE(printCard(state, first, 2).ok());

    PdfSelector second(pdf(QStringLiteral("b.pdf")));
    // Switching printers flushes the open sheet to a.pdf first. Its two cards sit at x 10 and 69
    // mm, that is 10 + 54 + 5.
    const auto switched = printing::SelectPrinter(state, second);
    ASSERT_TRUE(switched.ok() && switched.value()) << switched.error().toStdString();
    const QImage sheet = page(pdf(QStringLiteral("a.pdf")));
    EXPECT_GT(BlockInk(sheet, 10, 15), 0.95);
    EXPECT_GT(BlockInk(sheet, 69, 15), 0.95);

    ASSERT_TRUE(printCard(state, second, 1).ok());
    ASSERT_TRUE(printing::FlushPrintDocument(state).ok());
    // A new sheet; the start position stays where the operator's sheet was.
    const QImage next = page(pdf(QStringLiteral("b.pdf")));
    // y 106 is 15 + 86 + 5, the second row, so the card lands at place 3 while place 1 stays
    // blank.
    EXPECT_GT(BlockInk(next, 10, 106), 0.95);
    EXPECT_EQ(BlockInk(next, 10, 15), 0.0);
}

TEST_F(PrintOnPrinter, TheSheetIsThePaperPickedInThePrintDialog)
{
    // Three cards abreast fit A5 only when it is turned; a card of its own
    // keeps the card's page.
    const struct {
        const char* layout;
        render::PrintMode mode;
        double widthPt, heightPt;   // 0: a portrait card page
    } cases[] = {
        {"10,15,5,5,54,40,1,3", render::PrintMode::FillSheet, 595.276, 419.528},
        {"0,0,0,0,0,0,1,1", render::PrintMode::OneCardPerPage, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        const QString path = pdf(QStringLiteral("turned.pdf"));
        QFile::remove(path);
        PdfSelector selector(path, printing::PaperChoice{QPageSize(QPageSize::A5), QPageLayout::Landscape, 2});
        printing::PrintState state = sheetState(c.mode);
        state.placement.layout = printing::LayoutInThousandths(printing::ParsePageLayout(QString::fromLatin1(c.layout)));
        ASSERT_TRUE(printCard(state, selector, 1).ok());
        ASSERT_TRUE(printing::FlushPrintDocument(state).ok());
        const PdfInfo info = ReadPdfInfo(path);
        ASSERT_EQ(info.pages, 1);
        // A one-card page keeps the card's own upright page whatever paper was chosen.
        if (c.widthPt == 0) {
            EXPECT_LT(info.widthPt, info.heightPt);
        } else {
            EXPECT_NEAR(info.widthPt, c.widthPt, 1.0);
            EXPECT_NEAR(info.heightPt, c.heightPt, 1.0);
        }
    }
}

} // namespace

namespace {

// A card whose back is drawn beside it takes the next column too: the next
// card goes after that back, never over it.
TEST_F(PrintTest, ABackDrawnIntoTheNextColumnTakesThatPosition)
{
    // Three records, with a block on the back as well as the front.
    makeCard(CardContents{3, true, {}});
    cardstore::CardState card;
    load(card, QStringLiteral("Test"));
    const cardstore::CardEnv cardEnv = env();
    PdfSelector selector(pdf(QStringLiteral("backs.pdf")));
    RecordingProgress progress;
    printing::PrintState state;
    state.placement.layout = printing::LayoutInThousandths(printing::ParsePageLayout(QStringLiteral("10,15,5,5,54,86,4,2")));
    state.placement.printMode = render::PrintMode::FillSheet;
    for (long long serial = 1; serial <= 3; ++serial) {
        card.currentSerial = serial;
        ASSERT_TRUE(cardstore::LoadRecordBySerial(card, cardEnv, serial).ok());
        ASSERT_TRUE(printing::PrintOnPrinter(state, {.card = card, .env = cardEnv, .selector = &selector,
                                                     .progress = &progress, .sides = render::Sides::Both, .flags = {}})
                        .ok());
    }
    // Each card takes its own place and the next one for its back, so the three cards start at
    // places 1, 3 and 5, and the next free place is 7.
    EXPECT_EQ(progress.shown, (QStringList{QStringLiteral("Queuing card 1 of 8\n\nPlease Wait ..."),
                                           QStringLiteral("Queuing card 3 of 8\n\nPlease Wait ..."),
                                           QStringLiteral("Queuing card 5 of 8\n\nPlease Wait ...")}));
    EXPECT_EQ(state.startPosition, 7);
    ASSERT_TRUE(printing::FlushPrintDocument(state).ok());
    cardstore::CloseCard(card, cardEnv);

    // Rows of 91 mm, columns of 59 mm from (10, 15): fronts in the first
    // column, backs in the second, row by row.
    const QImage sheet = page(pdf(QStringLiteral("backs.pdf")));
    ASSERT_FALSE(sheet.isNull());
    for (int row = 0; row < 3; ++row) {
        // Rows are 91 mm apart (86 + 5), and the backs' column starts at 69 mm (10 + 54 + 5).
        EXPECT_GT(BlockInk(sheet, 10, 15 + 91 * row), 0.9) << row;
        EXPECT_GT(BlockInk(sheet, 69, 15 + 91 * row), 0.9) << row;
    }
}

} // namespace
