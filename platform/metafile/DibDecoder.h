#pragma once

#include "platform/core/Result.h"

#include <QImage>

namespace platform {

struct DibSource {
    const uchar* data = nullptr;
    qsizetype size = 0;
    // True when the colour table holds 16-bit palette indices instead of
    // RGB entries; such bitmaps are refused, as there is no palette.
    bool paletteIndices = false;
};

struct DecodedDib {
    QImage image;           // top row first; null when not supported
    bool bottomUp = true;   // rows were stored bottom row first
    bool supported = true;  // false: well-formed but not readable (RLE, palette indices)
};

// Builds an image from a packed device-independent bitmap: a BITMAPINFO
// (core, 40-byte or larger header, colour table, bit-field masks) followed
// directly by the pixel rows. Uncompressed 1, 4, 8, 16, 24 and 32 bits per
// pixel are read. Fails when the sizes do not fit the bytes present; every
// size is checked first, so the image is never larger than about twice the
// input.
Result<DecodedDib> DecodeDib(const DibSource& source);

} // namespace platform
