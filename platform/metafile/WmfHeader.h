#pragma once

#include "platform/core/Result.h"

#include <QByteArray>
#include <QRect>

namespace platform {

// What the headers of a metafile file say. Offsets are byte offsets into the
// file; the records lie in [bodyBegin, bodyEnd).
struct WmfHeader {
    bool placeable = false;
    // Placeable files only: the picture's box in logical units, as stored
    // (left, top, right, bottom), and the logical units per inch.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int unitsPerInch = 0;

    int type = 0;          // 1 memory, 2 disk
    int objectCount = 0;   // size of the object table
    qsizetype bodyBegin = 0;
    qsizetype bodyEnd = 0;
};

// Reads the optional 22-byte placeable header (key 9AC6CDD7, little-endian)
// and the 18-byte metafile header. Fails when the type is not 1 or 2, the
// header size is not 9 words, or the file holds fewer bytes than the stated
// number of 16-bit words.
Result<WmfHeader> ReadWmfHeader(const QByteArray& file);

} // namespace platform
