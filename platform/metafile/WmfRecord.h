#pragma once

#include <QtGlobal>

namespace platform {

// Function numbers of the metafile records the player knows.
namespace wmf {
enum Function : quint16 {
    Eof = 0x0000,
    SaveDc = 0x001E,
    RealizePalette = 0x0035,
    SetPalEntries = 0x0037,
    CreatePalette = 0x00F7,
    SetBkMode = 0x0102,
    SetMapMode = 0x0103,
    SetRop2 = 0x0104,
    SetRelAbs = 0x0105,
    SetPolyFillMode = 0x0106,
    SetStretchBltMode = 0x0107,
    SetTextCharExtra = 0x0108,
    RestoreDc = 0x0127,
    InvertRegion = 0x012A,
    PaintRegion = 0x012B,
    SelectClipRegion = 0x012C,
    SelectObject = 0x012D,
    SetTextAlign = 0x012E,
    DibCreatePatternBrush = 0x0142,
    DeleteObject = 0x01F0,
    CreatePatternBrush = 0x01F9,
    SetBkColor = 0x0201,
    SetTextColor = 0x0209,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    SetViewportOrg = 0x020D,
    SetViewportExt = 0x020E,
    OffsetWindowOrg = 0x020F,
    OffsetViewportOrg = 0x0211,
    LineTo = 0x0213,
    MoveTo = 0x0214,
    FillRegion = 0x0228,
    SelectPalette = 0x0234,
    CreatePenIndirect = 0x02FA,
    CreateFontIndirect = 0x02FB,
    CreateBrushIndirect = 0x02FC,
    Polygon = 0x0324,
    Polyline = 0x0325,
    ScaleWindowExt = 0x0410,
    ScaleViewportExt = 0x0412,
    ExcludeClipRect = 0x0415,
    IntersectClipRect = 0x0416,
    Ellipse = 0x0418,
    FloodFill = 0x0419,
    Rectangle = 0x041B,
    SetPixel = 0x041F,
    FrameRegion = 0x0429,
    TextOut = 0x0521,
    PolyPolygon = 0x0538,
    ExtFloodFill = 0x0548,
    RoundRect = 0x061C,
    PatBlt = 0x061D,
    Escape = 0x0626,
    CreateRegion = 0x06FF,
    Arc = 0x0817,
    Pie = 0x081A,
    Chord = 0x0830,
    BitBlt = 0x0922,
    DibBitBlt = 0x0940,
    ExtTextOut = 0x0A32,
    StretchBlt = 0x0B23,
    DibStretchBlt = 0x0B41,
    SetDibToDev = 0x0D33,
    StretchDib = 0x0F43,
};

// Parameter words a record of this function needs at least; 0 for functions
// without fixed parameters and for unknown functions.
int MinimumParameterWords(quint16 function);

// True for records that put something on the page.
bool IsDrawingFunction(quint16 function);
} // namespace wmf

// One record of a metafile body: its function and a view of its parameter
// bytes (little-endian 16-bit words, in file order). Reads past the end give
// 0, so a handler that checked has() for its fixed part cannot overrun.
struct WmfRecord {
    quint16 function = 0;
    qsizetype offset = 0; // of the record in the file, in bytes
    const uchar* params = nullptr;
    qsizetype paramBytes = 0;

    qsizetype words() const { return paramBytes / 2; }
    bool has(qsizetype count) const { return count >= 0 && count <= words(); }

    quint16 u16(qsizetype word) const
    {
        if (word < 0 || word >= words())
            return 0;
        return quint16(params[2 * word] | (params[2 * word + 1] << 8));
    }
    qint16 i16(qsizetype word) const { return qint16(u16(word)); }
    // Two words, the low one first.
    quint32 u32(qsizetype word) const { return u16(word) | (quint32(u16(word + 1)) << 16); }
};

} // namespace platform
