#pragma once

#include <QByteArray>
#include <QColor>
#include <QRect>

#include <initializer_list>

namespace wmftest {

// Writes metafiles record by record, straight from the file format: a record
// is its size in 16-bit words (4 bytes), its function (2 bytes) and its
// parameter words; rectangles and points are stored last coordinate first.
class WmfBuilder {
public:
    struct Placeable {
        bool on = false;
        QRect box; // stored as left, top, left + width, top + height
        int unitsPerInch = 1440;
    };
    struct Options {
        Placeable placeable;
        int type = 1;
        int objectCount = 16;
        bool endRecord = true;
    };

    WmfBuilder& add(quint16 function, std::initializer_list<int> words);
    WmfBuilder& addBytes(quint16 function, const QByteArray& params);
    // Bytes appended as they are, for records that break the format.
    WmfBuilder& raw(const QByteArray& bytes);

    // Common records, with their parameters in natural order.
    WmfBuilder& window(int x, int y, int width, int height);
    WmfBuilder& viewport(int x, int y, int width, int height);
    WmfBuilder& solidBrush(QColor color);
    WmfBuilder& nullBrush();
    WmfBuilder& pen(int style, int width, QColor color);
    WmfBuilder& font(int height, const char* face = "Liberation Sans", int escapement = 0);
    WmfBuilder& select(int index);
    WmfBuilder& remove(int index);
    WmfBuilder& rectangle(int left, int top, int right, int bottom);
    WmfBuilder& ellipse(int left, int top, int right, int bottom);
    WmfBuilder& textOut(int x, int y, const QByteArray& text);
    // A packed bitmap (BITMAPINFO and bits) stretched from the source
    // rectangle onto the destination one.
    WmfBuilder& stretchDib(QRect destination, QRect source, const QByteArray& dib);
    WmfBuilder& dibStretchBlt(QRect destination, QRect source, const QByteArray& dib);

    QByteArray build(const Options& options) const;
    QByteArray build() const { return build(Options{}); }

    static void put16(QByteArray& out, int value);
    static void put32(QByteArray& out, quint32 value);

private:
    QByteArray m_records;
    quint32 m_largest = 3;
};

// Function numbers used by the tests.
enum : quint16 {
    kSaveDc = 0x001E,
    kSetBkMode = 0x0102,
    kSetMapMode = 0x0103,
    kSetRop2 = 0x0104,
    kRestoreDc = 0x0127,
    kSelectClipRegion = 0x012C,
    kSetTextAlign = 0x012E,
    kSetBkColor = 0x0201,
    kSetTextColor = 0x0209,
    kSetWindowExt = 0x020C,
    kLineTo = 0x0213,
    kMoveTo = 0x0214,
    kPolygon = 0x0324,
    kPolyline = 0x0325,
    kExcludeClipRect = 0x0415,
    kIntersectClipRect = 0x0416,
    kPolyPolygon = 0x0538,
    kRoundRect = 0x061C,
    kEscape = 0x0626,
    kArc = 0x0817,
    kPie = 0x081A,
    kChord = 0x0830,
    kDibBitBlt = 0x0940,
    kExtTextOut = 0x0A32,
    kRectangle = 0x041B,
    kCreateBrushIndirect = 0x02FC,
};

} // namespace wmftest
