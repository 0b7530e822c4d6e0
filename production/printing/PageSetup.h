#pragma once

#include "render/drawing/CardFrame.h"

#include <QPageSize>
#include <QSize>

// The paper a print document is started on. Lengths in thousandths of an inch.
namespace printing {

struct PageRequest {
    render::CardPlacement placement;   // layout, printer offsets, print mode
    QSize designSize;                  // the card design's size, for a layout without a card size
    bool backBeside = false;           // back-side objects are drawn (and shifted beside the front)
    QPageSize sheet;                   // the printer's paper for a sheet of cards
};

// The size the cards of a page cover from the page's top-left corner: every
// position's card (width and height from the layout, or the design's size
// when the layout has none), with the back beside it where it is shifted,
// printer offsets included and no unprintable margin.
QSize LayoutExtent(const PageRequest& request);

// One card per page: a page exactly as large as LayoutExtent. Several:
// the sheet, or, when the layout does not fit on it, a page as large as
// both together. Always portrait as sized.
QPageSize PageFor(const PageRequest& request);

} // namespace printing
