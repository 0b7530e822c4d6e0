/*
 * Two lookups over the function numbers in WmfRecord.h. MinimumParameterWords lets WmfRecordReader
 * reject a record too short for its fixed parameters, and IsDrawingFunction lets the player end
 * its mapping pre-scan at the first record that draws.
 */
#include "platform/metafile/WmfRecord.h"

namespace platform::wmf {

// Counts exclude the 3-word record header. A Rectangle record whose size field says 6 words has 3
// parameter words, so has(4) fails and the reader returns Bad. Variable-length records such as
// Polyline need only their count word here. Unknown functions get 0 and so always pass.
int MinimumParameterWords(quint16 function)
{
    switch (function) {
    case SetBkMode:
    case SetMapMode:
    case SetRop2:
    case SetRelAbs:
    case SetPolyFillMode:
    case SetStretchBltMode:
    case SetTextCharExtra:
    case RestoreDc:
    case SelectClipRegion:
    case SelectObject:
    case SetTextAlign:
    case DeleteObject:
    case Polyline:
    case Polygon:
    case PolyPolygon:
    case TextOut:
        return 1;
    case SetBkColor:
    case SetTextColor:
    case SetWindowOrg:
    case SetWindowExt:
    case SetViewportOrg:
    case SetViewportExt:
    case OffsetWindowOrg:
    case OffsetViewportOrg:
    case LineTo:
    case MoveTo:
    case DibCreatePatternBrush:
        return 2;
    case ScaleWindowExt:
    case ScaleViewportExt:
    case ExcludeClipRect:
    case IntersectClipRect:
    case Ellipse:
    case Rectangle:
    case SetPixel:
    case CreateBrushIndirect:
    case ExtTextOut:
        return 4;
    case CreatePenIndirect:
        return 5;
    case RoundRect:
    case PatBlt:
        return 6;
    case Arc:
    case Pie:
    case Chord:
    case DibBitBlt:
        return 8;
    case CreateFontIndirect:
        return 9;
    case DibStretchBlt:
        return 10;
    case StretchDib:
        return 11;
    default:
        return 0;
    }
}

// Every function not listed here, including ones that create objects or change clipping, is handed
// to the mapping during the pre-scan.
bool IsDrawingFunction(quint16 function)
{
    switch (function) {
    case LineTo:
    case Polyline:
    case Polygon:
    case PolyPolygon:
    case Rectangle:
    case RoundRect:
    case Ellipse:
    case Arc:
    case Pie:
    case Chord:
    case TextOut:
    case ExtTextOut:
    case SetPixel:
    case PatBlt:
    case BitBlt:
    case StretchBlt:
    case DibBitBlt:
    case DibStretchBlt:
    case StretchDib:
    case SetDibToDev:
    case FillRegion:
    case PaintRegion:
    case FrameRegion:
    case InvertRegion:
    case FloodFill:
    case ExtFloodFill:
        return true;
    default:
        return false;
    }
}

} // namespace platform::wmf
