#pragma once

#include "platform/core/Result.h"
#include "platform/imaging/FileFormat.h"
#include "platform/imaging/MagickCodec.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Reading picture files: which library decodes a format, the header alone,
// and the pixels, optionally scaled down while they are decoded.
namespace platform {

// Which library reads a format: Qt first where it has a reader, then
// GraphicsMagick.
struct PictureDecoders {
    const char* qt;     // Qt format name, or null
    const char* magick; // GraphicsMagick format name
};
PictureDecoders DecodersFor(FormatCode code);

// 8 for 1 to 8-bit and grey formats, 0 for Invalid, 24 for the rest.
int BitsOf(QImage::Format format);

// The size and depth the file's header gives, without decoding the pixels.
Result<PictureInfo> ReadPictureInfo(const QByteArray& file, const PictureDecoders& decoders);

// The file's pixels in the form the decoder gives them. A valid size has them
// scaled to that size (smoothly; a JPEG decodes only as finely as the size
// needs).
Result<QImage> DecodePicture(const QByteArray& file, const PictureDecoders& decoders, QSize size = {});

struct DrawnPictureOptions {
    // The picture may be scaled down, its shape kept, as long as neither side
    // becomes smaller than this; empty: it stays at its stored size.
    QSize least;
};

struct DrawnPicture {
    QImage image;   // Format_RGB32 from colour JPEGs; alpha dropped
    QSize stored;   // the size in the file
};

// Reads the file at exactly path (no look-up without regard to case) as a
// picture of format code, into the form it is drawn from, refused by the
// picture limits before any pixel is decoded. Thread-safe.
Result<DrawnPicture> ReadPictureForDrawing(const QString& path, FormatCode code,
                                           const DrawnPictureOptions& options = {});

// The size a picture of size stored is scaled down to for least (see
// DrawnPictureOptions); stored when it is not larger.
QSize ScaledDownTo(QSize stored, QSize least);

} // namespace platform
