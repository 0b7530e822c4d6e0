/*
 * Plays fixtures and built metafiles through RenderWmf, or straight into a QPainter, and checks
 * where shapes land and that placeable and plain files agree. It also checks how failures behave:
 * a bad header draws nothing and gives a reason, a bad record stops playback after what came
 * before it, and unknown records are skipped. Offsets into the fixture assume a 22-byte placeable
 * header, after which the standard header's words sit at fixed places.
 */
#include "platform/metafile/WmfPlayer.h"

#include "tests/platform/metafile/RenderWmf.h"
#include "tests/platform/metafile/WmfBuilder.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace wmftest;

namespace {

constexpr qsizetype kPlaceableSize = 22;

QByteArray WithoutPlaceableHeader(const QByteArray& file) { return file.mid(kPlaceableSize); }

// Overwrites one little-endian 16-bit word at a byte offset.
void SetWord(QByteArray& file, qsizetype at, int value)
{
    file[at] = char(value & 0xFF);
    file[at + 1] = char((value >> 8) & 0xFF);
}

// shapes.wmf: a 100 x 60 mm page (placeable box 0,0-10000,6000 in 0.01 mm)
// with a red rectangle at 10,10-40,30 mm, a blue ellipse in 50,10-90,30 mm,
// a green 1 mm polyline 10,40 - 30,55 - 50,40 mm and the text "Velk" (6.35 mm
// high) on a baseline at 62.5,45 mm. Played into 200 x 120 pixels, one pixel
// is 0.5 mm.
TEST(WmfPlayer, FixtureShapesLandWhereTheMappingPutsThem)
{
    const Rendered out = RenderWmf(ReadFixture("shapes.wmf"), {200, 120});
    ASSERT_TRUE(out.status.ok()) << out.status.error().toStdString();
    const QImage& img = out.image;

    // In pixels the red rectangle covers 20,20-80,60. So 50,40 is its centre, 22,22 and 78,58 sit
    // inside opposite corners, and 17,40, 83,40 and 50,63 lie just outside it.
    EXPECT_TRUE(Near(img.pixel(50, 40), Qt::red));
    EXPECT_TRUE(Near(img.pixel(22, 22), Qt::red));
    EXPECT_TRUE(Near(img.pixel(78, 58), Qt::red));
    EXPECT_TRUE(Near(img.pixel(17, 40), Qt::white));
    EXPECT_TRUE(Near(img.pixel(83, 40), Qt::white));
    EXPECT_TRUE(Near(img.pixel(50, 63), Qt::white));

    // The ellipse box is 100,20-180,60, with its centre at 140,40.
    EXPECT_TRUE(Near(img.pixel(140, 40), Qt::blue));
    EXPECT_TRUE(Near(img.pixel(103, 23), Qt::white)); // inside the box, outside the ellipse

    // The polyline runs 20,80 - 60,110 - 100,80 in pixels, so 40,95 is on its first leg.
    EXPECT_TRUE(Near(img.pixel(40, 95), QColor(0, 128, 0)));
    EXPECT_TRUE(Near(img.pixel(60, 90), Qt::white)); // inside the V

    // The 6.35 mm text is about 13 pixels high on a baseline at 125,90, so its ink sits in
    // 123,78-153,91. The empty bands above it, to its right and below it catch misplaced text.
    EXPECT_GT(InkIn(img, QRect(123, 78, 30, 13)), 30);
    EXPECT_EQ(InkIn(img, QRect(100, 63, 100, 14)), 0);
    EXPECT_EQ(InkIn(img, QRect(156, 63, 44, 57)), 0);
    EXPECT_EQ(InkIn(img, QRect(100, 93, 100, 27)), 0);
    EXPECT_TRUE(Near(img.pixel(10, 10), Qt::white));
    EXPECT_TRUE(Near(img.pixel(95, 40), Qt::white));
    EXPECT_TRUE(Near(img.pixel(190, 5), Qt::white));
}

TEST(WmfPlayer, FixturePictureKeepsItsBitmapsUpright)
{
    // picture.wmf: a 4 x 2 image (left half yellow, right half magenta) at
    // 20,10-80,50 mm and a 2 x 2 checker (black top left) at 85,45-95,55 mm.
    const Rendered out = RenderWmf(ReadFixture("picture.wmf"), {200, 120});
    ASSERT_TRUE(out.status.ok()) << out.status.error().toStdString();
    const QImage& img = out.image;
    // The image covers 40,20-160,100, with its colours split at x = 100. The checker covers
    // 170,90-190,110 in 10-pixel squares, so 175,95 and 185,105 are black only when the rows are
    // not flipped.
    EXPECT_TRUE(Near(img.pixel(70, 60), Qt::yellow));
    EXPECT_TRUE(Near(img.pixel(130, 60), Qt::magenta));
    EXPECT_TRUE(Near(img.pixel(35, 60), Qt::white));
    EXPECT_TRUE(Near(img.pixel(175, 95), Qt::black));
    EXPECT_TRUE(Near(img.pixel(185, 95), Qt::white));
    EXPECT_TRUE(Near(img.pixel(175, 105), Qt::white));
    EXPECT_TRUE(Near(img.pixel(185, 105), Qt::black));
}

TEST(WmfPlayer, PlaceableAndPlainFilesDrawTheSame)
{
    const QByteArray placeable = ReadFixture("shapes.wmf");
    const Rendered a = RenderWmf(placeable, {200, 120});
    // Without the placeable header the player sets up the mapping on its own, and the images must
    // still match pixel for pixel.
    const Rendered b = RenderWmf(WithoutPlaceableHeader(placeable), {200, 120});
    ASSERT_TRUE(a.status.ok());
    ASSERT_TRUE(b.status.ok()) << b.status.error().toStdString();
    EXPECT_EQ(a.image, b.image);

    // A disk metafile (type 2) is accepted like a memory one.
    QByteArray disk = placeable;
    // Offset 22 is the first word of the standard header, the file type.
    SetWord(disk, kPlaceableSize, 2);
    EXPECT_EQ(RenderWmf(disk, {200, 120}).image, a.image);
}

TEST(WmfPlayer, PlaceableBoxIsWhatFillsTheTarget)
{
    // The box names the top-left quarter of the page: it alone is stretched
    // over the target, so the red rectangle doubles (20,20-80,60 -> 40,40-160,120).
    QByteArray file = ReadFixture("shapes.wmf");
    // Bytes 10 and 12 of the placeable header are the box's right and bottom. Here they are halved
    // to 50 by 30 mm, so one pixel is 0.25 mm.
    SetWord(file, 10, 5000);
    SetWord(file, 12, 3000);
    const Rendered out = RenderWmf(file, {200, 120});
    ASSERT_TRUE(out.status.ok());
    EXPECT_TRUE(Near(out.image.pixel(100, 80), Qt::red));
    EXPECT_TRUE(Near(out.image.pixel(155, 115), Qt::red));
    EXPECT_TRUE(Near(out.image.pixel(35, 35), Qt::white));
}

TEST(WmfPlayer, TargetIsInThePaintersCurrentCoordinates)
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(10, 10);
    painter.scale(0.5, 0.5);
    // Target 100,60 400x240 -> device 60,40 200x120.
    const platform::Status status =
        platform::PlayWmf(painter, QRectF(100, 60, 400, 240), ReadFixture("shapes.wmf"));
    painter.end();
    ASSERT_TRUE(status.ok());
    // The fixture's 200 by 120 render lands at 60,40, so its red centre at 50,40 shows at 110,80.
    // 30,30 and 280,180 lie outside the target.
    EXPECT_TRUE(Near(image.pixel(60 + 50, 40 + 40), Qt::red));
    EXPECT_TRUE(Near(image.pixel(60 + 140, 40 + 40), Qt::blue));
    EXPECT_TRUE(Near(image.pixel(60 + 15, 40 + 40), Qt::white));
    EXPECT_TRUE(Near(image.pixel(30, 30), Qt::white));
    EXPECT_TRUE(Near(image.pixel(280, 180), Qt::white));
}

struct BadHeader {
    const char* name;
    QByteArray (*make)(const QByteArray& placeable);
};

// Each entry damages the placeable fixture. Offsets 22, 24 and 28 hold the standard header's type,
// header-size and file-size words. The file size is 32-bit, so writing 4 and 0 there states 4
// words.
const BadHeader kBadHeaders[] = {
    {"empty", [](const QByteArray&) { return QByteArray(); }},
    {"shorter than a header", [](const QByteArray& f) { return WithoutPlaceableHeader(f).left(10); }},
    {"placeable header only", [](const QByteArray& f) { return f.left(20); }},
    {"type 3",
     [](const QByteArray& f) {
         QByteArray g = f;
         SetWord(g, kPlaceableSize, 3);
         return g;
     }},
    {"type 0 without placeable header",
     [](const QByteArray& f) {
         QByteArray g = WithoutPlaceableHeader(f);
         SetWord(g, 0, 0);
         return g;
     }},
    {"header size not 9 words",
     [](const QByteArray& f) {
         QByteArray g = f;
         SetWord(g, kPlaceableSize + 2, 10);
         return g;
     }},
    {"stated size below the header",
     [](const QByteArray& f) {
         QByteArray g = f;
         SetWord(g, kPlaceableSize + 6, 4);
         SetWord(g, kPlaceableSize + 8, 0);
         return g;
     }},
    {"truncated", [](const QByteArray& f) { return f.left(f.size() - 100); }},
    {"truncated by one byte", [](const QByteArray& f) { return f.left(f.size() - 1); }},
};

TEST(WmfPlayer, BadHeadersDrawNothingAndSayWhy)
{
    const QByteArray shapes = ReadFixture("shapes.wmf");
    ASSERT_FALSE(shapes.isEmpty());
    for (const BadHeader& c : kBadHeaders) {
        SCOPED_TRACE(c.name);
        const Rendered out = RenderWmf(c.make(shapes), {200, 120});
        EXPECT_FALSE(out.status.ok());
        EXPECT_FALSE(out.status.error().isEmpty());
        EXPECT_TRUE(AllWhite(out.image));
    }
}

// Body faults: a red left half is drawn before the bad record, a blue right
// half after it. Playback stops at the bad record with a failure.
struct BadRecord {
    const char* name;
    void (*add)(WmfBuilder&);
};

// Only the record header, with no padding or checks, for sizes that disagree with the bytes that
// follow.
QByteArray Record(quint32 words, quint16 function, const QByteArray& params = {})
{
    QByteArray out;
    WmfBuilder::put32(out, words);
    WmfBuilder::put16(out, function);
    return out + params;
}

// In each entry the record does not hold what it claims. 2 words is under the 3-word header.
// 0xFFFFFFFF words overflow 32 bits once doubled to bytes. The bitmap states 1000 rows of 2 pixels
// at 24 bits, which needs 8 bytes per row and 8000 in all, but it carries only 8.
const BadRecord kBadRecords[] = {
    {"size 0", [](WmfBuilder& b) { b.raw(Record(0, kRectangle)); }},
    {"size below the record header", [](WmfBuilder& b) { b.raw(Record(2, kRectangle) + "ab"); }},
    {"size past the end", [](WmfBuilder& b) { b.raw(Record(0x7FFFFFFF, kRectangle, "12345678")); }},
    {"size wraps around", [](WmfBuilder& b) { b.raw(Record(0xFFFFFFFF, kRectangle, "12345678")); }},
    {"rectangle missing a coordinate", [](WmfBuilder& b) { b.add(kRectangle, {10, 10, 0}); }},
    {"polygon with more points than words", [](WmfBuilder& b) { b.add(kPolygon, {1000, 0, 0, 5, 5}); }},
    {"polyline count at its maximum", [](WmfBuilder& b) { b.add(kPolyline, {0xFFFF, 1, 2}); }},
    {"polypolygon counts too large",
     [](WmfBuilder& b) { b.add(kPolyPolygon, {2, 3, 0xFFFF, 0, 0, 10, 0, 10, 10}); }},
    {"polypolygon polygon count too large", [](WmfBuilder& b) { b.add(kPolyPolygon, {0xFFFF, 3}); }},
    {"text longer than its record",
     [](WmfBuilder& b) { b.add(kExtTextOut, {10, 10, 200, 0, 0x4141}); }},
    {"text rectangle missing",
     [](WmfBuilder& b) { b.add(kExtTextOut, {10, 10, 0, 2 /* opaque */, 1}); }},
    {"bitmap taller than its bits",
     [](WmfBuilder& b) {
         // A 40-byte bitmap info header: size, width 2, height 1000, one plane, 24 bits, then
         // zeros for the rest.
         QByteArray dib;
         for (const quint32 v : {40u, 2u, 1000u})
             WmfBuilder::put32(dib, v);
         WmfBuilder::put16(dib, 1);
         WmfBuilder::put16(dib, 24);
         dib.append(24, '\0');
         dib.append(8, '\x7f');
         b.stretchDib(QRect(0, 0, 10, 10), QRect(0, 0, 2, 2), dib);
     }},
    {"saved states nested too deeply",
     [](WmfBuilder& b) {
         for (int i = 0; i < 1100; ++i)
             b.add(kSaveDc, {});
     }},
};

TEST(WmfPlayer, PlaybackStopsAtTheFirstBadRecord)
{
    for (const BadRecord& c : kBadRecords) {
        SCOPED_TRACE(c.name);
        WmfBuilder b;
        b.window(0, 0, 100, 100).pen(5, 0, Qt::black).select(0).solidBrush(Qt::red).select(1);
        b.rectangle(0, 0, 50, 100);
        c.add(b);
        b.solidBrush(Qt::blue).select(2).rectangle(50, 0, 100, 100);
        // Blue at 75,50 would mean playback went past the bad record; white there shows that it
        // stopped.
        const Rendered out = RenderWmf(b.build());
        EXPECT_FALSE(out.status.ok());
        EXPECT_TRUE(out.status.error().contains("damaged record")) << out.status.error().toStdString();
        EXPECT_TRUE(Near(out.image.pixel(25, 50), Qt::red));
        EXPECT_TRUE(Near(out.image.pixel(75, 50), Qt::white));
    }
}

TEST(WmfPlayer, UnknownRecordsAreSkippedAndTheEndRecordIsOptional)
{
    WmfBuilder b;
    b.window(0, 0, 100, 100).pen(5, 0, Qt::black).select(0).solidBrush(Qt::red).select(1);
    b.rectangle(0, 0, 50, 100);
    // Both the unknown function and the escape are skipped, so the red brush still fills the right
    // half.
    b.add(0x0999, {1, 2, 3, 4, 5});
    b.add(kEscape, {15, 4, 0x4141, 0x4141});
    b.rectangle(50, 0, 100, 100);
    WmfBuilder::Options options;
    options.endRecord = false;
    const Rendered out = RenderWmf(b.build(options));
    ASSERT_TRUE(out.status.ok()) << out.status.error().toStdString();
    EXPECT_TRUE(Near(out.image.pixel(25, 50), Qt::red));
    EXPECT_TRUE(Near(out.image.pixel(75, 50), Qt::red));
}

TEST(WmfPlayer, RecordsAfterTheEndRecordAreNotPlayed)
{
    WmfBuilder b;
    b.window(0, 0, 100, 100).solidBrush(Qt::red).select(0).rectangle(0, 0, 50, 100);
    // An explicit function-0 record, the same one build appends. The rectangle after it must stay
    // undrawn.
    b.add(0x0000, {}).rectangle(50, 0, 100, 100);
    const Rendered out = RenderWmf(b.build());
    ASSERT_TRUE(out.status.ok());
    EXPECT_TRUE(Near(out.image.pixel(25, 50), Qt::red));
    EXPECT_TRUE(Near(out.image.pixel(75, 50), Qt::white));
}

} // namespace
