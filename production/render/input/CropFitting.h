#pragma once

#include <QRect>
#include <QSize>

// Rectangles here are QRects of whole pixels: x and y the left and top edge,
// width and height the size, so the right edge (exclusive) is x + width.
namespace render {

// The part of a picture that fills a photo object of the frame's shape: the
// whole picture when the two aspect ratios agree to two decimals, else the
// largest centred part of the frame's ratio (full width or full height).
// A zero picture or frame side counts as 1; a negative frame height by its
// absolute value.
QRect FitCrop(QSize picture, QRect frame);

// crop, given in pixels of picture, in pixels of a picture of size display:
// each edge scaled and truncated.
QRect ScaleCrop(const QRect& crop, QSize picture, QSize display);

// The display size of a picture in a photo area: the area's height for an
// upright picture (width < height), else the area's width, the other side in
// proportion and truncated; when that side would overflow the area, the
// area's other side instead. Never below 1 × 1.
QSize FittedSize(QSize picture, QSize area);

} // namespace render
