/*
 * Serialises metafile records for tests. Every record method ends in add or addBytes, which append
 * one little-endian record to m_records and track the largest record size; raw appends bytes
 * unchecked and leaves that size alone. build wraps a copy of the records in an optional placeable
 * header, the 9-word standard header and an optional end record.
 */
#include "tests/platform/metafile/WmfBuilder.h"

namespace wmftest {

// Writes the low 16 bits of value, low byte first. A negative value becomes two's complement, so
// -100 is stored as 9C FF.
void WmfBuilder::put16(QByteArray& out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void WmfBuilder::put32(QByteArray& out, quint32 value)
{
    put16(out, int(value & 0xFFFF));
    put16(out, int(value >> 16));
}

namespace {

// Packs the colour as one 32-bit value with red in the low byte, which gives the bytes red, green,
// blue, 0. Alpha is dropped.
void PutColor(QByteArray& out, QColor color)
{
    WmfBuilder::put32(out, quint32(color.red()) | (quint32(color.green()) << 8)
                               | (quint32(color.blue()) << 16));
}

} // namespace

// An odd parameter length gets one zero byte so the size stays a whole number of words. The size
// also counts the 3 header words, so 5 parameter bytes give 3 + 6 / 2 = 6 words.
WmfBuilder& WmfBuilder::addBytes(quint16 function, const QByteArray& params)
{
    QByteArray padded = params;
    if (padded.size() % 2)
        padded.append('\0');
    const quint32 words = quint32(3 + padded.size() / 2);
    put32(m_records, words);
    put16(m_records, function);
    m_records.append(padded);
    m_largest = qMax(m_largest, words);
    return *this;
}

WmfBuilder& WmfBuilder::raw(const QByteArray& bytes)
{
    m_records.append(bytes);
    return *this;
}

// Each int becomes one 16-bit word in the order given, so callers pass the words in the order the
// record stores them.
WmfBuilder& WmfBuilder::add(quint16 function, std::initializer_list<int> words)
{
    QByteArray params;
    for (const int w : words)
        put16(params, w);
    return addBytes(function, params);
}

// Emits two records: the origin as y then x, then the extent (kSetWindowExt) as height then width.
WmfBuilder& WmfBuilder::window(int x, int y, int width, int height)
{
    add(0x020B, {y, x});
    return add(0x020C, {height, width});
}

WmfBuilder& WmfBuilder::viewport(int x, int y, int width, int height)
{
    add(0x020D, {y, x});
    return add(0x020E, {height, width});
}

WmfBuilder& WmfBuilder::solidBrush(QColor color)
{
    QByteArray params;
    put16(params, 0);
    PutColor(params, color);
    put16(params, 0);
    return addBytes(0x02FC, params);
}

WmfBuilder& WmfBuilder::nullBrush() { return add(0x02FC, {1, 0, 0, 0}); }

WmfBuilder& WmfBuilder::pen(int style, int width, QColor color)
{
    QByteArray params;
    put16(params, style);
    put16(params, width);
    put16(params, 0);
    PutColor(params, color);
    return addBytes(0x02FA, params);
}

WmfBuilder& WmfBuilder::font(int height, const char* face, int escapement)
{
    QByteArray params;
    put16(params, height);
    put16(params, 0);          // width
    put16(params, escapement); // escapement
    put16(params, escapement); // orientation
    put16(params, 400);        // weight
    params.append(4, '\0');    // italic, underline, strike-out, charset
    params.append(4, '\0');    // precisions, quality, pitch and family
    params.append(face);
    params.append('\0');
    return addBytes(0x02FB, params);
}

WmfBuilder& WmfBuilder::select(int index) { return add(0x012D, {index}); }
WmfBuilder& WmfBuilder::remove(int index) { return add(0x01F0, {index}); }

WmfBuilder& WmfBuilder::rectangle(int left, int top, int right, int bottom)
{
    return add(0x041B, {bottom, right, top, left});
}

WmfBuilder& WmfBuilder::ellipse(int left, int top, int right, int bottom)
{
    return add(0x0418, {bottom, right, top, left});
}

// The string is padded to an even length here, so the y and x words after it stay on word
// boundaries. Its length word holds the unpadded size.
WmfBuilder& WmfBuilder::textOut(int x, int y, const QByteArray& text)
{
    QByteArray params;
    put16(params, int(text.size()));
    params.append(text);
    if (text.size() % 2)
        params.append('\0');
    put16(params, y);
    put16(params, x);
    return addBytes(0x0521, params);
}

// Both rectangles are written height, width, y, x, with the source first, and the DIB follows
// unchanged. Unlike dibStretchBlt, this record has a colour-usage word after the raster operation.
WmfBuilder& WmfBuilder::stretchDib(QRect d, QRect s, const QByteArray& dib)
{
    QByteArray params;
    put32(params, 0x00CC0020); // source copy
    put16(params, 0);          // RGB colour table
    for (const int v : {s.height(), s.width(), s.y(), s.x(), d.height(), d.width(), d.y(), d.x()})
        put16(params, v);
    return addBytes(0x0F43, params + dib);
}

WmfBuilder& WmfBuilder::dibStretchBlt(QRect d, QRect s, const QByteArray& dib)
{
    QByteArray params;
    put32(params, 0x00CC0020);
    for (const int v : {s.height(), s.width(), s.y(), s.x(), d.height(), d.width(), d.y(), d.x()})
        put16(params, v);
    return addBytes(0x0B41, params + dib);
}

// Works on a copy of m_records, so the same builder can be built again with other options. With a
// placeable header, the output is 22 header bytes, then 18 standard-header bytes, then the
// records. The stated size is in words and includes the 9 header words.
QByteArray WmfBuilder::build(const Options& options) const
{
    QByteArray records = m_records;
    // The end record is 3 words with function 0. m_largest starts at 3 so that it already covers
    // this record.
    if (options.endRecord) {
        put32(records, 3);
        put16(records, 0);
    }
    QByteArray out;
    if (options.placeable.on) {
        QByteArray head;
        put32(head, 0x9AC6CDD7);
        put16(head, 0);
        const QRect& b = options.placeable.box;
        put16(head, b.left());
        put16(head, b.top());
        put16(head, b.left() + b.width());
        put16(head, b.top() + b.height());
        put16(head, options.placeable.unitsPerInch);
        put32(head, 0);
        // XOR of the ten 16-bit words written so far (key, handle, box, units and reserved),
        // stored as the last word of the header.
        int checksum = 0;
        for (int i = 0; i < head.size(); i += 2)
            checksum ^= uchar(head[i]) | (uchar(head[i + 1]) << 8);
        put16(head, checksum);
        out += head;
    }
    put16(out, options.type);
    put16(out, 9);
    put16(out, 0x0300);
    put32(out, quint32(9 + records.size() / 2));
    put16(out, options.objectCount);
    put32(out, m_largest);
    put16(out, 0);
    return out + records;
}

} // namespace wmftest
