/*
 * Sizes the page a print document starts on. LayoutExtent walks every card position to find the
 * farthest right and bottom edges, held between a tenth of an inch and 200 inches. PageFor turns
 * that extent into an exact page or the printer's sheet.
 */
#include "printing/PageSetup.h"

#include <algorithm>

namespace printing {

namespace {

// The smallest page a card is put on: a tenth of an inch each way.
constexpr int MinPageThou = 100;
// The largest: 200 inches, what PDF readers take.
constexpr int MaxPageThou = 200'000;

QSize CardSize(const PageRequest& r)
{
    // Each axis falls back to the design separately, so a layout can fix the width alone.
    const render::PageLayout& l = r.placement.layout;
    return QSize(l.cardWidth > 0 ? l.cardWidth : r.designSize.width(),
                 l.cardHeight > 0 ? l.cardHeight : r.designSize.height());
}

} // namespace

QSize LayoutExtent(const PageRequest& r)
{
    render::CardPlacement placement = r.placement;
    // The printing offsets are zeroed so that the unprintable margin is not counted into the
    // extent.
    placement.printingOffsetX = 0;
    placement.printingOffsetY = 0;
    const QSize card = CardSize(r);
    // Counts below 1 become 1, and the walk stops at 10000 positions.
    const int positions = std::clamp(placement.layout.cardsPerPage, 1, 10000);
    long long right = 0;
    long long bottom = 0;
    for (int p = 1; p <= positions; ++p) {
        const QPoint origin = render::CardOrigin(placement, p);
        const int shift = r.backBeside ? render::BackSideShift(placement, p, r.designSize.width()) : 0;
        // A negative back shift adds nothing to the right edge.
        right = std::max(right, static_cast<long long>(origin.x()) + std::max(0, shift) + card.width());
        bottom = std::max(bottom, static_cast<long long>(origin.y()) + card.height());
    }
    const auto hold = [](long long v) { return static_cast<int>(std::clamp<long long>(v, MinPageThou, MaxPageThou)); };
    return QSize(hold(right), hold(bottom));
}

QPageSize PageFor(const PageRequest& r)
{
    const QSize extent = LayoutExtent(r);
    QSizeF inches(extent.width() / 1000.0, extent.height() / 1000.0);
    // One card per page, or an invalid sheet, gives the exact extent.
    if (r.placement.layout.cardsPerPage > 1 && r.sheet.isValid()) {
        const QSizeF sheet = r.sheet.size(QPageSize::Inch);
        if (inches.width() <= sheet.width() && inches.height() <= sheet.height())
            return r.sheet;
        // The page grows to cover both the sheet and the extent.
        inches = inches.expandedTo(sheet);
    }
    return QPageSize(inches, QPageSize::Inch, QString(), QPageSize::ExactMatch);
}

} // namespace printing
