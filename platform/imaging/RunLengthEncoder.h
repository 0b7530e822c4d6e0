#pragma once

#include <QByteArray>
#include <QImage>

namespace platform {

// Writers for the run-length variants the image libraries cannot write.
// Both take an Indexed8 or RGB888 image and return the whole file, or an
// empty array when the image has another format or is too large for the
// file format.
class RunLengthEncoder {
public:
    // Windows bitmap with BI_RLE8 compression; Indexed8 only.
    static QByteArray bmpRle8(const QImage& image);
    // Targa image type 9 (colour-mapped, run-length) for Indexed8 and type 10
    // (true colour, run-length) for RGB888. Rows bottom-up, packets never
    // cross a row.
    static QByteArray targa(const QImage& image);
};

} // namespace platform
