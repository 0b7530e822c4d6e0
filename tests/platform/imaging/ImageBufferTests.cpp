/*
 * Exercises ImageBuffer through its public calls: allocation and reallocation with their status
 * codes and reporter message, working-area clamping, assignment from Qt images of several formats,
 * the all-black check, palette reduction, scaling between working areas and same-size copying.
 * Each test builds its own buffers, so nothing carries from one test to the next, but within a
 * test a buffer is reused and each call leaves status() at 0 on success or 1 on failure. Sample
 * pictures and MeanDifference from PictureSamples.h serve as the reference the results are
 * measured against.
 */
#include "platform/imaging/ImageBuffer.h"
#include "tests/platform/imaging/PictureSamples.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace platform;
using imagingtest::MeanDifference;
using imagingtest::RecordingReporter;

namespace {

TEST(ImageBuffer, AllocateMakesABlackPictureWithTheWholeWorkingArea)
{
    // Both accepted depths are checked; a 384 x 256 picture gets a working area of 0,0 to 383,255
    // because its corners are inclusive pixel coordinates.
    for (int bits : {8, 24}) {
        ImageBuffer buffer;
        ASSERT_TRUE(buffer.allocate(384, 256, bits).ok());
        EXPECT_EQ(buffer.bits(), bits);
        EXPECT_EQ(buffer.workingArea(), (WorkingArea{0, 0, 383, 255}));
        EXPECT_TRUE(buffer.isBlack());
        EXPECT_EQ(buffer.status(), 0);
    }
    ImageBuffer buffer;
    // Sixteen bits is not an accepted depth and a zero width is refused; the status after the last
    // failure is 1.
    EXPECT_FALSE(buffer.allocate(10, 10, 16).ok());
    EXPECT_FALSE(buffer.allocate(0, 10, 24).ok());
    EXPECT_EQ(buffer.status(), 1);
}

TEST(ImageBuffer, ReallocateFailureShowsOutOfMemoryAndLeavesNoPicture)
{
    RecordingReporter reporter;
    ImageBuffer buffer(&reporter);
    ASSERT_TRUE(buffer.allocate(10, 10, 24).ok());
    // Petabytes: no machine has them.
    EXPECT_FALSE(buffer.reallocate(50'000'000, 50'000'000, 24).ok());
    // A failed reallocate drops the old 10 x 10 picture as well, rather than keeping it.
    EXPECT_TRUE(buffer.isNull());
    EXPECT_EQ(buffer.status(), 1);
    // The reporter gets exactly one message, checked field by field.
    ASSERT_EQ(reporter.shown.size(), 1u);
    EXPECT_EQ(reporter.shown[0].text, "Out of memory");
    EXPECT_EQ(reporter.shown[0].caption, "Velkarion");
    EXPECT_EQ(reporter.shown[0].icon, Message::Icon::Stop);

    // A plain allocation failure only sets the status.
    reporter.shown.clear();
    EXPECT_FALSE(buffer.allocate(50'000'000, 50'000'000, 24).ok());
    EXPECT_TRUE(reporter.shown.empty());
}

TEST(ImageBuffer, EnsureSizeReallocatesOnlyForAnotherSizeKeepingTheDepth)
{
    ImageBuffer buffer;
    // On an empty buffer ensureSize allocates with 8 bits.
    ASSERT_TRUE(buffer.ensureSize(20, 10).ok());
    EXPECT_EQ(buffer.bits(), 8);
    ASSERT_TRUE(buffer.allocate(20, 10, 24).ok());
    const uchar* pixels = buffer.image().constBits();
    // Same size again: the pixel pointer is unchanged, which shows no reallocation took place.
    ASSERT_TRUE(buffer.ensureSize(20, 10).ok());
    EXPECT_EQ(buffer.image().constBits(), pixels);
    // One more column forces a reallocation, and the 24-bit depth from the allocate above is kept.
    ASSERT_TRUE(buffer.ensureSize(21, 10).ok());
    EXPECT_EQ(buffer.width(), 21);
    EXPECT_EQ(buffer.bits(), 24);
}

TEST(ImageBuffer, SetWorkingAreaClampsToThePicture)
{
    struct Case {
        WorkingArea asked;
        WorkingArea expected;
    };
    // The picture is 10 x 8, so its last pixel is 9,7; coordinates below zero rise to 0 and those
    // past the edge fall to 9 or 7. The last case keeps its left of 12, which lies beyond its
    // clamped right of 9, so the area is empty.
    const Case cases[] = {
        {{-3, -1, 20, 30}, {0, 0, 9, 7}},
        {{2, 3, 4, 5}, {2, 3, 4, 5}},
        {{5, 5, 100, 6}, {5, 5, 9, 6}},
        {{12, 0, 20, 7}, {12, 0, 9, 7}}, // starts beyond the picture: empty
    };
    ImageBuffer buffer;
    ASSERT_TRUE(buffer.allocate(10, 8, 24).ok());
    for (const Case& c : cases) {
        buffer.setWorkingArea(c.asked);
        EXPECT_EQ(buffer.workingArea(), c.expected);
    }
    // The last case's area is still set, so it must read as empty.
    EXPECT_TRUE(buffer.workingArea().isEmpty());
}

TEST(ImageBuffer, AssignKeepsPalettesAndGreyAsEightBits)
{
    // Grey and one-bit sources both become 8-bit buffers; the 32-bit source with alpha becomes
    // 24-bit.
    QImage grey(5, 4, QImage::Format_Grayscale8);
    grey.fill(77);
    QImage mono(5, 4, QImage::Format_Mono);
    mono.fill(1);
    QImage argb(5, 4, QImage::Format_ARGB32);
    argb.fill(qRgba(10, 20, 30, 255));

    ImageBuffer buffer;
    ASSERT_TRUE(buffer.assign(grey).ok());
    EXPECT_EQ(buffer.bits(), 8);
    // A grey level of 77 reads back as equal red, green and blue through the 8-bit palette.
    EXPECT_EQ(buffer.image().pixel(2, 2), qRgb(77, 77, 77));
    ASSERT_TRUE(buffer.assign(mono).ok());
    EXPECT_EQ(buffer.bits(), 8);
    EXPECT_EQ(buffer.image().pixel(2, 2), mono.pixel(2, 2));
    ASSERT_TRUE(buffer.assign(argb).ok());
    EXPECT_EQ(buffer.bits(), 24);
    EXPECT_EQ(buffer.image().pixel(2, 2), qRgb(10, 20, 30));
}

TEST(ImageBuffer, IsBlackWhenEveryPixelIsBlack)
{
    ImageBuffer none;
    // A buffer with no picture counts as black.
    EXPECT_TRUE(none.isBlack());

    ImageBuffer colour;
    ASSERT_TRUE(colour.allocate(30, 20, 24).ok());
    EXPECT_TRUE(colour.isBlack());
    QImage almost = colour.image();
    // A single step of blue in the last pixel is enough to make the picture not black.
    almost.setPixel(29, 19, qRgb(0, 0, 1));
    ASSERT_TRUE(colour.assign(almost).ok());
    EXPECT_FALSE(colour.isBlack());

    // Eight bits: the palette decides, not the index.
    QImage indexed(30, 20, QImage::Format_Indexed8);
    // Index 0 is white and index 1 black, so filling with 0 is not black although every index is
    // zero.
    indexed.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    indexed.fill(0);
    ImageBuffer eight;
    ASSERT_TRUE(eight.assign(indexed).ok());
    EXPECT_FALSE(eight.isBlack());
    indexed.fill(1);
    ASSERT_TRUE(eight.assign(indexed).ok());
    EXPECT_TRUE(eight.isBlack());
}

TEST(ImageBuffer, ReduceToPaletteGivesAtMost256ColoursCloseToTheOriginal)
{
    // 4096 colours.
    QImage many(64, 64, QImage::Format_RGB888);
    // Red and green each step by 4 over 64 values, so every pixel has its own red-green pair.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            many.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
    ImageBuffer source;
    ASSERT_TRUE(source.assign(many).ok());
    ImageBuffer target;
    ASSERT_TRUE(target.allocate(64, 64, 8).ok());
    // The pointer is kept to prove reduceToPalette writes into the existing 8-bit target of equal
    // size instead of reallocating it.
    const uchar* pixels = target.image().constBits();
    ASSERT_TRUE(source.reduceToPalette(target).ok());
    EXPECT_EQ(target.bits(), 8);
    EXPECT_EQ(target.image().constBits(), pixels);
    EXPECT_LE(target.image().colorCount(), 256);
    EXPECT_GT(target.image().colorCount(), 64);
    // Mean per-channel error below 6 out of 255.
    EXPECT_LT(MeanDifference(target.image(), many), 6.0);

    // Few colours come through exactly.
    const QImage few = imagingtest::Sample8().convertToFormat(QImage::Format_RGB888);
    ASSERT_TRUE(source.assign(few).ok());
    ASSERT_TRUE(source.reduceToPalette(target).ok());
    // The target palette has as many entries as the sample palette, and every pixel matches
    // exactly.
    EXPECT_EQ(target.image().colorCount(), imagingtest::SamplePalette().size());
    EXPECT_EQ(MeanDifference(target.image(), few), 0.0);
}

TEST(ImageBuffer, ResizeIntoScalesIntoTheOtherWorkingAreaOnly)
{
    // Left half red, right half blue.
    QImage halves(40, 20, QImage::Format_RGB888);
    halves.fill(qRgb(255, 0, 0));
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            halves.setPixel(x, y, qRgb(0, 0, 255));
    ImageBuffer source;
    ASSERT_TRUE(source.assign(halves).ok());

    ImageBuffer target;
    ASSERT_TRUE(target.allocate(100, 100, 24).ok());
    // A 20 x 10 area, so the 40 x 20 source is scaled to half size inside it.
    target.setWorkingArea({10, 10, 29, 19});
    ASSERT_TRUE(source.resizeInto(target).ok());
    // Pixels well inside each side take that half's colour; 5,5, 30,15 and 15,20 lie just outside
    // the area and stay black from allocation.
    EXPECT_EQ(target.image().pixel(11, 15), qRgb(255, 0, 0));
    EXPECT_EQ(target.image().pixel(28, 15), qRgb(0, 0, 255));
    EXPECT_EQ(target.image().pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(target.image().pixel(30, 15), qRgb(0, 0, 0));
    EXPECT_EQ(target.image().pixel(15, 20), qRgb(0, 0, 0));

    // Only the source's working area is taken: its blue half fills the target.
    source.setWorkingArea({20, 0, 39, 19});
    ASSERT_TRUE(source.resizeInto(target).ok());
    // The 20-pixel-wide blue half now fills the whole 20 x 10 area, so even the left side is blue.
    EXPECT_EQ(target.image().pixel(11, 15), qRgb(0, 0, 255));
}

TEST(ImageBuffer, ResizeIntoAnEightBitPictureGivesItAPalette)
{
    ImageBuffer display;
    // The 60 x 20 target is half of the 120 x 40 sources in each direction.
    ASSERT_TRUE(display.allocate(60, 20, 8).ok());

    // A colour-mapped source lends its palette; every pixel is one of its colours.
    ImageBuffer mapped;
    ASSERT_TRUE(mapped.assign(imagingtest::Sample8(120, 40)).ok());
    ASSERT_TRUE(mapped.resizeInto(display).ok());
    EXPECT_EQ(display.image().colorTable(), imagingtest::SamplePalette());

    // A 24-bit source is reduced.
    ImageBuffer colour;
    ASSERT_TRUE(colour.assign(imagingtest::Sample24(120, 40)).ok());
    ASSERT_TRUE(colour.resizeInto(display).ok());
    EXPECT_LE(display.image().colorCount(), 256);
    // Compared with a smooth Qt scale of the same source, the mean error must stay below 8.
    EXPECT_LT(MeanDifference(display.image(),
                             imagingtest::Sample24(120, 40).scaled(60, 20, Qt::IgnoreAspectRatio,
                                                                   Qt::SmoothTransformation)),
              8.0);
}

TEST(ImageBuffer, CopyIntoNeedsTheSameSize)
{
    ImageBuffer source;
    ASSERT_TRUE(source.assign(imagingtest::Sample8(30, 10)).ok());
    ImageBuffer target;
    ASSERT_TRUE(target.allocate(30, 10, 8).ok());
    // Same 30 x 10 size, so the copy must be exact.
    ASSERT_TRUE(source.copyInto(target).ok());
    EXPECT_EQ(MeanDifference(target.image(), imagingtest::Sample8(30, 10)), 0.0);

    ImageBuffer other;
    ASSERT_TRUE(other.allocate(31, 10, 8).ok());
    // One column wider fails, sets status 1 on the target and leaves it black.
    EXPECT_FALSE(source.copyInto(other).ok());
    EXPECT_EQ(other.status(), 1);
    EXPECT_TRUE(other.isBlack());
}

} // namespace
