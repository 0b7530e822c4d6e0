/*
 * Reads picture files for drawing. The whole file is loaded into memory and its size and depth are
 * read from the header. That size is checked against the picture limits, then the pixels are
 * decoded, scaled down when a smaller size is enough. Qt's reader is tried first where it has the
 * format, and GraphicsMagick is both the fallback and the only decoder for TIFF, PCX and Targa.
 */
#include "platform/imaging/PictureDecoding.h"

#include "platform/imaging/PictureLimits.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Qt's reader of a file in memory, of the one format given.
class MemoryReader {
    QBuffer m_buffer;   // before the reader, which reads it until it goes

public:
    MemoryReader(const QByteArray& file, const char* format)
    {
        m_buffer.setData(file);
        m_buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&m_buffer);
        reader.setFormat(format);
        // With detection off the reader uses only the given format, so content of another format
        // fails instead of being read as what it is.
        reader.setAutoDetectImageFormat(false);
    }
    QImageReader reader;
};

} // namespace

PictureDecoders DecodersFor(FormatCode code)
{
    switch (code) {
    case FormatCode::Bmp:
    case FormatCode::BmpRunLength:
        return {"bmp", "BMP"};
    case FormatCode::Tiff:
    case FormatCode::TiffUncompressed:
        // A null Qt name sends the format straight to GraphicsMagick; an unknown code gets no Qt
        // reader and an empty GraphicsMagick name.
        return {nullptr, "TIFF"};
    case FormatCode::Jpeg:
        return {"jpeg", "JPEG"};
    case FormatCode::Pcx:
        return {nullptr, "PCX"};
    case FormatCode::TargaRunLength:
    case FormatCode::Targa:
        return {nullptr, "TGA"};
    case FormatCode::Png:
        return {"png", "PNG"};
    }
    return {nullptr, ""};
}

// 1-bit, palette and grey formats count as 8 bits, as ImageBuffer::assign turns them into 8-bit;
// an invalid format is 0.
int BitsOf(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Invalid:
        return 0;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
        return 8;
    default:
        return 24;
    }
}

Result<PictureInfo> ReadPictureInfo(const QByteArray& file, const PictureDecoders& decoders)
{
    if (decoders.qt) {
        MemoryReader memory(file, decoders.qt);
        const QSize size = memory.reader.size();
        // An invalid or empty size from Qt's header read falls through to GraphicsMagick's ping.
        if (size.isValid() && !size.isEmpty())
            return PictureInfo{size.width(), size.height(), BitsOf(memory.reader.imageFormat())};
    }
    return MagickCodec::ping(file, decoders.magick);
}

Result<QImage> DecodePicture(const QByteArray& file, const PictureDecoders& decoders, QSize size)
{
    if (decoders.qt) {
        MemoryReader memory(file, decoders.qt);
        // Qt scales while decoding. A GraphicsMagick decode comes back at full size and is scaled
        // afterwards, ignoring aspect ratio because the requested size is already worked out.
        if (size.isValid())
            memory.reader.setScaledSize(size);
        QImage picture = memory.reader.read();
        if (!picture.isNull())
            return picture;
    }
    Result<QImage> decoded = MagickCodec::decode(file, decoders.magick);
    if (!decoded || !size.isValid() || decoded.value().size() == size)
        return decoded;
    return decoded.value().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The smallest size whose width and height both reach least, keeping the ratio: stored 4000x2000
// and least 1000x400 give scale max(0.25, 0.2) = 0.25 and 1000x500. It never enlarges, and an
// empty size returns stored unchanged.
QSize ScaledDownTo(QSize stored, QSize least)
{
    if (least.isEmpty() || stored.isEmpty())
        return stored;
    const double scale = std::max(static_cast<double>(least.width()) / stored.width(),
                                  static_cast<double>(least.height()) / stored.height());
    if (scale >= 1.0)
        return stored;
    return QSize(std::max(1, static_cast<int>(std::ceil(stored.width() * scale))),
                 std::max(1, static_cast<int>(std::ceil(stored.height() * scale))));
}

Result<DrawnPicture> ReadPictureForDrawing(const QString& path, FormatCode code, const DrawnPictureOptions& options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(file.errorString());
    const QByteArray bytes = file.readAll();
    file.close();

    const PictureDecoders decoders = DecodersFor(code);
    const Result<PictureInfo> info = ReadPictureInfo(bytes, decoders);
    if (!info)
        return info.failure();
    // The header size is checked before any pixel buffer is allocated.
    if (const Status size = CheckPictureSize(info->width, info->height); !size)
        return size.failure();
    const QSize stored(info->width, info->height);
    const QSize size = ScaledDownTo(stored, options.least);
    // An unchanged size is passed as an invalid QSize, so the decoders read at full size without
    // scaling.
    Result<QImage> decoded = DecodePicture(bytes, decoders, size == stored ? QSize() : size);
    if (!decoded)
        return decoded.failure();
    QImage image = std::move(decoded).value();
    // Pictures with alpha become RGB32; a null image after decoding or conversion is reported as
    // out of memory.
    if (image.hasAlphaChannel())
        image = image.convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return Fail(QStringLiteral("Out of memory"));
    // The stored size goes back with the image, so the caller has the file's full dimensions even
    // when the pixels were scaled down.
    return DrawnPicture{std::move(image), stored};
}

} // namespace platform
