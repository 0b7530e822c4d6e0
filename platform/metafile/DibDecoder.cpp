/*
 * Turns a packed device-independent bitmap into a QImage. DecodeDib reads the header, then any
 * bit-field masks, then the colour table, checking each region against the byte count before
 * moving the cursor at past it. The pixel rows come next and are placed in the image top row
 * first, with the stored direction reported in the result.
 */
#include "platform/metafile/DibDecoder.h"

#include <QtEndian>

#include <bit>
#include <cstring>

namespace platform {

namespace {

constexpr quint32 kRgb = 0;
constexpr quint32 kBitFields = 3;

quint32 Read32(const uchar* p) { return qFromLittleEndian<quint32>(p); }
quint16 Read16(const uchar* p) { return qFromLittleEndian<quint16>(p); }

// One colour channel packed under a bit mask, scaled to 0..255.
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    quint32 max = 0;

    explicit Channel(quint32 m) : mask(m)
    {
        if (mask == 0)
            return;
        // shift is the mask's lowest set bit and max the field's largest value: 0x7C00 gives shift
        // 10 and max 31.
        shift = std::countr_zero(mask);
        max = mask >> shift;
    }
    int value(quint32 pixel) const
    {
        if (max == 0)
            return 0;
        // Rounds to the nearest of 0..255: a 5-bit field of 16 gives (16 × 255 + 15) / 31 = 132,
        // and 31 gives 255.
        return int((quint64((pixel & mask) >> shift) * 255 + max / 2) / max);
    }
};

// A null image with supported false, which callers can tell apart from a Damaged failure.
DecodedDib Unsupported() { return DecodedDib{QImage(), true, false}; }
Error Damaged() { return Fail(QStringLiteral("The bitmap is damaged.")); }

} // namespace

Result<DecodedDib> DecodeDib(const DibSource& source)
{
    const uchar* const data = source.data;
    const qsizetype size = source.size;
    if (!data || size < 12)
        return Damaged();

    const quint32 headerSize = Read32(data);
    qint64 width = 0, height = 0;
    int bitCount = 0;
    quint32 compression = kRgb;
    quint32 colorsUsed = 0;
    int entrySize = 4;
    // Core header: unsigned 16-bit sizes, no compression or colour count, 3-byte colour entries. A
    // larger header must fit in the data, keeping the reads below offset 40 in range.
    if (headerSize == 12) {
        width = Read16(data + 4);
        height = Read16(data + 6);
        bitCount = Read16(data + 10);
        entrySize = 3;
    } else if (headerSize >= 40 && headerSize <= quint64(size)) {
        width = qint32(Read32(data + 4));
        height = qint32(Read32(data + 8));
        bitCount = Read16(data + 14);
        compression = Read32(data + 16);
        colorsUsed = Read32(data + 32);
    } else {
        return Damaged();
    }
    if (source.paletteIndices)
        return Unsupported();

    // A negative height marks rows stored top row first.
    const bool topDown = height < 0;
    height = qAbs(height);
    if (width <= 0 || height <= 0)
        return Damaged();
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24
        && bitCount != 32)
        return Unsupported();
    if (compression != kRgb && !(compression == kBitFields && (bitCount == 16 || bitCount == 32)))
        return Unsupported();

    qint64 at = headerSize;
    quint32 masks[3] = {0, 0, 0};
    if (compression == kBitFields) {
        // Masks follow a 40-byte header and are part of any larger one.
        const qint64 maskAt = headerSize == 40 ? at : 40;
        if (maskAt + 12 > size)
            return Damaged();
        for (int i = 0; i < 3; ++i)
            masks[i] = Read32(data + maskAt + 4 * i);
        // Only after a 40-byte header do the masks lie outside it, so only then does the colour
        // table start 12 bytes later.
        if (headerSize == 40)
            at += 12;
    } else if (bitCount == 16) {
        // Without bit fields, 16 bits holds 5 bits each of red, green and blue; 32 bits holds 8
        // bits each, top byte unused.
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (bitCount == 32) {
        masks[0] = 0x00FF0000;
        masks[1] = 0x0000FF00;
        masks[2] = 0x000000FF;
    }

    // Colour table: colorsUsed entries, or the full table for indexed pixels.
    qint64 entries = colorsUsed;
    if (entries == 0 && bitCount <= 8)
        entries = qint64(1) << bitCount;
    // Testing entries against size / entrySize first keeps entries * entrySize from overflowing,
    // as colorsUsed may be up to 2^32 - 1.
    if (entries > size / entrySize || at + entries * entrySize > size)
        return Damaged();
    QList<QRgb> table;
    // Indexed bitmaps get exactly 2^bitCount colours, missing ones black and extra ones skipped;
    // for more bits the listed entries are only skipped.
    if (bitCount <= 8) {
        const int tableSize = 1 << bitCount;
        table.reserve(tableSize);
        for (int i = 0; i < tableSize; ++i) {
            if (i < entries) {
                const uchar* e = data + at + qint64(i) * entrySize;
                table.append(qRgb(e[2], e[1], e[0]));
            } else {
                table.append(qRgb(0, 0, 0));
            }
        }
    }
    at += entries * entrySize;

    // Rows are padded to 4 bytes: width 3 at 24 bits gives (72 + 31) / 32 × 4 = 12.
    const qint64 stride = ((width * bitCount + 31) / 32) * 4;
    // Testing stride first lets the height test divide, so height × stride never overflows.
    if (stride > size || height > (size - at) / stride)
        return Damaged();
    // Keeps width × 4, the byte width of a 32-bit row, within a signed 32-bit int.
    if (width > 0x7FFFFFFF / 4)
        return Unsupported();

    // 4-bit pixels are widened to one index per byte and share Indexed8; 24-bit rows are blue
    // first, which BGR888 takes as stored.
    QImage::Format format = QImage::Format_RGB32;
    if (bitCount == 1)
        format = QImage::Format_Mono;
    else if (bitCount <= 8)
        format = QImage::Format_Indexed8;
    else if (bitCount == 24)
        format = QImage::Format_BGR888;
    QImage image(int(width), int(height), format);
    if (image.isNull())
        return Fail(QStringLiteral("The bitmap is too large."));
    if (bitCount <= 8)
        image.setColorTable(table);

    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
    const int w = int(width);
    for (qint64 row = 0; row < height; ++row) {
        const uchar* src = data + at + row * stride;
        // Stored row 0 lands at the bottom unless the bitmap is top-down.
        const int y = int(topDown ? row : height - 1 - row);
        uchar* dst = image.scanLine(y);
        switch (bitCount) {
        case 1:
            std::memcpy(dst, src, size_t((w + 7) / 8));
            break;
        case 4:
            for (int x = 0; x < w; ++x)
                dst[x] = (x % 2 == 0) ? src[x / 2] >> 4 : src[x / 2] & 0x0F;
            break;
        case 8:
            std::memcpy(dst, src, size_t(w));
            break;
        case 24:
            std::memcpy(dst, src, size_t(w) * 3);
            break;
        case 16:
        case 32: {
            auto* out = reinterpret_cast<QRgb*>(dst);
            for (int x = 0; x < w; ++x) {
                const quint32 pixel = bitCount == 16 ? Read16(src + 2 * x) : Read32(src + 4 * x);
                out[x] = qRgb(red.value(pixel), green.value(pixel), blue.value(pixel));
            }
            break;
        }
        default:
            break;
        }
    }
    return DecodedDib{std::move(image), !topDown, true};
}

} // namespace platform
