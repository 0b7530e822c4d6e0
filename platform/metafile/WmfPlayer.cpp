/*
 * Draws a metafile into a target rectangle in two passes over the record body. A first pass feeds
 * every record before the first drawing record to WmfMapping, to learn the window and viewport the
 * file sets up. From that it derives the picture's frame in viewport units and a transform that
 * stretches the frame onto target. The mapping and transform then go to WmfPlayback, which walks
 * the body again and draws. The header must read and the painter must be active before any of
 * this; an empty target then returns success without drawing.
 */
#include "platform/metafile/WmfPlayer.h"

#include "platform/metafile/WmfHeader.h"
#include "platform/metafile/WmfMapping.h"
#include "platform/metafile/WmfPlayback.h"
#include "platform/metafile/WmfRecordReader.h"

#include <QPainter>

#include <cmath>

namespace platform {

namespace {

// Rejects NaN or infinite values and zero or negative sizes, because the frame's width and height
// become divisors in the scale built below.
bool Usable(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width())
        && std::isfinite(r.height()) && r.width() > 0 && r.height() > 0;
}

} // namespace

Status PlayWmf(QPainter& painter, const QRectF& target, const QByteArray& file)
{
    const Result<WmfHeader> read = ReadWmfHeader(file);
    if (!read.ok())
        return Fail(read.error());
    const WmfHeader& header = read.value();
    if (!painter.isActive())
        return Fail(QStringLiteral("The metafile has nowhere to be drawn."));

    // The picture's frame, in viewport units, is what gets mapped onto the
    // target: the placeable box when there is one, else the window the file
    // sets up before it draws. Without a viewport of its own the file's
    // viewport is its window, upright.
    WmfMapping mapping;
    const QRectF box = QRectF(QPointF(header.left, header.top), QPointF(header.right, header.bottom))
                           .normalized();
    // A placeable box with zero width or height is ignored, so the window the file sets up takes
    // its place.
    const bool hasBox = header.placeable && box.width() > 0 && box.height() > 0;
    if (hasBox)
        mapping.setWindow(box.topLeft(), box.size());
    {
        // The pre-scan stops at the first drawing record, at the end, or at a damaged record
        // without reporting it; playback meets the same damage later and reports it there.
        WmfRecordReader reader(file, header.bodyBegin, header.bodyEnd);
        WmfRecord record;
        while (reader.next(record) == WmfRecordReader::Step::Record
               && !wmf::IsDrawingFunction(record.function))
            mapping.apply(record);
    }
    const bool hasWindow = hasBox || mapping.windowExtentSet();
    // A window extent of 2000 by -1000 with no viewport gets a viewport extent of 2000 by 1000, so
    // toViewport flips the y axis and the picture comes out upright.
    if (!mapping.viewportSet() && hasWindow) {
        const QRectF window = mapping.window();
        mapping.setViewport(window.topLeft(),
                            QSizeF(std::abs(window.width()), std::abs(window.height())));
    }
    // Without a window the frame is the target's own size, giving one logical unit per target
    // unit.
    QRectF frame(0, 0, target.width(), target.height());
    if (hasWindow)
        frame = mapping.toViewport().mapRect(hasBox ? box : mapping.window().normalized());
    // Tested after the header and painter checks, so those failures are still reported for an
    // empty target.
    if (target.isEmpty())
        return {};
    if (!Usable(frame))
        return Fail(QStringLiteral("The metafile has no usable size."));

    WmfPlayback::Setup setup;
    // Worked example: frame (100,50) size 200x100 onto target (10,20) size 400x300. The corner
    // (100,50) moves to (0,0), is scaled by 2 and 3, and lands on (10,20). The corner (300,150)
    // becomes (200,100), then (400,300), then (410,320).
    setup.viewportToPainter = QTransform::fromTranslate(-frame.left(), -frame.top())
        * QTransform::fromScale(target.width() / frame.width(), target.height() / frame.height())
        * QTransform::fromTranslate(target.left(), target.top());
    setup.mapping = mapping;
    setup.objectCount = header.objectCount;
    WmfPlayback playback(painter, setup);
    // Playback reads the same body bytes again; its status is the call's result.
    return playback.play(file, header.bodyBegin, header.bodyEnd);
}

} // namespace platform
