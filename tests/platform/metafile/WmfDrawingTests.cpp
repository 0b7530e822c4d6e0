/*
 * Table-driven drawing tests. Each DrawingCase adds records to a builder that already holds a
 * window, a pen and a red brush; the file is rendered through RenderWmf and single pixels are
 * compared with the colours expected there. The text tests instead measure the bounding box and
 * amount of dark pixels, because exact glyph shapes depend on the font.
 */
#include "tests/platform/metafile/RenderWmf.h"
#include "tests/platform/metafile/WmfBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace wmftest;

namespace {

struct Probe {
    int x;
    int y;
    QColor color;
};

// Each case draws into a 100 x 100 image; unless the case sets up its own
// mapping, the window is 0,0-100,100, one unit per pixel. Objects 0 and 1
// are a null pen and a red brush, both selected.
struct DrawingCase {
    const char* name;
    std::function<void(WmfBuilder&)> records;
    std::vector<Probe> probes;
    // True when the case sets its own window, so Start leaves out the default one.
    bool ownMapping = false;
    WmfBuilder::Options options = {};
};

// The records go in this order: window, pen into slot 0, red brush into slot 1. Objects a case
// creates therefore start at slot 2.
WmfBuilder Start(const DrawingCase& c)
{
    WmfBuilder b;
    if (!c.ownMapping)
        b.window(0, 0, 100, 100);
    b.pen(5, 0, Qt::black).select(0).solidBrush(Qt::red).select(1);
    return b;
}

// ASSERT_TRUE returns from RunCases, so a case that fails to render skips every later case in the
// table. Probe mismatches are EXPECTs and let the loop go on.
void RunCases(const std::vector<DrawingCase>& cases)
{
    for (const DrawingCase& c : cases) {
        SCOPED_TRACE(c.name);
        WmfBuilder b = Start(c);
        c.records(b);
        const Rendered out = RenderWmf(b.build(c.options));
        ASSERT_TRUE(out.status.ok()) << out.status.error().toStdString();
        for (const Probe& p : c.probes)
            EXPECT_TRUE(Near(out.image.pixel(p.x, p.y), p.color))
                << "at " << p.x << "," << p.y << " got " << std::hex << out.image.pixel(p.x, p.y);
    }
}

const QColor kWhite = Qt::white;
const QColor kRed = Qt::red;
const QColor kBlue = Qt::blue;
const QColor kGreen = QColor(0, 255, 0);

TEST(WmfDrawing, Shapes)
{
    // The rectangle probes sit just inside one corner (11,11) and just past the right edge
    // (45,25). For the chord, the line from 90,50 to 50,10 is y = x - 40. The point 75,25 lies
    // beyond that line and is filled, while 62,38 lies on the centre's side, so it is white for
    // the chord but red for the pie.
    RunCases({
        {"rectangle", [](WmfBuilder& b) { b.rectangle(10, 10, 40, 40); },
         {{25, 25, kRed}, {11, 11, kRed}, {45, 25, kWhite}, {5, 5, kWhite}}},
        {"ellipse", [](WmfBuilder& b) { b.ellipse(10, 10, 90, 50); },
         {{50, 30, kRed}, {12, 12, kWhite}, {88, 48, kWhite}}},
        {"rounded rectangle",
         [](WmfBuilder& b) { b.add(kRoundRect, {40, 40, 90, 90, 10, 10}); },
         {{50, 50, kRed}, {50, 12, kRed}, {12, 12, kWhite}, {88, 88, kWhite}}},
        // Box 10,10-90,90 (centre 50,50); start radial through 90,50 (0
        // degrees), end through 50,10 (90 degrees): the upper right quarter.
        {"pie", [](WmfBuilder& b) { b.add(kPie, {10, 50, 50, 90, 90, 90, 10, 10}); },
         {{70, 30, kRed}, {62, 38, kRed}, {30, 30, kWhite}, {70, 70, kWhite}, {30, 70, kWhite}}},
        {"chord", [](WmfBuilder& b) { b.add(kChord, {10, 50, 50, 90, 90, 90, 10, 10}); },
         {{75, 25, kRed}, {62, 38, kWhite}, {30, 70, kWhite}}},
        // From 50,10 round to 90,50 counterclockwise: three quarters.
        {"pie the long way", [](WmfBuilder& b) { b.add(kPie, {50, 90, 10, 50, 90, 90, 10, 10}); },
         {{70, 30, kWhite}, {30, 30, kRed}, {70, 70, kRed}, {30, 70, kRed}}},
        {"arc",
         [](WmfBuilder& b) {
             // A 4-wide blue pen on the circle of radius 40 about 50,50. 78,22 is about 39.6 from
             // the centre, so it is on the stroke. 22,78 is on the circle but outside the drawn
             // quarter, and the inside stays unfilled.
             b.pen(0, 4, Qt::blue).select(2).add(kArc, {10, 50, 50, 90, 90, 90, 10, 10});
         },
         {{78, 22, kBlue}, {22, 78, kWhite}, {50, 50, kWhite}, {70, 30, kWhite}}},
        {"polygon", [](WmfBuilder& b) { b.add(kPolygon, {3, 10, 10, 90, 10, 10, 90}); },
         {{20, 20, kRed}, {80, 80, kWhite}}},
        {"polypolygon, alternate fill leaves the hole",
         [](WmfBuilder& b) {
             // Two polygons of four points each: the square 10,10-90,90 and the square 30,30-70,70
             // inside it.
             b.add(kPolyPolygon,
                   {2, 4, 4, 10, 10, 90, 10, 90, 90, 10, 90, 30, 30, 70, 30, 70, 70, 30, 70});
         },
         {{20, 20, kRed}, {50, 50, kWhite}}},
        {"polypolygon, winding fill covers it",
         [](WmfBuilder& b) {
             b.add(0x0106, {2});
             b.add(kPolyPolygon,
                   {2, 4, 4, 10, 10, 90, 10, 90, 90, 10, 90, 30, 30, 70, 30, 70, 70, 30, 70});
         },
         {{20, 20, kRed}, {50, 50, kRed}}},
        {"polyline and line to",
         [](WmfBuilder& b) {
             b.pen(0, 4, Qt::blue).select(2);
             // A count of 2, then the points 10,50 and 90,50, given x then y, so the line crosses
             // y = 50.
             b.add(kPolyline, {2, 10, 50, 90, 50});
             // These words read y then x, so the line runs from 50,10 to 50,90 and crosses the
             // polyline.
             b.add(kMoveTo, {10, 50}).add(kLineTo, {90, 50}); // y first
         },
         {{20, 50, kBlue}, {50, 20, kBlue}, {50, 80, kBlue}, {20, 20, kWhite}}},
        {"null brush draws only the outline",
         [](WmfBuilder& b) {
             // The pen goes into slot 2 and the null brush into slot 3. The 4-wide outline covers
             // 10,50.
             b.pen(0, 4, Qt::blue).select(2).nullBrush().select(3).rectangle(10, 10, 90, 90);
         },
         {{10, 50, kBlue}, {50, 50, kWhite}}},
        {"raster mode 'no operation' draws nothing",
         [](WmfBuilder& b) { b.add(kSetRop2, {11}).rectangle(10, 10, 90, 90); },
         {{50, 50, kWhite}}},
    });
}

TEST(WmfDrawing, Mapping)
{
    WmfBuilder::Options placeable;
    placeable.placeable.on = true;
    placeable.placeable.box = QRect(0, 0, 50, 50);
    // Worked mappings onto the 100-pixel image. Origin 0,100 with extent 100,-100 gives device y =
    // 100 - y, so 90..60 lands on 10..40. A 1000-unit window over a 100-pixel viewport divides by
    // 10, so 100..400 lands on 10..40. Origin -50,-50 shifts -40..-10 to 10..40. The placeable box
    // 0,0-50,50 is stretched at two pixels per unit, so 10..40 lands on 20..80.
    RunCases({
        {"y axis pointing up",
         [](WmfBuilder& b) { b.window(0, 100, 100, -100).rectangle(10, 90, 40, 60); },
         {{25, 25, kRed}, {25, 75, kWhite}},
         true},
        {"viewport of its own",
         [](WmfBuilder& b) { b.window(0, 0, 1000, 1000).viewport(0, 0, 100, 100).rectangle(100, 100, 400, 400); },
         {{25, 25, kRed}, {60, 60, kWhite}},
         true},
        {"window origin",
         [](WmfBuilder& b) { b.window(-50, -50, 100, 100).rectangle(-40, -40, -10, -10); },
         {{25, 25, kRed}, {60, 60, kWhite}},
         true},
        {"no window: one unit per target unit",
         [](WmfBuilder& b) { b.rectangle(10, 10, 40, 40); },
         {{25, 25, kRed}, {45, 45, kWhite}},
         true},
        // A later window is mapped onto the same viewport, as a picture
        // embedded in the metafile would be.
        {"window changed after drawing",
         [](WmfBuilder& b) {
             b.rectangle(0, 0, 50, 50);
             // The extent is now 200 on the same viewport, so 100..200 units cover pixels 50..100,
             // in the blue brush from slot 2.
             b.add(kSetWindowExt, {200, 200}).solidBrush(Qt::blue).select(2).rectangle(100, 100, 200, 200);
         },
         {{25, 25, kRed}, {75, 75, kBlue}, {75, 25, kWhite}}},
        {"placeable box wins over the window",
         [](WmfBuilder& b) { b.window(0, 0, 100, 100).rectangle(10, 10, 40, 40); },
         {{50, 50, kRed}, {22, 22, kRed}, {15, 15, kWhite}, {90, 90, kWhite}},
         true,
         placeable},
    });
}

TEST(WmfDrawing, ObjectsAndSavedStates)
{
    // Object tables of one slot and of three slots; the default in Options is 16.
    WmfBuilder::Options oneSlot;
    oneSlot.objectCount = 1;
    WmfBuilder::Options threeSlots;
    threeSlots.objectCount = 3;
    // Clip rectangles are stored bottom, right, top, left. {100, 50, 0, 0} keeps the left half,
    // 0,0-50,100, and {75, 75, 25, 25} excludes the square 25,25-75,75.
    RunCases({
        // Slots: 0 pen, 1 red, 2 blue. Deleting 1 frees it for the green brush.
        {"new objects take the lowest free slot",
         [](WmfBuilder& b) {
             b.solidBrush(Qt::blue).remove(1).solidBrush(kGreen).select(1).rectangle(0, 0, 100, 100);
         },
         {{50, 50, kGreen}},
         false,
         threeSlots},
        {"a full table creates nothing",
         [](WmfBuilder& b) {
             // After both removes, slot 0 is free for the new red brush. The blue one then finds
             // the one-slot table full, so select(1) has nothing to pick and red fills the square.
             b.remove(0).remove(1).solidBrush(Qt::red).solidBrush(Qt::blue).select(0).select(1);
             b.rectangle(0, 0, 100, 100);
         },
         {{50, 50, kRed}},
         false,
         oneSlot},
        {"deleting the selected brush keeps it selected",
         [](WmfBuilder& b) { b.remove(1).select(1).rectangle(0, 0, 100, 100); },
         {{50, 50, kRed}}},
        {"restore by relative and absolute number",
         [](WmfBuilder& b) {
             b.solidBrush(Qt::blue).solidBrush(kGreen);             // slots 2, 3
             b.add(kSaveDc, {}).select(2).add(kSaveDc, {}).select(3); // saved: red, blue
             b.add(kRestoreDc, {-1}).rectangle(0, 0, 50, 100);       // blue
             // The -1 restore used up the second save, so absolute number 1 reaches the first one,
             // where red was selected.
             b.add(kRestoreDc, {1}).rectangle(50, 0, 100, 100);      // red
         },
         {{25, 50, kBlue}, {75, 50, kRed}}},
        {"restoring a state that was never saved changes nothing",
         [](WmfBuilder& b) {
             b.add(kRestoreDc, {-1}).add(kRestoreDc, {3}).rectangle(0, 0, 100, 100);
         },
         {{50, 50, kRed}}},
        {"intersect clip",
         [](WmfBuilder& b) { b.add(kIntersectClipRect, {100, 50, 0, 0}).rectangle(0, 0, 100, 100); },
         {{25, 50, kRed}, {75, 50, kWhite}}},
        {"exclude clip",
         [](WmfBuilder& b) { b.add(kExcludeClipRect, {75, 75, 25, 25}).rectangle(0, 0, 100, 100); },
         {{10, 10, kRed}, {50, 50, kWhite}, {90, 90, kRed}}},
        {"clip ends with the restored state",
         [](WmfBuilder& b) {
             // The clip to the left half is set after the save, so the restore drops it and the
             // right half is painted too.
             b.add(kSaveDc, {}).add(kIntersectClipRect, {100, 50, 0, 0}).add(kRestoreDc, {-1});
             b.rectangle(0, 0, 100, 100);
         },
         {{75, 50, kRed}}},
        {"selecting a clip region lifts the clip",
         [](WmfBuilder& b) {
             b.add(kIntersectClipRect, {100, 50, 0, 0}).add(kSelectClipRegion, {0});
             b.rectangle(0, 0, 100, 100);
         },
         {{75, 50, kRed}}},
    });
}

// ------------------------------------------------------------------ text

struct InkBox {
    QRect box;
    int count = 0;
};

// Counts pixels whose grey level is below 128 and unites their one-pixel rectangles. An image with
// no such pixel gives an empty box and a count of 0.
InkBox Ink(const QImage& image)
{
    InkBox ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                ink.box |= QRect(x, y, 1, 1);
                ++ink.count;
            }
    return ink;
}

// Each text test uses a 200-unit window on a 200 by 200 image, background mode 1 (transparent, as
// BackgroundModeDecidesTheTextBackground shows) and the font in slot 0.
Rendered Text(const std::function<void(WmfBuilder&)>& records, int fontHeight = -40)
{
    WmfBuilder b;
    b.window(0, 0, 200, 200).add(kSetBkMode, {1}).font(fontHeight).select(0);
    records(b);
    return RenderWmf(b.build(), {200, 200});
}

TEST(WmfText, AlignmentPlacesTheTextAroundItsPoint)
{
    struct Case {
        const char* name;
        int align;
        QPoint at;
        QRect inside; // all ink here
    };
    // 40-pixel "HH": about 29 pixels from baseline to cap top, 60 wide.
    const Case cases[] = {
        {"top left", 0, {20, 100}, QRect(20, 100, 90, 45)},
        {"baseline", 24, {20, 100}, QRect(20, 55, 90, 46)},
        {"bottom", 8, {20, 100}, QRect(20, 55, 90, 46)},
        {"right", 2, {180, 100}, QRect(90, 100, 91, 45)},
        {"centre", 6, {100, 100}, QRect(55, 100, 90, 45)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bottom and baseline cases share one box. With no descenders in "HH", both keep the
        // ink just above y = 100.
        const Rendered out = Text([&](WmfBuilder& b) {
            b.add(kSetTextAlign, {c.align}).textOut(c.at.x(), c.at.y(), "HH");
        });
        ASSERT_TRUE(out.status.ok());
        const InkBox ink = Ink(out.image);
        EXPECT_GT(ink.count, 200);
        EXPECT_TRUE(c.inside.contains(ink.box)) << ink.box.x() << "," << ink.box.y() << " "
                                                << ink.box.width() << "x" << ink.box.height();
        // The ink height should match the roughly 29-pixel cap height, whatever the alignment.
        EXPECT_GT(ink.box.height(), 25);
        EXPECT_LT(ink.box.height(), 35);
        if (c.align == 6) { // centred: as much ink left of the point as right of it
            EXPECT_NEAR(ink.box.center().x(), 100, 2);
        }
    }
}

TEST(WmfText, PositiveHeightIsTheCellNotTheCharacter)
{
    const Rendered em = Text([](WmfBuilder& b) { b.textOut(20, 20, "H"); }, -40);
    const Rendered cell = Text([](WmfBuilder& b) { b.textOut(20, 20, "H"); }, 40);
    const int emHeight = Ink(em.image).box.height();
    const int cellHeight = Ink(cell.image).box.height();
    // When the 40 units cover the whole cell, the letter must come out shorter than when they
    // cover the character, but by less than a quarter.
    EXPECT_LT(cellHeight, emHeight);
    EXPECT_GT(cellHeight, emHeight * 3 / 4);
}

TEST(WmfText, AdvancesFromTheRecordSpaceTheCharacters)
{
    // "II" with the first advance 120: the second I starts 120 units on.
    const Rendered out = Text([](WmfBuilder& b) {
        // Parameters 20, 20, a count of 2 and no options, so no rectangle follows. Then come the
        // two characters and one advance word for each character.
        QByteArray params;
        for (const int v : {20, 20, 2, 0})
            WmfBuilder::put16(params, v);
        params += "II";
        WmfBuilder::put16(params, 120);
        WmfBuilder::put16(params, 12);
        b.addBytes(kExtTextOut, params);
    });
    ASSERT_TRUE(out.status.ok());
    EXPECT_GT(InkIn(out.image, QRect(15, 15, 25, 50)), 50);
    EXPECT_EQ(InkIn(out.image, QRect(45, 0, 90, 200)), 0);
    EXPECT_GT(InkIn(out.image, QRect(135, 15, 25, 50)), 50);
}

TEST(WmfText, OpaqueRectangleAndClipping)
{
    // Empty text with the opaque option fills the rectangle with the
    // background colour (a common way to paint a background).
    const Rendered fill = Text([](WmfBuilder& b) {
        b.add(kSetBkColor, {0xFFFF, 0x0000}); // yellow: 00 FF FF
        // A count of 0 with option 2 and the rectangle 10,10-60,40, read left, top, right, bottom.
        // So 30,20 is inside the rectangle and 70,20 is not.
        b.add(kExtTextOut, {0, 0, 0, 2, 10, 10, 60, 40});
    });
    ASSERT_TRUE(fill.status.ok());
    EXPECT_TRUE(Near(fill.image.pixel(30, 20), Qt::yellow));
    EXPECT_TRUE(Near(fill.image.pixel(70, 20), Qt::white));

    // Clipped: only the part of "HHHH" inside 0,0-60,200 is drawn.
    const Rendered clipped = Text([](WmfBuilder& b) {
        QByteArray params;
        // Option 4 with the rectangle 0,0-60,200. The four characters follow the rectangle.
        for (const int v : {20, 20, 4, 4, 0, 0, 60, 200})
            WmfBuilder::put16(params, v);
        b.addBytes(kExtTextOut, params + "HHHH");
    });
    ASSERT_TRUE(clipped.status.ok());
    EXPECT_GT(InkIn(clipped.image, QRect(0, 0, 60, 200)), 50);
    EXPECT_EQ(InkIn(clipped.image, QRect(61, 0, 139, 200)), 0);
}

TEST(WmfText, BackgroundModeDecidesTheTextBackground)
{
    for (const int mode : {1, 2}) {
        WmfBuilder b;
        b.window(0, 0, 200, 200).font(-40).select(0).add(kSetBkColor, {0xFFFF, 0x0000});
        b.add(kSetBkMode, {mode}).textOut(20, 20, "H");
        const Rendered out = RenderWmf(b.build(), {200, 200});
        // Counts pixels within 10 of yellow over the whole image. Only the opaque mode may paint
        // the background colour around the glyph.
        int yellow = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                yellow += Near(out.image.pixel(x, y), Qt::yellow, 10);
        if (mode == 2)
            EXPECT_GT(yellow, 300) << "opaque";
        else
            EXPECT_EQ(yellow, 0) << "transparent";
    }
}

TEST(WmfText, TextStaysUprightWhenTheYAxisPointsUp)
{
    // "T" is wider at its top than at its bottom when upright.
    WmfBuilder b;
    // The window flips y, so the point 40,180 lands at device y 20 and the glyph reaches downwards
    // on the device.
    b.window(0, 200, 200, -200).add(kSetBkMode, {1}).font(-80).select(0);
    b.textOut(40, 180, "T");
    const Rendered out = RenderWmf(b.build(), {200, 200});
    ASSERT_TRUE(out.status.ok());
    const QRect box = Ink(out.image).box;
    ASSERT_GT(box.height(), 40);
    EXPECT_GE(box.top(), 19); // drawn below y = 20 on the device
    // Ink in the top five and the bottom five rows of the box. An upright T has its bar at the
    // top.
    const int top = InkIn(out.image, QRect(box.left(), box.top(), box.width(), 5));
    const int bottom = InkIn(out.image, QRect(box.left(), box.bottom() - 4, box.width(), 5));
    EXPECT_GT(top, 2 * bottom);
}

TEST(WmfText, EscapementTurnsTheLine)
{
    // 90 degrees counterclockwise: the text runs up the page.
    WmfBuilder b;
    b.window(0, 0, 200, 200).add(kSetBkMode, {1}).font(-30, "Liberation Sans", 900).select(0);
    b.add(kSetTextAlign, {24}).textOut(100, 180, "HHHH");
    const Rendered out = RenderWmf(b.build(), {200, 200});
    ASSERT_TRUE(out.status.ok());
    const QRect box = Ink(out.image).box;
    // Rotated text is taller than it is wide. With baseline alignment at 100,180, the line runs up
    // from that point and the glyphs lie to its left. So the box ends by 101 on the right and by
    // 181 at the bottom.
    EXPECT_GT(box.height(), 2 * box.width());
    EXPECT_LE(box.right(), 101);
    EXPECT_LE(box.bottom(), 181);
}

TEST(WmfText, UpdatingTheCurrentPositionStringsOutputsTogether)
{
    const Rendered out = Text([](WmfBuilder& b) {
        b.add(kSetTextAlign, {1}).add(kMoveTo, {20, 20}); // y first
        // Both strings ignore their own 0,0 and start at the current position; the second one
        // starts where the first ended.
        b.textOut(0, 0, "HH").textOut(0, 0, "HH");
    });
    ASSERT_TRUE(out.status.ok());
    const QRect box = Ink(out.image).box;
    EXPECT_NEAR(box.left(), 22, 4);
    EXPECT_GT(box.width(), 100); // four letters in a row, not two on top of each other
}

} // namespace
