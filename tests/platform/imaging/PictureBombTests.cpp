/*
 * Checks that pictures whose headers claim more pixels than the limit are refused. For each format
 * a small sample is saved through ImageBuffer, its header is rewritten in memory by the case's
 * inflate function and written back, and loading must then fail with the too-large message and
 * leave the buffer empty. Another test feeds an inflated file straight to MagickCodec::decode, and
 * the last probes CheckPictureSize around the limit.
 */
#include "platform/imaging/ImageBuffer.h"
#include "platform/imaging/MagickCodec.h"
#include "platform/imaging/PictureLimits.h"
#include "tests/platform/imaging/PictureSamples.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace platform;

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // An unreadable file gives an empty array, which the callers' size check then rejects.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

quint32 Crc32(const QByteArray& bytes)
{
    // CRC-32 as PNG uses it: start with all ones, take bits least significant first with the
    // reflected polynomial, invert at the end.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

template <class T>
void PutLittle(QByteArray& bytes, int offset, T value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

// A small picture saved in the format, its header then changed to claim
// a picture far above the pixel limit.
struct BombCase {
    FormatCode code;
    // Name of the saved file: save appends an upper-case extension to "pic".
    const char* file;
    void (*inflate)(QByteArray&);
};

const BombCase kBombs[] = {
    {FormatCode::Png, "pic.PNG",
     [](QByteArray& b) {   // IHDR width and height, then the chunk's CRC
         // Bytes 16 and 20 hold the IHDR width and height, big-endian, after the 8-byte signature
         // and the chunk's length and type.
         qToBigEndian<quint32>(200000, b.data() + 16);
         qToBigEndian<quint32>(200000, b.data() + 20);
         // The CRC covers the 4-byte type and 13 data bytes from offset 12 and sits at 29;
         // recomputing it means the refusal comes from the size, not a bad checksum.
         qToBigEndian<quint32>(Crc32(b.mid(12, 17)), b.data() + 29);
     }},
    {FormatCode::Bmp, "pic.BMP",
     [](QByteArray& b) {
         // Width and height of the info header after the 14-byte file header: 60000 x 60000 is 3.6
         // billion pixels.
         PutLittle<qint32>(b, 18, 60000);
         PutLittle<qint32>(b, 22, 60000);
     }},
    {FormatCode::Targa, "pic.TGA",
     [](QByteArray& b) {
         PutLittle<quint16>(b, 12, 65000);
         PutLittle<quint16>(b, 14, 65000);
     }},
    {FormatCode::Pcx, "pic.PCX",
     [](QByteArray& b) {   // xmax, ymax, and bytes per line to match
         // xmax and ymax are inclusive, so 64999 means 65000 pixels per side.
         PutLittle<quint16>(b, 8, 64999);
         PutLittle<quint16>(b, 10, 64999);
         PutLittle<quint16>(b, 66, 65000);
     }},
};

TEST(PictureBombs, HeaderClaimingHugeDimensionsIsRefusedBeforeDecoding)
{
    for (const BombCase& c : kBombs) {
        SCOPED_TRACE(c.file);
        QTemporaryDir dir;
        ImageBuffer buffer;
        ASSERT_TRUE(buffer.assign(imagingtest::Sample24(16, 12)).ok());
        ASSERT_TRUE(buffer.save(dir.filePath(QStringLiteral("pic")), c.code).ok());
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        QByteArray bytes = ReadAll(path);
        ASSERT_GT(bytes.size(), 32);
        c.inflate(bytes);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();

        // Loaded by the same extensionless path the save used.
        const Status loaded = buffer.load(dir.filePath(QStringLiteral("pic")), c.code);
        ASSERT_FALSE(loaded.ok());
        EXPECT_TRUE(loaded.error().contains(QStringLiteral("the picture is too large"))) << loaded.error().toStdString();
        // The buffer held a picture before, so a refusal must clear it.
        EXPECT_TRUE(buffer.isNull());
    }
}

// GraphicsMagick's own limits hold where its decoder is reached directly.
TEST(PictureBombs, GraphicsMagickRefusesPixelsAboveTheLimit)
{
    QTemporaryDir dir;
    ImageBuffer buffer;
    ASSERT_TRUE(buffer.assign(imagingtest::Sample24(16, 12)).ok());
    ASSERT_TRUE(buffer.save(dir.filePath(QStringLiteral("pic")), FormatCode::Targa).ok());
    QByteArray bytes = ReadAll(dir.filePath(QStringLiteral("pic.TGA")));
    kBombs[2].inflate(bytes);
    EXPECT_FALSE(MagickCodec::decode(bytes, "TGA").ok());
}

TEST(PictureBombs, CheckPictureSizeAllowsUpToTheLimit)
{
    // 10000 x 10000 is exactly 100 million pixels and allowed; one more column is too many.
    EXPECT_TRUE(CheckPictureSize(10000, 10000).ok());
    EXPECT_TRUE(CheckPictureSize(1, MaxPicturePixels).ok());
    EXPECT_FALSE(CheckPictureSize(10001, 10000).ok());
    EXPECT_FALSE(CheckPictureSize(0, 10).ok());
    // The product, 1.6e19, is beyond a signed 64-bit integer and must still be refused.
    EXPECT_FALSE(CheckPictureSize(4'000'000'000LL, 4'000'000'000LL).ok());
    EXPECT_EQ(CheckPictureSize(20000, 20000).error(),
              QStringLiteral("the picture is too large (20000 × 20000 pixels; at most 100 million pixels are read)"));
}

} // namespace
