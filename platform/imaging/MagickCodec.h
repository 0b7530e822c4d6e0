#pragma once

#include "platform/core/Result.h"

#include <QByteArray>
#include <QImage>

namespace platform {

// Width, height and bits per pixel (8 or 24) of a picture file, read from its
// header without decoding the pixels.
struct PictureInfo {
    int width = 0;
    int height = 0;
    int bits = 0;
};

// What an encode writes: the GraphicsMagick format name ("TIFF", "PCX",
// "TGA") and whether it may compress.
struct MagickEncodeOptions {
    const char* magick = "";
    bool compress = false;
};

// The bridge to GraphicsMagick for the formats Qt does not read or write and
// for palette reduction. Pictures cross it as Indexed8 (colour-mapped files,
// up to 256 colours) or RGB888 (everything else).
class MagickCodec {
public:
    // The file must decode as `magick` ("TGA", "PCX", ...); content of
    // another format fails.
    static Result<PictureInfo> ping(const QByteArray& file, const char* magick);
    static Result<QImage> decode(const QByteArray& file, const char* magick);
    // image: Indexed8 or RGB888; written at 8 bits per sample, keeping the
    // colour map of an Indexed8 image.
    static Result<QByteArray> encode(const QImage& image, const MagickEncodeOptions& options);
    // An Indexed8 image of at most `colours` colours from an RGB888 one,
    // with an optimal palette and error diffusion.
    static Result<QImage> quantize(const QImage& rgb, int colours);
};

} // namespace platform
