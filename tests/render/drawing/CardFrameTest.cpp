/*
 * Checks the geometry helpers that place a card on a printed sheet, all working in thousandths of
 * an inch (thou). The tests cover where each numbered position starts, how printing and printer
 * offsets shift and clamp that origin, and how far the back side moves. They also cover how stored
 * print-mode codes map to modes, and how an object's y-up rectangle maps to device pixels. Each
 * test builds a CardPlacement with designated initialisers and compares the result against
 * hand-computed values.
 */
#include "carddb/Schema.h"
#include "render/drawing/CardFrame.h"
#include "render/drawing/DeviceMapping.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using carddb::MmToThou;
using render::CardPlacement;
using render::PageLayout;

// Left 10, top 15, gaps 5 and 5, card 54 × 86 mm, 4 rows, 2 columns.
PageLayout SheetOfEight()
{
    // The arguments run: left, top, horizontal gap, vertical gap, card width, card height, rows,
    // columns, cards per page. The last is 4 × 2 = 8.
    return PageLayout{MmToThou(10), MmToThou(15), MmToThou(5), MmToThou(5), MmToThou(54), MmToThou(86), 4, 2, 8};
}

TEST(CardOriginTest, SheetOfEightFillsRowByRow)
{
    const CardPlacement placement{.layout = SheetOfEight()};
    // Column origins are 10 mm and 10 + 5 + 54 = 69 mm.
    const double xs[] = {10, 69};
    // Row origins step by 5 + 86 = 91 mm: 15, 106, 197, 288.
    const double ys[] = {15, 106, 197, 288};
    // Positions fill row by row, so position p sits in column (p - 1) % 2 and row (p - 1) / 2. For
    // example, position 4 is column 1, row 1.
    for (int position = 1; position <= 8; ++position) {
        const QPoint origin = render::CardOrigin(placement, position);
        // The millimetres of the layout, each length truncated to thou on its own.
        EXPECT_NEAR(origin.x(), xs[(position - 1) % 2] * 39.37, 4) << "position " << position;
        // The y origin sums up to seven separately truncated lengths (top, three gaps, three
        // heights), against at most three for x. That is why y gets the wider tolerance.
        EXPECT_NEAR(origin.y(), ys[(position - 1) / 2] * 39.37, 8) << "position " << position;
    }
    // Position 4 must equal the exact sum of the individually converted lengths, so the sum itself
    // is not rounded again.
    EXPECT_EQ(render::CardOrigin(placement, 4), QPoint(MmToThou(10) + MmToThou(5) + MmToThou(54),
                                                        MmToThou(15) + MmToThou(5) + MmToThou(86)));
}

TEST(CardOriginTest, OffsetsAndClamping)
{
    struct Case {
        const char* what;
        PageLayout layout;
        int position;
        int printingX, printingY, printerX, printerY;
        QPoint expected;
    };
    // A one-position layout of a 3370 × 2125 thou card, with gaps of 50 and 60.
    const PageLayout single{100, 200, 50, 60, 3370, 2125, 1, 1, 1};
    // Traced: 100 - 30 + 7 = 77 and 200 - 40 + 9 = 169. An origin of 100 - 500 would be negative,
    // so it becomes 0. Position 3 in one column is 200 + 2 × (2125 + 60) = 4570.
    const Case cases[] = {
        {"printer offsets add, printing offsets subtract", single, 1, 30, 40, 7, 9, QPoint(100 - 30 + 7, 200 - 40 + 9)},
        {"printing offsets beyond the margins clamp to 0", single, 1, 500, 700, 0, 0, QPoint(0, 0)},
        {"one column stacks positions downward", single, 3, 0, 0, 0, 0, QPoint(100, 200 + 2 * (2125 + 60))},
        {"a position below 1 counts as the first", single, -1, 0, 0, 0, 0, QPoint(100, 200)},
        {"zero layout: the printable origin", PageLayout{}, 1, 0, 0, 0, 0, QPoint(0, 0)},
        {"columns: second column, second row", SheetOfEight(), 4, 10, 20, 3, 4,
         QPoint(SheetOfEight().left + SheetOfEight().horizontalGap + SheetOfEight().cardWidth - 10 + 3,
                SheetOfEight().top + SheetOfEight().verticalGap + SheetOfEight().cardHeight - 20 + 4)},
    };
    for (const Case& c : cases) {
        const CardPlacement placement{.layout = c.layout, .printingOffsetX = c.printingX, .printingOffsetY = c.printingY,
                                      .printerOffsetX = c.printerX, .printerOffsetY = c.printerY};
        EXPECT_EQ(render::CardOrigin(placement, c.position), c.expected) << c.what;
    }
}

TEST(CardOriginTest, BackSideShift)
{
    struct Case {
        const char* what;
        int columns;
        int printMode;
        int position;
        int expected;
    };
    // The back-side pitch is the card width 3370 plus the horizontal gap 200, which gives 3570.
    const int pitch = 3370 + 200;
    // Stored codes 0 and 1 shift the back in one column and in the first of two columns. Code 3,
    // and the second column, leave it in place.
    const Case cases[] = {
        {"one column, fill mode: card width plus gap", 1, 0, 1, pitch},
        {"one column, single card mode", 1, 1, 5, pitch},
        {"double-sided mode: not shifted", 1, 3, 1, 0},
        {"first column of two", 2, 0, 3, pitch},
        {"second column of two: not shifted", 2, 0, 2, 0},
        {"zero columns count as one", 0, 0, 2, pitch},
    };
    for (const Case& c : cases) {
        // Four rows are used throughout; the number of columns varies per case, and cards per page
        // follows it.
        const CardPlacement placement{.layout = PageLayout{0, 0, 200, 0, 3370, 2125, 4, c.columns, 4 * c.columns},
                                      .printMode = render::PrintModeOfCode(c.printMode)};
        EXPECT_EQ(render::BackSideShift(placement, c.position), c.expected) << c.what;
    }
    // A layout without a card width (the default layout) shifts by the
    // design's width.
    const CardPlacement defaultLayout{.layout = PageLayout{0, 0, 0, 0, 0, 0, 1, 1, 1}, .printMode = render::PrintMode::FillSheet};
    // When the layout's card width is 0, the third argument (the design's width) gives the shift.
    EXPECT_EQ(render::BackSideShift(defaultLayout, 1, 3370), 3370);
}

TEST(PrintModeTest, StoredCodesOutsideTheModesFillTheSheet)
{
    using render::PrintMode;
    // Only codes 0, 1 and 3 name their own mode. Codes 2, -1 and 7 all fall back to FillSheet.
    const std::pair<int, PrintMode> cases[] = {
        {0, PrintMode::FillSheet}, {1, PrintMode::OneCardPerPage}, {2, PrintMode::FillSheet},
        {3, PrintMode::DoubleSided}, {-1, PrintMode::FillSheet},   {7, PrintMode::FillSheet},
    };
    for (const auto& [code, mode] : cases)
        EXPECT_EQ(render::PrintModeOfCode(code), mode) << code;
}

TEST(ObjectRectTest, YAxisPointsUpAndMapsToDeviceDown)
{
    // Traced: left = 1000 + 100 = 1100 and right = 1100 + 300 = 1400. With y pointing up, top =
    // -(500 + 200) = -700 and bottom = -700 - 400 = -1100.
    const render::ThouRect r = render::ObjectRect(1000, 500, 100, 200, 300, 400);
    EXPECT_EQ(r.left, 1100);
    EXPECT_EQ(r.right, 1400);
    EXPECT_EQ(r.top, -700);
    EXPECT_EQ(r.bottom, -1100);
    // The horizontal scale is 300 per 1000 thou and the vertical one 600. So 1100 → 330, 700 → 420
    // (the sign flips downward), 300 → 90 and 400 → 240.
    const QRectF device = render::DeviceMapping(300, 600).toDevice(r);
    EXPECT_DOUBLE_EQ(device.left(), 330);
    EXPECT_DOUBLE_EQ(device.top(), 420);
    EXPECT_DOUBLE_EQ(device.width(), 90);
    EXPECT_DOUBLE_EQ(device.height(), 240);
}

TEST(ObjectRectTest, RoundedCornerRadiusIsATenthOfTheWidth)
{
    // 20 mm truncates to 787 thou, and a tenth of that is 39. A 5 thou wide object still gets a
    // radius of 1.
    EXPECT_EQ(render::RoundedCornerRadius(render::ObjectRect(0, 0, MmToThou(20), 0, MmToThou(10), 100)), 39);
    EXPECT_EQ(render::RoundedCornerRadius(render::ObjectRect(0, 0, 0, 0, 5, 5)), 1);
}

} // namespace
