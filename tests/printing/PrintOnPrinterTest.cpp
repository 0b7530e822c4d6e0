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

// Hands out a PDF device for path, or nothing (the operator cancelled).
class PdfSelector final : public printing::PrinterSelector {
public:
    explicit PdfSelector(QString path) : m_path(std::move(path)) {}
    std::unique_ptr<printing::PrintDevice> choosePrinter() override
    {
        ++asked;
        if (m_path.isEmpty())
            return nullptr;
        auto device = printing::QtPrintDevice::Open({printing::PrinterChoice::Kind::PdfFile, m_path});
        EXPECT_TRUE(device.ok()) << device.error().toStdString();
        return device ? std::move(device).value() : nullptr;
    }
    int asked = 0;

private:
    QString m_path;
};

// Printing the card in hand from a data entry screen: no batch.
class PrintOnPrinter : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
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
        state.placement.layout = printing::LayoutInThousandths(printing::ParsePageLayout(QStringLiteral("10,15,5,5,54,86,4,2")));
        state.placement.printMode = mode;
        return state;
    }

    platform::Status printCard(printing::PrintState& state, printing::PrinterSelector& selector, long long serial)
    {
        card.currentSerial = serial;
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
    EXPECT_EQ(progress.shown, (QStringList{QStringLiteral("Queuing card 1 of 8\n\nPlease Wait ..."),
                                           QStringLiteral("Queuing card 2 of 8\n\nPlease Wait ...")}));
    EXPECT_EQ(progress.closed, 2);
    EXPECT_EQ(fill.startPosition, 3);
    EXPECT_TRUE(fill.pageOpen);   // the sheet stays open for the next card
    EXPECT_FALSE(QFileInfo::exists(pdf(QStringLiteral("fill.pdf"))));
    ASSERT_TRUE(printing::FlushPrintDocument(fill).ok());
    EXPECT_EQ(fill.startPosition, 1);
    EXPECT_EQ(ReadPdfInfo(pdf(QStringLiteral("fill.pdf"))).pages, 1);

    progress.shown.clear();
    PdfSelector single(pdf(QStringLiteral("single.pdf")));
    printing::PrintState one = sheetState(render::PrintMode::OneCardPerPage);
    ASSERT_TRUE(printCard(one, single, 1).ok());
    EXPECT_EQ(progress.shown, QStringList{QStringLiteral("Printing card\n\nPlease Wait ...")});
    EXPECT_FALSE(one.pageOpen);
    EXPECT_EQ(one.cardPosition(), -1);
    EXPECT_TRUE(QFileInfo::exists(pdf(QStringLiteral("single.pdf"))));
}

TEST_F(PrintOnPrinter, ACancelledPrinterChoicePrintsNothingAndSucceeds)
{
    PdfSelector cancelled{QString()};
    printing::PrintState state = sheetState(render::PrintMode::FillSheet);
    const platform::Status printed = printCard(state, cancelled, 1);
    EXPECT_TRUE(printed.ok());
    EXPECT_EQ(cancelled.asked, 1);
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
    const auto switched = printing::SelectPrinter(state, second);
    ASSERT_TRUE(switched.ok() && switched.value()) << switched.error().toStdString();
    const QImage sheet = page(pdf(QStringLiteral("a.pdf")));
    EXPECT_GT(BlockInk(sheet, 10, 15), 0.95);
    EXPECT_GT(BlockInk(sheet, 69, 15), 0.95);

    ASSERT_TRUE(printCard(state, second, 1).ok());
    ASSERT_TRUE(printing::FlushPrintDocument(state).ok());
    // A new sheet; the start position stays where the operator's sheet was.
    const QImage next = page(pdf(QStringLiteral("b.pdf")));
    EXPECT_GT(BlockInk(next, 10, 106), 0.95);
    EXPECT_EQ(BlockInk(next, 10, 15), 0.0);
}

} // namespace
