/*
 * Writes whole BMP and Targa files with run-length pixel data. Each writer emits the fixed header
 * fields with the little-endian helpers, then the colour table from PaletteFor, then the rows
 * bottom row first, each handed to a row encoder that appends packets to the same array. bmpRle8
 * writes zero sizes first and patches them with SetU32 once the length is known.
 */
#include "platform/imaging/RunLengthEncoder.h"

#include <QVector>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Appends the low 16 bits, low byte first; higher bits are dropped.
void PutU16(QByteArray& out, quint32 value)
{
    out.append(static_cast<char>(value & 0xff));
    out.append(static_cast<char>((value >> 8) & 0xff));
}

void PutU32(QByteArray& out, quint32 value)
{
    PutU16(out, value & 0xffff);
    PutU16(out, value >> 16);
}

// Overwrites four bytes already written at offset at, low byte first; out must already hold at + 4
// bytes.
void SetU32(QByteArray& out, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// The colour table with at least as many entries as the highest pixel index
// needs (missing entries black), at most 256.
QVector<QRgb> PaletteFor(const QImage& image)
{
    QVector<QRgb> palette = image.colorTable();
    // An Indexed8 pixel is at most 255, so padding never goes past 256 entries; the trim below
    // only shortens a longer stored table.
    int highest = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            highest = std::max(highest, static_cast<int>(row[x]));
    }
    if (palette.size() < highest + 1)
        palette.resize(highest + 1, qRgb(0, 0, 0));
    if (palette.size() > 256)
        palette.resize(256);
    return palette;
}

// One row in BI_RLE8: encoded runs of 3 to 255 equal bytes, absolute runs of
// 3 to 255 bytes (padded to a 16-bit boundary), and single or double bytes as
// encoded runs of one.
void EncodeRle8Row(const uchar* row, int width, QByteArray& out)
{
    // Example: bytes 5 5 5 5 7 8 give the encoded run (4, 5); the 7 and 8 are too few for absolute
    // mode and become (1, 7) and (1, 8).
    int i = 0;
    while (i < width) {
        int run = 1;
        while (i + run < width && run < 255 && row[i + run] == row[i])
            ++run;
        if (run >= 3) {
            out.append(static_cast<char>(run));
            out.append(static_cast<char>(row[i]));
            i += run;
            continue;
        }
        // Collect bytes up to the next three equal ones, at most 255. The run at i was shorter
        // than three, so j always advances at least once.
        int j = i;
        while (j < width && j - i < 255) {
            int ahead = 1;
            while (j + ahead < width && ahead < 3 && row[j + ahead] == row[j])
                ++ahead;
            if (ahead >= 3)
                break;
            ++j;
        }
        const int length = j - i;
        if (length < 3) {
            for (int k = i; k < j; ++k) {
                out.append(char(1));
                out.append(static_cast<char>(row[k]));
            }
        } else {
            out.append(char(0));
            out.append(static_cast<char>(length));
            out.append(reinterpret_cast<const char*>(row + i), length);
            // An absolute run must end on a 16-bit boundary, so an odd length gets one zero byte.
            if (length % 2 != 0)
                out.append(char(0));
        }
        i = j;
    }
}

// One row of Targa run-length packets of pixels of `bytes` bytes each: a
// repeat packet for 2 to 128 equal pixels, a raw packet for up to 128 others.
void EncodeTargaRow(const uchar* row, int width, int bytes, QByteArray& out)
{
    auto same = [&](int a, int b) {
        return std::memcmp(row + a * bytes, row + b * bytes, static_cast<std::size_t>(bytes)) == 0;
    };
    // Example: pixels A A B C C give 0x81 A, then the raw packet 0x00 B (count minus one), then
    // 0x81 C; a raw packet stops before a pixel equal to its neighbour.
    int i = 0;
    while (i < width) {
        int run = 1;
        while (i + run < width && run < 128 && same(i + run, i))
            ++run;
        if (run >= 2) {
            out.append(static_cast<char>(0x80 | (run - 1)));
            out.append(reinterpret_cast<const char*>(row + i * bytes), bytes);
            i += run;
            continue;
        }
        int j = i;
        while (j < width && j - i < 128 && !(j + 1 < width && same(j, j + 1)))
            ++j;
        out.append(static_cast<char>(j - i - 1));
        out.append(reinterpret_cast<const char*>(row + i * bytes), (j - i) * bytes);
        i = j;
    }
}

} // namespace

QByteArray RunLengthEncoder::bmpRle8(const QImage& image)
{
    if (image.format() != QImage::Format_Indexed8 || image.isNull())
        return QByteArray();
    const QVector<QRgb> palette = PaletteFor(image);
    const quint32 paletteBytes = static_cast<quint32>(palette.size()) * 4;
    // Pixels follow the 14-byte file header, the 40-byte info header and four bytes per colour;
    // 256 colours put them at 1078.
    const quint32 dataOffset = 14 + 40 + paletteBytes;

    QByteArray out;
    out.append("BM", 2);
    PutU32(out, 0); // file size, set below
    PutU32(out, 0);
    PutU32(out, dataOffset);

    PutU32(out, 40);
    PutU32(out, static_cast<quint32>(image.width()));
    PutU32(out, static_cast<quint32>(image.height())); // positive: bottom-up
    PutU16(out, 1);
    PutU16(out, 8);
    PutU32(out, 1); // BI_RLE8
    PutU32(out, 0); // image size, set below
    PutU32(out, 2835); // 72 dots per inch
    PutU32(out, 2835);
    PutU32(out, static_cast<quint32>(palette.size()));
    PutU32(out, 0);

    for (QRgb c : palette) {
        out.append(static_cast<char>(qBlue(c)));
        out.append(static_cast<char>(qGreen(c)));
        out.append(static_cast<char>(qRed(c)));
        out.append(char(0));
    }

    // Bottom row first matches the positive height, so image row 0 is written last and its
    // end-of-line escape becomes end of bitmap.
    for (int y = image.height() - 1; y >= 0; --y) {
        EncodeRle8Row(image.constScanLine(y), image.width(), out);
        out.append(char(0));
        out.append(static_cast<char>(y == 0 ? 1 : 0)); // end of bitmap / of line
    }

    // Offset 2 is the file size in the file header; 34 is the image size in the info header (14 +
    // 20).
    SetU32(out, 2, static_cast<quint32>(out.size()));
    SetU32(out, 34, static_cast<quint32>(out.size()) - dataOffset);
    return out;
}

QByteArray RunLengthEncoder::targa(const QImage& image)
{
    const bool indexed = image.format() == QImage::Format_Indexed8;
    if (image.isNull() || (!indexed && image.format() != QImage::Format_RGB888))
        return QByteArray();
    // Targa keeps width, height and colour-map length in 16-bit fields.
    if (image.width() > 0xffff || image.height() > 0xffff)
        return QByteArray();

    const QVector<QRgb> palette = indexed ? PaletteFor(image) : QVector<QRgb>();
    QByteArray out;
    out.append(char(0)); // no image identifier
    // Colour-map type 1 only when indexed; the map starts at entry 0, holds palette.size() entries
    // of 24 bits, and the origin is 0, 0.
    out.append(static_cast<char>(indexed ? 1 : 0));
    out.append(static_cast<char>(indexed ? 9 : 10));
    PutU16(out, 0);
    PutU16(out, static_cast<quint32>(palette.size()));
    out.append(static_cast<char>(indexed ? 24 : 0));
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, static_cast<quint32>(image.width()));
    PutU16(out, static_cast<quint32>(image.height()));
    out.append(static_cast<char>(indexed ? 8 : 24));
    out.append(char(0)); // bottom-left origin, no alpha bits

    for (QRgb c : palette) {
        out.append(static_cast<char>(qBlue(c)));
        out.append(static_cast<char>(qGreen(c)));
        out.append(static_cast<char>(qRed(c)));
    }

    const int bytes = indexed ? 1 : 3;
    // Qt holds RGB888 pixels as red, green, blue and Targa wants blue, green, red, so each row is
    // swapped into this buffer first.
    QByteArray bgr(static_cast<qsizetype>(image.width()) * bytes, Qt::Uninitialized);
    for (int y = image.height() - 1; y >= 0; --y) {
        const uchar* row = image.constScanLine(y);
        if (!indexed) {
            uchar* to = reinterpret_cast<uchar*>(bgr.data());
            for (int x = 0; x < image.width(); ++x) {
                to[3 * x] = row[3 * x + 2];
                to[3 * x + 1] = row[3 * x + 1];
                to[3 * x + 2] = row[3 * x];
            }
            row = to;
        }
        EncodeTargaRow(row, image.width(), bytes, out);
    }
    return out;
}

} // namespace platform
