#include "platform/metafile/DibDecoder.h"

#include "tests/platform/metafile/RenderWmf.h"
#include "tests/platform/metafile/WmfBuilder.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace wmftest;

namespace {

constexpr qsizetype kBmpFileHeader = 14;

// A packed bitmap as metafiles hold it: the BMP file without its file header.
QByteArray PackedDib(const QString& bmp) { return ReadFixture(bmp).mid(kBmpFileHeader); }

platform::Result<platform::DecodedDib> Decode(const QByteArray& dib, bool paletteIndices = false)
{
    return platform::DecodeDib({reinterpret_cast<const uchar*>(dib.constData()), dib.size(),
                                paletteIndices});
}

QByteArray InfoHeader(int width, int height, int bitCount, quint32 compression = 0,
                      quint32 colorsUsed = 0)
{
    QByteArray out;
    WmfBuilder::put32(out, 40);
    WmfBuilder::put32(out, quint32(width));
    WmfBuilder::put32(out, quint32(height));
    WmfBuilder::put16(out, 1);
    WmfBuilder::put16(out, bitCount);
    WmfBuilder::put32(out, compression);
    WmfBuilder::put32(out, 0);
    WmfBuilder::put32(out, 0);
    WmfBuilder::put32(out, 0);
    WmfBuilder::put32(out, colorsUsed);
    WmfBuilder::put32(out, 0);
    return out;
}

// The BMP fixtures were written by GraphicsMagick (see fixtures/README.md):
// 1, 4 and 8 bits with colour tables, 24 bits, and 32 bits with bit-field
// masks in a 108-byte header. Qt's own BMP reader is the reference.
TEST(DibDecoder, MatchesAnIndependentReaderAtEveryDepth)
{
    for (const char* name : {"bits1.bmp", "bits4.bmp", "bits8.bmp", "bits24.bmp", "bits32-bitfields.bmp"}) {
        SCOPED_TRACE(name);
        const QByteArray bmp = ReadFixture(name);
        ASSERT_FALSE(bmp.isEmpty());
        const QImage expected = QImage::fromData(bmp, "BMP").convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(expected.isNull());

        const auto decoded = Decode(bmp.mid(kBmpFileHeader));
        ASSERT_TRUE(decoded.ok()) << decoded.error().toStdString();
        ASSERT_TRUE(decoded->supported);
        EXPECT_TRUE(decoded->bottomUp);
        const QImage actual = decoded->image.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(actual.size(), expected.size());
        for (int y = 0; y < actual.height(); ++y)
            for (int x = 0; x < actual.width(); ++x)
                EXPECT_EQ(actual.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
    }
}

TEST(DibDecoder, HandMadeLayouts)
{
    // 32 bits without masks, top-down (negative height): bytes are B, G, R, unused.
    QByteArray topDown = InfoHeader(2, -2, 32);
    topDown += QByteArray::fromHex("0000ff00" "00ff0000" "ff000000" "ffffff00");
    auto decoded = Decode(topDown);
    ASSERT_TRUE(decoded.ok());
    EXPECT_FALSE(decoded->bottomUp);
    EXPECT_EQ(decoded->image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(decoded->image.pixel(1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(decoded->image.pixel(0, 1), qRgb(0, 0, 255));

    // 16 bits, 5-5-5, one row padded to four bytes.
    QByteArray fiveFive = InfoHeader(2, 1, 16) + QByteArray::fromHex("007c" "e003");
    decoded = Decode(fiveFive);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(decoded->image.pixel(1, 0), qRgb(0, 255, 0));

    // Core header (12 bytes) with a three-byte colour table entry per index.
    QByteArray core;
    WmfBuilder::put32(core, 12);
    WmfBuilder::put16(core, 1);
    WmfBuilder::put16(core, 1);
    WmfBuilder::put16(core, 1);
    WmfBuilder::put16(core, 1);
    core += QByteArray::fromHex("000000" "ff8000" "80000000"); // black, 0080ff; pixel 1
    decoded = Decode(core);
    ASSERT_TRUE(decoded.ok()) << decoded.error().toStdString();
    EXPECT_EQ(decoded->image.pixel(0, 0), qRgb(0, 0x80, 0xff));
}

TEST(DibDecoder, DamagedAndUnsupportedBitmaps)
{
    struct Case {
        const char* name;
        QByteArray dib;
        bool damaged;
        bool paletteIndices = false;
    };
    const QByteArray pixel24 = QByteArray::fromHex("0000ff00");
    const Case cases[] = {
        {"empty", QByteArray(), true},
        {"rows missing", InfoHeader(1, 2, 24) + pixel24, true},
        {"height beyond any size", InfoHeader(1, 0x7FFFFFFF, 24) + pixel24, true},
        {"width beyond any size", InfoHeader(0x7FFFFFFF, 1, 24) + pixel24, true},
        {"zero width", InfoHeader(0, 1, 24) + pixel24, true},
        {"zero height", InfoHeader(1, 0, 24) + pixel24, true},
        {"colour table beyond the data", InfoHeader(1, 1, 8, 0, 0xFFFFFFFF) + pixel24, true},
        {"header size beyond the data", QByteArray::fromHex("00000100") + InfoHeader(1, 1, 24).mid(4) + pixel24, true},
        {"run-length compressed", InfoHeader(1, 1, 8, 1) + QByteArray(1024 + 4, '\0'), false},
        {"palette indices", InfoHeader(1, 1, 24) + pixel24, false, true},
        {"seven bits per pixel", InfoHeader(1, 1, 7) + QByteArray(600, '\0'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = Decode(c.dib, c.paletteIndices);
        EXPECT_EQ(decoded.ok(), !c.damaged);
        if (decoded.ok()) {
            EXPECT_FALSE(decoded->supported);
            EXPECT_TRUE(decoded->image.isNull());
        }
    }
}

// bits24.bmp is 3 x 2: red, lime, blue over black, yellow, white. Drawn into
// 0,0-90,60 of a 100 x 100 window, each pixel becomes a 30 x 30 cell.
const QColor kTop[] = {Qt::red, QColor(0, 255, 0), Qt::blue};
const QColor kBottom[] = {Qt::black, Qt::yellow, Qt::white};

TEST(WmfBitmaps, StretchedBitmapsFillTheirRectangleUpright)
{
    const QByteArray dib = PackedDib("bits24.bmp");
    WmfBuilder stretch;
    stretch.window(0, 0, 100, 100).stretchDib(QRect(0, 0, 90, 60), QRect(0, 0, 3, 2), dib);
    WmfBuilder blt;
    blt.window(0, 0, 100, 100).dibStretchBlt(QRect(0, 0, 90, 60), QRect(0, 0, 3, 2), dib);
    for (const QByteArray& file : {stretch.build(), blt.build()}) {
        const Rendered out = RenderWmf(file);
        ASSERT_TRUE(out.status.ok()) << out.status.error().toStdString();
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(Near(out.image.pixel(15 + 30 * i, 15), kTop[i])) << i;
            EXPECT_TRUE(Near(out.image.pixel(15 + 30 * i, 45), kBottom[i])) << i;
        }
        EXPECT_TRUE(Near(out.image.pixel(95, 95), Qt::white));
        EXPECT_TRUE(Near(out.image.pixel(50, 65), Qt::white));
    }
}

TEST(WmfBitmaps, SourceRowsCountFromTheBottomOnlyForTheBitmapStretch)
{
    // Source 0,0 3x1: the stretch of a bottom-up bitmap counts rows from its
    // bottom edge (black, yellow, white); a blit from a bitmap counts them
    // from the top (red, lime, blue).
    const QByteArray dib = PackedDib("bits24.bmp");
    const QRect dst(0, 0, 90, 30), src(0, 0, 3, 1);
    const Rendered stretched = RenderWmf(WmfBuilder().window(0, 0, 100, 100).stretchDib(dst, src, dib).build());
    const Rendered blitted = RenderWmf(WmfBuilder().window(0, 0, 100, 100).dibStretchBlt(dst, src, dib).build());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Near(stretched.image.pixel(15 + 30 * i, 15), kBottom[i])) << i;
        EXPECT_TRUE(Near(blitted.image.pixel(15 + 30 * i, 15), kTop[i])) << i;
    }
}

TEST(WmfBitmaps, NegativeWidthMirrors)
{
    const Rendered out = RenderWmf(WmfBuilder()
                                       .window(0, 0, 100, 100)
                                       .stretchDib(QRect(90, 0, -90, 60), QRect(0, 0, 3, 2),
                                                   PackedDib("bits24.bmp"))
                                       .build());
    ASSERT_TRUE(out.status.ok());
    EXPECT_TRUE(Near(out.image.pixel(15, 15), Qt::blue));
    EXPECT_TRUE(Near(out.image.pixel(75, 15), Qt::red));
}

TEST(WmfBitmaps, UnscaledBlitAndSourceOutsideTheBitmap)
{
    // Window 10 x 10 on 100 pixels: a 3 x 2 blit at 1,1 covers 10,10-40,30.
    QByteArray params;
    WmfBuilder::put32(params, 0x00CC0020);
    for (const int v : {0, 0, 2, 3, 1, 1}) // ySrc, xSrc, height, width, y, x
        WmfBuilder::put16(params, v);
    WmfBuilder blit;
    blit.window(0, 0, 10, 10).addBytes(kDibBitBlt, params + PackedDib("bits24.bmp"));
    Rendered out = RenderWmf(blit.build());
    ASSERT_TRUE(out.status.ok());
    EXPECT_TRUE(Near(out.image.pixel(15, 15), Qt::red));
    EXPECT_TRUE(Near(out.image.pixel(35, 25), Qt::white)); // bottom right pixel, white
    EXPECT_TRUE(Near(out.image.pixel(25, 25), Qt::yellow));
    EXPECT_TRUE(Near(out.image.pixel(5, 5), Qt::white));

    // A source reaching past the bitmap draws only the part that exists, in
    // its place: 2,0 2x1 -> the blue pixel over the left half only.
    out = RenderWmf(WmfBuilder()
                        .window(0, 0, 100, 100)
                        .dibStretchBlt(QRect(0, 0, 60, 30), QRect(2, 0, 2, 1), PackedDib("bits24.bmp"))
                        .build());
    ASSERT_TRUE(out.status.ok());
    EXPECT_TRUE(Near(out.image.pixel(15, 15), Qt::blue));
    EXPECT_TRUE(Near(out.image.pixel(45, 15), Qt::white));
}

TEST(WmfBitmaps, UnsupportedBitmapsAreSkipped)
{
    // A compressed bitmap is well-formed but not drawn; what follows still is.
    QByteArray rle = InfoHeader(1, 1, 8, 1) + QByteArray(1024 + 4, '\0');
    WmfBuilder b;
    b.window(0, 0, 100, 100).stretchDib(QRect(0, 0, 100, 100), QRect(0, 0, 1, 1), rle);
    b.solidBrush(Qt::red).select(0).rectangle(0, 0, 50, 50);
    const Rendered out = RenderWmf(b.build());
    EXPECT_TRUE(out.status.ok());
    EXPECT_TRUE(Near(out.image.pixel(25, 25), Qt::red));
    EXPECT_TRUE(Near(out.image.pixel(75, 75), Qt::white));
}

} // namespace
