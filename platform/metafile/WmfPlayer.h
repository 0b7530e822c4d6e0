#pragma once

#include "platform/core/Result.h"

#include <QByteArray>
#include <QRectF>

class QPainter;

namespace platform {

// Plays a Windows metafile (".wmf", placeable or not) into a rectangle of
// the painter's device. target is in the painter's current coordinates with
// y pointing down.
//
// Mapping: the picture's frame is stretched over target. The frame is the
// placeable header's box when the file has one, otherwise the window the
// file sets up before its first drawing record (its viewport, when it sets
// one, places that window); a file that sets no window extent draws one
// logical unit per target unit. Later window and viewport changes map onto
// the same frame, as on the drawing system's devices.
//
// Failures: a file whose headers fail the checks (placeable key 9AC6CDD7,
// metafile type 1 or 2, 9-word header, the stated number of 16-bit words
// present) draws nothing. A damaged record in the body (cut short, sizes or
// counts beyond its length) stops playback there; what came before stays
// drawn. Both return a failure with the reason. Records that cannot be drawn
// here (regions, palettes, compressed or device-dependent bitmaps, flood
// fills, unknown records) are skipped without failing. Text needs a
// QGuiApplication; without one the text is left out and the call fails
// after drawing the rest.
Status PlayWmf(QPainter& painter, const QRectF& target, const QByteArray& file);

} // namespace platform
