/*
 * Works out where a card and its back side land on a sheet. CardOrigin turns a 1-based sheet
 * position into a page offset. BackSideShift gives how far back-side objects move right.
 * PositionsTaken tells the caller how many positions to advance when the back fills the
 * neighbouring column.
 */
#include "render/drawing/CardFrame.h"

#include <algorithm>

namespace render {

namespace {

// Zero or negative column counts act as one. The single-column branch then handles them, so the
// modulo and division never see zero.
int Columns(const PageLayout& layout) { return std::max(layout.columns, 1); }

} // namespace

QPoint CardOrigin(const CardPlacement& placement, int position)
{
    const PageLayout& l = placement.layout;
    long long x0 = 0;
    long long y0 = 0;
    if (Columns(l) <= 1) {
        x0 = static_cast<long long>(placement.printerOffsetX) - placement.printingOffsetX + l.left;
        // One column stacks cards downward only, and positions below 1 are treated as 1.
        y0 = (static_cast<long long>(l.cardHeight) + l.verticalGap) * std::max(position - 1, 0)
             - placement.printingOffsetY + placement.printerOffsetY + l.top;
    } else {
        // Integer division and remainder truncate toward zero, as the page
        // arithmetic always has; a position below 1 lands at the clamped edge.
        const int col = (position - 1) % l.columns;
        // Example: with 3 columns, position 5 gives col 1 and row 1, the middle card of the second
        // row.
        const int row = (position - 1) / l.columns;
        x0 = (static_cast<long long>(l.horizontalGap) + l.cardWidth) * col - placement.printingOffsetX
             + placement.printerOffsetX + l.left;
        y0 = (static_cast<long long>(l.verticalGap) + l.cardHeight) * row - placement.printingOffsetY
             + placement.printerOffsetY + l.top;
    }
    // Sums are kept in 64 bits so large offsets cannot overflow. The result is clamped to 0
    // through 1e9, so a negative origin becomes 0.
    const auto clamp = [](long long v) { return static_cast<int>(std::clamp<long long>(v, 0, 1'000'000'000)); };
    return QPoint(clamp(x0), clamp(y0));
}

PrintMode PrintModeOfCode(int code)
{
    switch (code) {
    case CodeOf(PrintMode::OneCardPerPage):
        return PrintMode::OneCardPerPage;
    case CodeOf(PrintMode::DoubleSided):
        return PrintMode::DoubleSided;
    default:
        return PrintMode::FillSheet;
    }
}

int BackSideShift(const CardPlacement& placement, int position, int designWidth)
{
    const PageLayout& l = placement.layout;
    if (placement.printMode == PrintMode::DoubleSided)
        return 0;
    // Example: with 3 columns, position 4 gives (4 − 1) % 3 == 0 and takes the pitch; position 5
    // gets 0.
    const bool firstColumn = Columns(l) <= 1 || (position - 1) % l.columns == 0;
    const long long pitch = static_cast<long long>(l.horizontalGap) + (l.cardWidth > 0 ? l.cardWidth : designWidth);
    return firstColumn ? static_cast<int>(std::clamp<long long>(pitch, -1'000'000'000, 1'000'000'000)) : 0;
}

int PositionsTaken(const CardPlacement& placement, int position, bool backDrawn)
{
    const PageLayout& l = placement.layout;
    if (!backDrawn || placement.printMode == PrintMode::DoubleSided || Columns(l) <= 1)
        return 1;
    // Only a first-column card's back goes into the next column, so only that card takes two
    // positions.
    return (position - 1) % l.columns == 0 ? 2 : 1;
}

} // namespace render
