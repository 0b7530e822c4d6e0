#pragma once

#include <QPoint>

// Where a card lies on the printed page. Lengths in thousandths of an inch.
namespace render {

// The page layout in force: the cards of a sheet, row by row.
struct PageLayout {
    int left = 0;            // first column from the page's left edge
    int top = 0;             // first row from the page's top edge
    int horizontalGap = 0;   // between two cards side by side
    int verticalGap = 0;     // between two rows
    int cardWidth = 0;       // one card position
    int cardHeight = 0;
    int rows = 1;            // 0 is taken as 1
    int columns = 1;         // 0 is taken as 1
    int cardsPerPage = 1;    // rows × columns
};

// Print modes, by the codes PrintMode of section Print stores.
enum class PrintMode {
    FillSheet = 0,
    OneCardPerPage = 1,
    DoubleSided = 3,   // back-side objects are not shifted
};

// The mode a stored code names; any other code fills the sheet, as it
// always printed.
PrintMode PrintModeOfCode(int code);
constexpr int CodeOf(PrintMode mode) { return static_cast<int>(mode); }

// Everything that decides where DrawCard puts a card.
struct CardPlacement {
    PageLayout layout;
    int cardPosition = 1;        // 1-based position on the sheet, row by row
    int alternatePosition = 1;   // used instead by the print preview
    int printingOffsetX = 0;     // the device's unprintable margin, positive
    int printingOffsetY = 0;
    int printerOffsetX = 0;      // PrinterSettings offsets
    int printerOffsetY = 0;
    PrintMode printMode = PrintMode::FillSheet;
};

// The top-left corner of the card at position on the page, y measured
// downward; a coordinate below 0 becomes 0.
QPoint CardOrigin(const CardPlacement& placement, int position);

// What back-side objects of the card at position add to the origin's x: the
// horizontal pitch (card width + horizontal gap) when the layout has one
// column or the position is in the first column, unless the print mode is
// DoubleSided; else 0. A layout without a card width (the default layout)
// takes designWidth, the design's card width, so the back never lands on
// the front.
int BackSideShift(const CardPlacement& placement, int position, int designWidth = 0);

// The sheet positions the card at position fills: 2 when its back is drawn
// beside it into the next column (a first-column card of a layout with
// several columns, print mode not DoubleSided), so that the next card goes
// after that back instead of over it; else 1.
int PositionsTaken(const CardPlacement& placement, int position, bool backDrawn);

} // namespace render
