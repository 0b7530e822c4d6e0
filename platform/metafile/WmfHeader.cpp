/*
 * Parses the placeable header when its key is at offset 0, then the standard metafile header after
 * it, returning where the records begin and end.
 */
#include "platform/metafile/WmfHeader.h"

namespace platform {

namespace {

constexpr quint32 kPlaceableKey = 0x9AC6CDD7;
constexpr qsizetype kPlaceableSize = 22;
constexpr qsizetype kHeaderSize = 18;

quint16 U16(const QByteArray& data, qsizetype at)
{
    return quint16(uchar(data[at]) | (uchar(data[at + 1]) << 8));
}

quint32 U32(const QByteArray& data, qsizetype at)
{
    return U16(data, at) | (quint32(U16(data, at + 2)) << 16);
}

} // namespace

Result<WmfHeader> ReadWmfHeader(const QByteArray& file)
{
    WmfHeader header;
    qsizetype at = 0;
    if (file.size() >= 4 && U32(file, 0) == kPlaceableKey) {
        if (file.size() < kPlaceableSize)
            return Fail(QStringLiteral("The metafile is truncated."));
        header.placeable = true;
        header.left = qint16(U16(file, 6));
        header.top = qint16(U16(file, 8));
        header.right = qint16(U16(file, 10));
        header.bottom = qint16(U16(file, 12));
        header.unitsPerInch = U16(file, 14);
        at = kPlaceableSize;
    }
    // The standard header starts at 0, or at 22 after a placeable one.
    if (file.size() - at < kHeaderSize)
        return Fail(file.isEmpty() ? QStringLiteral("The metafile is empty.")
                                   : QStringLiteral("The metafile is truncated."));

    header.type = U16(file, at);
    const quint16 headerWords = U16(file, at + 2);
    // The 32-bit size counts 16-bit words from the standard header's start, header included; the
    // qint64 casts keep doubling it from overflowing.
    const quint32 totalWords = U32(file, at + 6);
    header.objectCount = U16(file, at + 10);
    if ((header.type != 1 && header.type != 2) || headerWords != kHeaderSize / 2
        || qint64(totalWords) * 2 < kHeaderSize)
        return Fail(QStringLiteral("The file is not a Windows metafile."));
    if (qint64(totalWords) * 2 > file.size() - at)
        return Fail(QStringLiteral("The metafile is truncated."));

    header.bodyBegin = at + kHeaderSize;
    // Example: after a placeable header, totalWords 100 puts the records in bytes 40 to 222; the
    // 18-byte check above keeps bodyEnd from preceding bodyBegin.
    header.bodyEnd = at + qsizetype(totalWords) * 2;
    return header;
}

} // namespace platform
