#include "capture/CropFitting.h"

#include <gtest/gtest.h>

#include <array>

using capture::FitCrop;
using capture::FittedSize;
using capture::ScaleCrop;

namespace {

// Edges as left, top, right, bottom (right and bottom exclusive).
std::array<int, 4> Edges(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

struct CropCase {
    QSize picture;
    QRect frame;
    std::array<int, 4> edges;
};

TEST(CropFitting, CropIsTheCentredPartOfTheFramesShape)
{
    const CropCase cases[] = {
        // Wider than the frame: full height, centred horizontally;
        // left (400 - 225) / 2 in integer division.
        {{400, 300}, QRect(0, 0, 30, 40), {87, 0, 312, 300}},
        // Taller than the frame: full width, centred vertically.
        {{300, 400}, QRect(0, 0, 40, 30), {0, 87, 300, 312}},
        // Equal aspect ratios: the whole picture.
        {{384, 256}, QRect(0, 0, 54, 36), {0, 0, 384, 256}},
        // Equal once rounded to two decimals (1.504 and 1.5): whole.
        {{1504, 1000}, QRect(0, 0, 3, 2), {0, 0, 1504, 1000}},
        // Not equal at two decimals (1.51 and 1.5): cropped, width trunc(1.5 × 1000).
        {{1510, 1000}, QRect(0, 0, 3, 2), {5, 0, 1505, 1000}},
        // A frame stored with a negative height counts by its size.
        {{400, 300}, QRect(0, 0, 30, -40), {87, 0, 312, 300}},
        // Zero sides count as 1.
        {{0, 0}, QRect(0, 0, 30, 40), {0, 0, 0, 1}},
        {{400, 300}, QRect(0, 0, 0, 0), {50, 0, 350, 300}},
    };
    for (const CropCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height() << " in "
                                        << c.frame.width() << "x" << c.frame.height());
        EXPECT_EQ(Edges(FitCrop(c.picture, c.frame)), c.edges);
    }
}

TEST(CropFitting, DisplayCropScalesEachEdgeAndTruncates)
{
    const QRect crop = FitCrop({400, 300}, QRect(0, 0, 30, 40));
    EXPECT_EQ(Edges(ScaleCrop(crop, {400, 300}, {174, 130})), (std::array<int, 4>{37, 0, 135, 130}));
    EXPECT_EQ(Edges(ScaleCrop(crop, {400, 300}, {400, 300})), Edges(crop));
}

TEST(CropFitting, FittedSizeFillsTheAreaOnTheLongSideAndNeverOverflows)
{
    struct {
        QSize picture, area, fitted;
    } cases[] = {
        {{300, 400}, {200, 200}, {150, 200}},   // upright: the area's height
        {{400, 200}, {200, 200}, {200, 100}},   // lying: the area's width
        {{400, 400}, {200, 150}, {150, 150}},   // square by width would overflow the height
        {{400, 300}, {174, 116}, {154, 116}},   // 4:3 in a 3:2 area
        {{300, 400}, {100, 200}, {100, 133}},   // upright in a narrow area
        {{10000, 1}, {174, 116}, {174, 1}},     // never below one pixel
    };
    for (const auto& c : cases)
        EXPECT_EQ(FittedSize(c.picture, c.area), c.fitted) << c.picture.width() << "x" << c.picture.height();
}

} // namespace
