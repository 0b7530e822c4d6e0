#include "tests/printing/PrintFixture.h"

#include "cardstore/RecordFiles.h"
#include "printing/BatchPrinting.h"
#include "printing/LayoutSettings.h"
#include "printing/PrintSettings.h"

#include <QFile>

namespace {

// Ends the run after a number of printed cards, as Cancel does.
class StopAfter final : public printing::BatchPacing {
public:
    explicit StopAfter(int cards) : m_cards(cards) {}
    bool beforeCard(long long) override { return true; }
    bool shouldPrint(const cardstore::CardState&) override { return true; }
    bool afterCard(long long, int ordinal) override { return ordinal < m_cards; }

private:
    int m_cards;
};

// A card with a 24 × 30 mm photo and records 1 to 6 with 480 × 600 photos,
// record 2's photo file removed.
class BatchPrinting : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        if (IsSkipped())
            return;
        carddb::CardBuilder design;
        design.cardSize(CardW, CardH);
        design.photo(QLatin1Char('a'), QStringLiteral("Photo"), 4, 4, 24, 30);
        addCard(QStringLiteral("Test"), design);
        load(card, QStringLiteral("Test"));
        cardEnv.emplace(env());
        for (int serial = 1; serial <= 6; ++serial) {
            (void)cardstore::ClearCard(card, *cardEnv);
            card.loadedRecord = -1;
            card.currentSerial = serial;
            QImage face(480, 600, QImage::Format_RGB32);
            face.fill(QColor(30 * serial, 60, 160));
            ASSERT_TRUE(card.photo(1)->image.assign(face).ok());
            card.photoAEmpty = false;
            ASSERT_TRUE(cardstore::SaveRecord(card, *cardEnv).ok()) << serial;
        }
        ASSERT_TRUE(QFile::remove(cardstore::RecordFilePath(card, card, cardEnv->registry, 1, 2, QStringLiteral(".JPG"),
                                                            {.createDirectories = false})
                                      .path));
        reporter.messages.clear();
    }
    void TearDown() override
    {
        if (cardEnv)
            cardstore::CloseCard(card, *cardEnv);
    }

    cardstore::CardState card;
    std::optional<cardstore::CardEnv> cardEnv;
};

TEST_F(BatchPrinting, ARunStoppedEarlyHoldsTheCardsPrintedAndLeavesTheCardInHandWhole)
{
    const QString file = pdf(QStringLiteral("run.pdf"));
    PdfSelector selector(file);
    printing::PrintState state = printing::StartPrintState(cardEnv->registry);
    state.placement.layout = printing::LayoutInThousandths(printing::ParsePageLayout(QStringLiteral("0,0,0,0,0,0,0,0")));
    StopAfter pacing(3);
    const printing::BatchOutcome outcome =
        printing::PrintSerialRange(state, {.card = card, .env = *cardEnv, .selector = &selector, .flags = {}}, 1, 6, &pacing);
    EXPECT_EQ(outcome.printed, 3);
    EXPECT_TRUE(outcome.stopped.isEmpty()) << outcome.stopped.toStdString();
    EXPECT_TRUE(outcome.unreadable.empty());
    // The record without its photo file prints without it, with the message
    // a load shows.
    EXPECT_EQ(reporter.texts(), QStringList{QStringLiteral("Problem reading the photo for this card.")});
    // One file per print document, one document per card.
    const QStringList files{file, pdf(QStringLiteral("run-2.pdf")), pdf(QStringLiteral("run-3.pdf"))};
    for (const QString& printed : files)
        EXPECT_EQ(ReadPdfInfo(printed).pages, 1) << printed.toStdString();
    EXPECT_FALSE(QFile::exists(pdf(QStringLiteral("run-4.pdf"))));

    // The photos of cards 1 and 3 are their records' (red 30 and 90) over
    // their frames; card 2 has none.
    const auto photoRed = [&](const QString& printed) {
        const QImage image = page(printed);
        const QRgb c = image.pixel(static_cast<int>(MmToPx(16)), static_cast<int>(MmToPx(19)));
        return qBlue(c) > 120 && qGreen(c) < 100 ? qRed(c) : -1;
    };
    EXPECT_NEAR(photoRed(files[0]), 30, 12);
    EXPECT_EQ(photoRed(files[1]), -1);
    EXPECT_NEAR(photoRed(files[2]), 90, 12);

    // The card in hand is record 3 as a load leaves it: its whole photo.
    EXPECT_EQ(card.loadedRecord, 3);
    EXPECT_EQ(card.photo(1)->image.image().size(), QSize(480, 600));
    EXPECT_TRUE(card.photo(1)->drawn.isNull());
}

} // namespace
