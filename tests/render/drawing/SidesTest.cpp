/*
 * Checks which sides of a two-sided card are drawn and where each one lands. twoSidedCard builds a
 * 40 × 30 mm design with a red front square and a blue back square at the same spot. Each test
 * renders into a picture wider than the card and samples each card side's square at its corner
 * plus 15 mm. Several inputs decide the outcome: the PrintSide ini setting, the Sides argument,
 * the print mode, the column count, the card position, preview, and the alternate position.
 */
#include "tests/render/drawing/DrawingFixture.h"

namespace {

using carddb::CardBuilder;
using carddb::MmToThou;
using cardstore::CardState;
using render::Sides;
using FT = carddb::FieldType;

// A front-side red square and a back-side blue square, both 10 mm from the
// card side's top-left corner, on a 40 × 30 mm card.
class SidesTest : public DrawingTest {
protected:
    static constexpr double CardW = 40;
    static constexpr double CardH = 30;

    CardState& twoSidedCard()
    {
        CardBuilder design;
        design.cardSize(CardW, CardH);
        AddShape(design, FT::Rectangle, 10, 10, 10, 10).fontColour = WinRed;
        carddb::ObjectRow& back = AddShape(design, FT::Rectangle, 10, 10, 10, 10);
        back.fontColour = WinBlue;
        // frontSide false moves this row to the back side.
        back.frontSide = false;
        return loadCard(design);
    }

    // The colour drawn at the centre of the square of a card side whose
    // top-left corner is at (x, y) millimetres.
    static QRgb SquareAt(const QImage& image, double x, double y) { return image.pixel(PxPoint(x + 15, y + 15)); }
};

TEST_F(SidesTest, PrintSideAndTheSidesArgument)
{
    struct Case {
        const char* printSide;
        Sides sides;
        bool front;
        bool back;
    };
    // With ByPrintSide, PrintSide 3 draws both sides, 1 draws the front, 2 the back, and 0
    // neither. An explicit Front or Back ignores the ini value.
    const Case cases[] = {
        {"3", Sides::ByPrintSide, true, true},
        {"1", Sides::ByPrintSide, true, false},
        {"2", Sides::ByPrintSide, false, true},
        {"0", Sides::ByPrintSide, false, false},
        {"0", Sides::Front, true, false},
        {"0", Sides::Back, false, true},
        {"1", Sides::Back, false, true},
    };
    CardState& card = twoSidedCard();
    // One column in fill mode: the back lies beside the front.
    render::CardPlacement placement = OneCard(CardW, CardH);
    // One column in FillSheet mode with no gap shifts the back by the 40 mm card width, into the
    // right half of the 80 mm picture.
    placement.printMode = render::PrintMode::FillSheet;
    for (const Case& c : cases) {
        setProgramIni(QStringLiteral("Print"), QStringLiteral("PrintSide"), QLatin1String(c.printSide));
        const QImage image = render(card, {.options = {.sides = c.sides},
                                           .placement = placement,
                                           .size = QSize(PxI(2 * CardW), PxI(CardH))});
        const auto what = QStringLiteral("PrintSide %1, sides %2").arg(QLatin1String(c.printSide)).arg(int(c.sides));
        EXPECT_TRUE(Near(SquareAt(image, 0, 0), c.front ? Qt::red : Qt::white)) << qPrintable(what);
        EXPECT_TRUE(Near(SquareAt(image, CardW, 0), c.back ? Qt::blue : Qt::white)) << qPrintable(what);
    }
}

TEST_F(SidesTest, PlacementOfBothSides)
{
    struct Case {
        const char* what;
        int printMode;
        int columns;
        double gapMm;
        int position;
        bool preview;
        int alternate;
        double frontX, frontY;   // millimetres
        double backX;            // where the back square's card side starts
    };
    // Traced cases: with gap 20, the back starts at 40 + 20 = 60 mm. Position 2 in one column
    // starts 30 mm down. In the second of two columns, the front already sits at 40 mm and the
    // back is not shifted, so the two overlap. Preview with alternate position 2 draws at that
    // second column.
    const Case cases[] = {
        {"one column, fill mode: back shifted by width and gap", 0, 1, 20, 1, false, 1, 0, 0, CardW + 20},
        {"double-sided mode: back over the front", 3, 1, 20, 1, false, 1, 0, 0, 0},
        {"one column, second position lies below", 0, 1, 0, 2, false, 1, 0, CardH, CardW},
        {"first of two columns: shifted", 0, 2, 0, 1, false, 1, 0, 0, CardW},
        {"second of two columns: not shifted", 0, 2, 0, 2, false, 1, CardW, 0, CardW},
        {"preview draws at the alternate position", 0, 2, 0, 1, true, 2, CardW, 0, CardW},
    };
    CardState& card = twoSidedCard();
    for (const Case& c : cases) {
        render::CardPlacement placement = OneCard(CardW, CardH);
        placement.printMode = render::PrintModeOfCode(c.printMode);
        placement.layout.columns = c.columns;
        placement.layout.rows = 2;
        placement.layout.cardsPerPage = 2 * c.columns;
        placement.layout.horizontalGap = MmToThou(c.gapMm);
        placement.cardPosition = c.position;
        placement.alternatePosition = c.alternate;
        const QImage image = render(card, {.options = {.sides = Sides::ByPrintSide, .preview = c.preview},
                                           .placement = placement,
                                           .size = QSize(PxI(2 * CardW + 25), PxI(2 * CardH))});
        // When both sides land on the same spot, the blue back is drawn over the red front.
        const bool overlaid = c.backX == c.frontX;
        EXPECT_TRUE(Near(SquareAt(image, c.frontX, c.frontY), overlaid ? Qt::blue : Qt::red)) << c.what;
        EXPECT_TRUE(Near(SquareAt(image, c.backX, c.frontY), Qt::blue)) << c.what;
        int squares = 0;
        // Counts coloured squares over every side corner the cases can use. This makes sure no
        // side is drawn in a second, unexpected place.
        for (const double x : {0.0, CardW, CardW + 20})
            for (const double y : {0.0, CardH})
                squares += Near(SquareAt(image, x, y), Qt::white) ? 0 : 1;
        EXPECT_EQ(squares, overlaid ? 1 : 2) << c.what;
    }
}

TEST(SidesParser, ReadsTheCommandLinesWords)
{
    // The words are matched regardless of case; a digit or an empty string gives no value.
    EXPECT_EQ(render::ParseSides(QStringLiteral("front")), Sides::Front);
    EXPECT_EQ(render::ParseSides(QStringLiteral("Back")), Sides::Back);
    EXPECT_EQ(render::ParseSides(QStringLiteral("both")), Sides::Both);
    EXPECT_EQ(render::ParseSides(QStringLiteral("3")), std::nullopt);
    EXPECT_EQ(render::ParseSides(QString()), std::nullopt);
}

} // namespace
