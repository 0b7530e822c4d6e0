/*
 * Checks how the print command places cards on a sheet layout and splits them across PDF documents
 * and pages. Each test makes cards with makeCard and prints them to PDF through print(). It then
 * reads the page size and page count with ReadPdfInfo, and samples ink at card corners with
 * BlockInk on pages rendered by page(). expectPositions ties the eight-position layout Sheet8 to
 * Position, so it can say which corners must be inked and which must stay blank.
 */
#include "tests/cli/PrintCliFixture.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Position hard-codes the same figures as this string: a first corner at (10, 15) and steps of 59
// = 54 + 5 across and 91 = 86 + 5 down. Editing one means editing the other, and the sheet-height
// check in the first test as well.
const QString Sheet8 = QStringLiteral("10,15,5,5,54,86,4,2");   // 4 rows × 2 columns

// Where the card at position (1 to 8) of Sheet8 has its top-left corner, mm.
QPointF Position(int p)
{
    const int col = (p - 1) % 2;
    const int row = (p - 1) / 2;
    return QPointF(10 + 59 * col, 15 + 91 * row);
}

class SheetPrinting : public PrintCliTest {
protected:
    // Expects ink at exactly the positions listed on an 8-card sheet.
    void expectPositions(const QString& file, const std::vector<int>& inked, int pageNumber = 1)
    {
        const QImage image = page(file, pageNumber);
        // An ASSERT here returns only from this helper, so the calling test goes on after a null
        // page.
        ASSERT_FALSE(image.isNull()) << file.toStdString();
        for (int p = 1; p <= 8; ++p) {
            // All eight positions are checked, so ink where none is expected fails just as a
            // missing card does.
            const bool expected = std::find(inked.begin(), inked.end(), p) != inked.end();
            const double ink = BlockInk(image, Position(p).x(), Position(p).y());
            // A printed card must cover more than 95% of the block at its corner, and an empty
            // position must show no ink at all.
            if (expected)
                EXPECT_GT(ink, 0.95) << QFileInfo(file).fileName().toStdString() << " position " << p;
            else
                EXPECT_EQ(ink, 0.0) << QFileInfo(file).fileName().toStdString() << " position " << p;
        }
    }
};

TEST_F(SheetPrinting, EightCardsFillTheSheetRowByRowAndTheNinthStartsANewDocument)
{
    makeCard(9);
    // Nine cards on an eight-position sheet make one full sheet plus one card. --pdf-per-document
    // gives each sheet its own file, and the second file takes a "-2" suffix.
    const auto run = print({QStringLiteral("--serials"), QStringLiteral("1-9"), QStringLiteral("--pdf"), pdf(QStringLiteral("sheet.pdf")), QStringLiteral("--pdf-per-document"),
                            QStringLiteral("--layout"), Sheet8});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // Standard output lists each written file, one per line, in the order written.
    EXPECT_EQ(run.out, pdf(QStringLiteral("sheet.pdf")) + QLatin1Char('\n') + pdf(QStringLiteral("sheet-2.pdf")) + QLatin1Char('\n'));
    // One "Please Wait ..." progress line is expected per card.
    EXPECT_EQ(run.err.count(QStringLiteral("Please Wait ...")), 9);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Printing card 9 Please Wait ...")));

    const PdfInfo first = ReadPdfInfo(pdf(QStringLiteral("sheet.pdf")));
    EXPECT_EQ(first.pages, 1);
    EXPECT_NEAR(PtToMm(first.widthPt), 210, 1);     // A4 wide
    // The fourth row starts at 15 + 91 × 3 = 288 mm and ends at 288 + 86 = 374 mm, so the page
    // must be at least 373 mm long, allowing 1 mm.
    EXPECT_GE(PtToMm(first.heightPt), 15 + 91 * 3 + 86 - 1);   // and long enough for the fourth row
    expectPositions(pdf(QStringLiteral("sheet.pdf")), {1, 2, 3, 4, 5, 6, 7, 8});
    // The ninth card starts the new sheet at position 1.
    expectPositions(pdf(QStringLiteral("sheet-2.pdf")), {1});
    EXPECT_FALSE(QFileInfo::exists(pdf(QStringLiteral("sheet-3.pdf"))));

    // Without --pdf-per-document the two sheets are the pages of one file.
    const auto one = print({QStringLiteral("--serials"), QStringLiteral("1-9"), QStringLiteral("--pdf"), pdf(QStringLiteral("run.pdf")),
                            QStringLiteral("--layout"), Sheet8});
    ASSERT_EQ(one.status, 0) << one.err.toStdString();
    EXPECT_EQ(one.out, pdf(QStringLiteral("run.pdf")) + QLatin1Char('\n'));
    EXPECT_EQ(ReadPdfInfo(pdf(QStringLiteral("run.pdf"))).pages, 2);
    expectPositions(pdf(QStringLiteral("run.pdf")), {1, 2, 3, 4, 5, 6, 7, 8}, 1);
    expectPositions(pdf(QStringLiteral("run.pdf")), {1}, 2);
}

TEST_F(SheetPrinting, AStartPositionFillsTheRestOfTheSheet)
{
    makeCard(5);
    // With a start position of 5, cards 1 to 4 take positions 5 to 8. Card 5 then begins the
    // second file at position 1.
    const auto run = print({QStringLiteral("--serials"), QStringLiteral("1-5"), QStringLiteral("--pdf"), pdf(QStringLiteral("sheet.pdf")), QStringLiteral("--pdf-per-document"),
                            QStringLiteral("--layout"), Sheet8, QStringLiteral("--start-position"), QStringLiteral("5")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    expectPositions(pdf(QStringLiteral("sheet.pdf")), {5, 6, 7, 8});
    expectPositions(pdf(QStringLiteral("sheet-2.pdf")), {1});
}

TEST_F(SheetPrinting, SingleCardModeEndsTheDocumentAfterEveryCard)
{
    makeCard(3);
    // Mode 1 closes the document after each card. Three cards give one.pdf, one-2.pdf and
    // one-3.pdf, each with its card at position 1.
    const auto run = print({QStringLiteral("--serials"), QStringLiteral("1-3"), QStringLiteral("--pdf"), pdf(QStringLiteral("one.pdf")), QStringLiteral("--pdf-per-document"),
                            QStringLiteral("--layout"), Sheet8, QStringLiteral("--mode"), QStringLiteral("1")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    for (const QString& name : {QStringLiteral("one.pdf"), QStringLiteral("one-2.pdf"), QStringLiteral("one-3.pdf")}) {
        EXPECT_EQ(ReadPdfInfo(pdf(name)).pages, 1) << name.toStdString();
        expectPositions(pdf(name), {1});
    }
}

TEST_F(SheetPrinting, PrinterOffsetsBeyondTheMarginsClampTheOriginAtTheEdge)
{
    makeCard(3);
    // Negative printer offsets are read from the Print section of the settings and move every
    // position up and left.
    setIni(QStringLiteral("Print"), QStringLiteral("PrinterSettings"), QStringLiteral("-30,-40,0,0"));
    const auto run = print({QStringLiteral("--serials"), QStringLiteral("1-3"), QStringLiteral("--pdf"), pdf(QStringLiteral("sheet.pdf")),
                            QStringLiteral("--layout"), Sheet8});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QImage image = page(pdf(QStringLiteral("sheet.pdf")));
    // x: 10 − 30 → 0, 69 − 30 = 39; y: 15 − 40 → 0, 106 − 40 = 66.
    EXPECT_GT(BlockInk(image, 0, 0), 0.95);
    EXPECT_GT(BlockInk(image, 39, 0), 0.95);
    EXPECT_GT(BlockInk(image, 0, 66), 0.95);
}

TEST_F(SheetPrinting, AnAllZeroLayoutPutsOneCardOnACardSizedPageAtItsOrigin)
{
    makeCard(2);
    const auto run = print({QStringLiteral("--serials"), QStringLiteral("1-2"), QStringLiteral("--pdf"), pdf(QStringLiteral("card.pdf")), QStringLiteral("--pdf-per-document"),
                            QStringLiteral("--layout"), QStringLiteral("0,0,0,0,0,0,0,0")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    for (const auto& [name, title] : {std::pair{QStringLiteral("card.pdf"), QStringLiteral("Card #: 1")},
                                      std::pair{QStringLiteral("card-2.pdf"), QStringLiteral("Card #: 2")}}) {
        const PdfInfo info = ReadPdfInfo(pdf(name));
        EXPECT_EQ(info.pages, 1);
        EXPECT_EQ(info.title, title);
        EXPECT_NEAR(PtToMm(info.widthPt), CardW, 0.5);
        EXPECT_NEAR(PtToMm(info.heightPt), CardH, 0.5);
        EXPECT_GT(BlockInk(page(pdf(name)), 0, 0), 0.95) << name.toStdString();
    }
}

TEST_F(SheetPrinting, DualStationPrintsTheBatchAsOneDocumentOfOnePagePerCard)
{
    makeCard(3);
    // DualStation is switched on in the Print settings; the command line does not set it.
    setIni(QStringLiteral("Print"), QStringLiteral("DualStation"), QStringLiteral("1"));
    const auto run = print({QStringLiteral("--serials"), QStringLiteral("1-3"), QStringLiteral("--pdf"), pdf(QStringLiteral("dual.pdf")),
                            QStringLiteral("--layout"), QStringLiteral("3,4,0,0,54,86,1,1")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, pdf(QStringLiteral("dual.pdf")) + QLatin1Char('\n'));
    ASSERT_EQ(ReadPdfInfo(pdf(QStringLiteral("dual.pdf"))).pages, 3);
    for (int n = 1; n <= 3; ++n)   // every card at the layout's one position
        EXPECT_GT(BlockInk(page(pdf(QStringLiteral("dual.pdf")), n), 3, 4), 0.95) << "page " << n;
}

TEST_F(SheetPrinting, TheBackGoesBesideTheFrontUnlessDoubleSided)
{
    makeCard({.records = 1, .backBlock = true, .statuses = {}});
    // Each case gives the mode, the expected page width, the x at which the back must show ink,
    // and the page count. The back is looked for on the last page.
    const struct {
        const char* mode;
        double pageWidth;
        double backX;
        int pages;
    } cases[] = {
        {"0", CardW + 5 + CardW, CardW + 5, 1},   // shifted by card width + horizontal gap
        {"3", CardW, 0, 2},                      // where the front is, on the next page: the card's back
    };
    for (const auto& c : cases) {
        const QString file = pdf(QStringLiteral("both-%1.pdf").arg(QLatin1String(c.mode)));
        const auto run = print({QStringLiteral("--serial"), QStringLiteral("1"), QStringLiteral("--pdf"), file, QStringLiteral("--layout"),
                                QStringLiteral("0,0,5,0,54,86,1,1"), QStringLiteral("--sides"), QStringLiteral("both"),
                                QStringLiteral("--mode"), QLatin1String(c.mode)});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_NEAR(PtToMm(ReadPdfInfo(file).widthPt), c.pageWidth, 0.5) << "mode " << c.mode;
        EXPECT_EQ(ReadPdfInfo(file).pages, c.pages) << "mode " << c.mode;
        // The back is probed at the top edge of the last page: beside the front in mode 0, and at
        // the origin of page 2 in mode 3.
        EXPECT_GT(BlockInk(page(file, c.pages), c.backX, 0), 0.95) << "mode " << c.mode;
    }
}

} // namespace
