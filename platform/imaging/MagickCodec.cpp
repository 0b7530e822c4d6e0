/*
 * Converts pictures between Qt and GraphicsMagick. It pings or decodes files held in memory,
 * encodes QImages to a named format and reduces RGB888 pictures to a palette. Each entry point
 * first makes sure the library is set up, then crosses over with FromQImage or ToQImage. Any
 * std::exception the library throws becomes a failed Result carrying the exception's text.
 */
#include "platform/imaging/MagickCodec.h"

#include "platform/imaging/PictureLimits.h"

#include <QString>
#include <QVector>

#include <Magick++.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>

namespace platform {

namespace {

void InitializeOnce()
{
    // call_once runs the setup exactly once, even when several threads decode at the same time;
    // later calls return at once.
    static std::once_flag once;
    std::call_once(once, [] {
        Magick::InitializeMagick(nullptr);
        // A header that claims more pixels than the program reads fails in
        // the decoder; the pixel cache never spills to a temporary file.
        MagickLib::SetMagickResourceLimit(MagickLib::PixelsResource, MaxPicturePixels);
        MagickLib::SetMagickResourceLimit(MagickLib::DiskResource, 0);
    });
}

// Scales a channel from 0..MaxRGB to 0..255 with rounding: with a 16-bit quantum, 65535 gives
// (65535 * 255 + 32767) / 65535 = 255, and 32768 gives 128.
int ToByte(unsigned int quantum)
{
    return static_cast<int>((static_cast<unsigned long>(quantum) * 255UL + MaxRGB / 2) / MaxRGB);
}

// The reverse of ToByte, truncating: with a 16-bit quantum, 255 gives MaxRGB and 128 gives 128 *
// 65535 / 255 = 32896.
MagickLib::Quantum ToQuantum(int byte)
{
    return static_cast<MagickLib::Quantum>(static_cast<unsigned long>(byte) * MaxRGB / 255UL);
}

// An empty image set to read only the first frame (subRange 1) in the requested format, quiet so
// that warnings do not throw.
Magick::Image Prepared(const char* magick)
{
    InitializeOnce();
    Magick::Image image;
    image.quiet(true);
    image.subRange(1);
    image.magick(magick);
    return image;
}

// Guards against the library choosing another format from the content: the decoded format name
// must equal the requested one, ignoring case.
bool DecodedAs(const Magick::Image& image, const char* magick)
{
    return QString::fromStdString(image.magick()).compare(QLatin1String(magick), Qt::CaseInsensitive) == 0;
}

// Only a PseudoClass image with 1 to 256 map entries fits an 8-bit index; a larger map takes the
// RGB path.
bool IsColourMapped(const MagickLib::Image* image)
{
    return image->storage_class == MagickLib::PseudoClass && image->colors > 0 && image->colors <= 256;
}

Result<QImage> ToQImage(Magick::Image& picture)
{
    const MagickLib::Image* image = picture.constImage();
    const int width = static_cast<int>(image->columns);
    const int height = static_cast<int>(image->rows);
    if (width <= 0 || height <= 0)
        return Fail(QStringLiteral("picture has no pixels"));

    // The colour map becomes the Indexed8 colour table and each row's indexes are copied byte for
    // byte, so no colour is matched again.
    if (IsColourMapped(image) && image->colormap) {
        QImage out(width, height, QImage::Format_Indexed8);
        if (out.isNull())
            return Fail(QStringLiteral("Out of memory"));
        QVector<QRgb> table;
        table.reserve(static_cast<qsizetype>(image->colors));
        for (unsigned long i = 0; i < image->colors; ++i) {
            const MagickLib::PixelPacket& c = image->colormap[i];
            table.append(qRgb(ToByte(c.red), ToByte(c.green), ToByte(c.blue)));
        }
        out.setColorTable(table);
        for (int y = 0; y < height; ++y) {
            // getConstPixels brings row y into the pixel view and getConstIndexes then points at
            // that row's indexes, so the two calls must stay in this order.
            picture.getConstPixels(0, y, static_cast<unsigned>(width), 1);
            const MagickLib::IndexPacket* indexes = picture.getConstIndexes();
            if (!indexes)
                return Fail(QStringLiteral("picture has no colour indexes"));
            uchar* row = out.scanLine(y);
            for (int x = 0; x < width; ++x)
                row[x] = static_cast<uchar>(indexes[x]);
        }
        return out;
    }

    // Every other image is written row by row as three bytes per pixel straight into the scan
    // line, which holds width * 3 bytes before any padding.
    QImage out(width, height, QImage::Format_RGB888);
    if (out.isNull())
        return Fail(QStringLiteral("Out of memory"));
    for (int y = 0; y < height; ++y)
        picture.write(0, y, static_cast<unsigned>(width), 1, "RGB", Magick::CharPixel, out.scanLine(y));
    return out;
}

Magick::Image FromQImage(const QImage& image)
{
    InitializeOnce();
    const int width = image.width();
    const int height = image.height();
    // RGB888 scan lines are padded to a multiple of 4 bytes: a 5-pixel row has 15 bytes of data in
    // 16. read() needs the rows packed back to back, so the padding is dropped.
    if (image.format() == QImage::Format_RGB888) {
        QByteArray packed(static_cast<qsizetype>(width) * 3 * height, Qt::Uninitialized);
        for (int y = 0; y < height; ++y)
            std::memcpy(packed.data() + static_cast<qsizetype>(y) * width * 3, image.constScanLine(y),
                        static_cast<std::size_t>(width) * 3);
        Magick::Image out;
        out.quiet(true);
        out.read(static_cast<unsigned>(width), static_cast<unsigned>(height), "RGB", Magick::CharPixel,
                 packed.constData());
        return out;
    }

    // Anything not RGB888 is read as one index byte per pixel: a black image is made, unshared
    // with modifyImage, and given a colour map and indexes.
    Magick::Image out(Magick::Geometry(static_cast<unsigned>(width), static_cast<unsigned>(height)),
                      Magick::Color(0, 0, 0));
    out.quiet(true);
    out.modifyImage();
    QVector<QRgb> table = image.colorTable();
    // The colour table can be shorter than the highest index used, so it is padded with black
    // until every index has a map entry; 16 entries and a pixel of 20 give 21 entries.
    int highest = 0;
    for (int y = 0; y < height; ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < width; ++x)
            highest = std::max(highest, static_cast<int>(row[x]));
    }
    if (table.size() < highest + 1)
        table.resize(highest + 1, qRgb(0, 0, 0));
    MagickLib::Image* raw = out.image();
    // A failed map allocation throws, and the caller's catch turns it into a failed Result.
    if (!MagickLib::AllocateImageColormap(raw, static_cast<unsigned long>(table.size())))
        throw std::bad_alloc();
    for (qsizetype i = 0; i < table.size(); ++i) {
        raw->colormap[i].red = ToQuantum(qRed(table[i]));
        raw->colormap[i].green = ToQuantum(qGreen(table[i]));
        raw->colormap[i].blue = ToQuantum(qBlue(table[i]));
        raw->colormap[i].opacity = OpaqueOpacity;
    }
    for (int y = 0; y < height; ++y) {
        // Each row gets both its indexes and the matching map colours, and syncPixels writes it
        // back before the next row is fetched.
        MagickLib::PixelPacket* pixels = out.setPixels(0, y, static_cast<unsigned>(width), 1);
        MagickLib::IndexPacket* indexes = out.getIndexes();
        if (!pixels || !indexes)
            throw std::bad_alloc();
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            indexes[x] = row[x];
            pixels[x] = raw->colormap[row[x]];
        }
        out.syncPixels();
    }
    return out;
}

QString Reason(const std::exception& e)
{
    return QString::fromLocal8Bit(e.what());
}

} // namespace

// ping reads only the header, so the size and bits come without decoding pixels; the format check
// comes before any field is used.
Result<PictureInfo> MagickCodec::ping(const QByteArray& file, const char* magick)
{
    try {
        Magick::Image image = Prepared(magick);
        image.ping(Magick::Blob(file.constData(), static_cast<std::size_t>(file.size())));
        if (!DecodedAs(image, magick))
            return Fail(QStringLiteral("not a %1 file").arg(QLatin1String(magick)));
        const MagickLib::Image* raw = image.constImage();
        PictureInfo info;
        info.width = static_cast<int>(raw->columns);
        info.height = static_cast<int>(raw->rows);
        info.bits = IsColourMapped(raw) ? 8 : 24;
        if (info.width <= 0 || info.height <= 0)
            return Fail(QStringLiteral("picture has no pixels"));
        return info;
    } catch (const std::exception& e) {
        return Fail(Reason(e));
    }
}

// Decodes the first frame of the file in memory; content that decodes as another format fails even
// though it is readable.
Result<QImage> MagickCodec::decode(const QByteArray& file, const char* magick)
{
    try {
        Magick::Image image = Prepared(magick);
        image.read(Magick::Blob(file.constData(), static_cast<std::size_t>(file.size())));
        if (!DecodedAs(image, magick))
            return Fail(QStringLiteral("not a %1 file").arg(QLatin1String(magick)));
        return ToQImage(image);
    } catch (const std::exception& e) {
        return Fail(Reason(e));
    }
}

Result<QByteArray> MagickCodec::encode(const QImage& image, const MagickEncodeOptions& options)
{
    if (image.isNull()
        || (image.format() != QImage::Format_Indexed8 && image.format() != QImage::Format_RGB888))
        return Fail(QStringLiteral("picture cannot be encoded"));
    try {
        Magick::Image picture = FromQImage(image);
        // Forces 8 bits per sample. Without compress the writer is told not to compress; otherwise
        // the format's own default applies.
        picture.depth(8);
        if (!options.compress)
            picture.compressType(Magick::NoCompression);
        Magick::Blob blob;
        // The encoded bytes are copied out of the blob into the returned array.
        picture.write(&blob, options.magick);
        return QByteArray(static_cast<const char*>(blob.data()), static_cast<qsizetype>(blob.length()));
    } catch (const std::exception& e) {
        return Fail(Reason(e));
    }
}

Result<QImage> MagickCodec::quantize(const QImage& rgb, int colours)
{
    if (rgb.isNull() || rgb.format() != QImage::Format_RGB888)
        return Fail(QStringLiteral("picture cannot be reduced"));
    try {
        Magick::Image picture = FromQImage(rgb);
        // Quantizes in RGB space to at most `colours` entries with dithering. ToQImage gives
        // Indexed8 only when the result is colour-mapped with 1 to 256 entries, otherwise RGB888.
        picture.quantizeColorSpace(Magick::RGBColorspace);
        picture.quantizeColors(static_cast<unsigned>(colours));
        picture.quantizeDither(true);
        picture.quantize();
        return ToQImage(picture);
    } catch (const std::exception& e) {
        return Fail(Reason(e));
    }
}

} // namespace platform
