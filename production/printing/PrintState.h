#pragma once

#include "printing/PrintDevice.h"
#include "render/drawing/CardFrame.h"

#include <memory>

namespace printing {

// The print state of the program: the chosen printer, the page layout in
// force and where the next card goes. Lengths in thousandths of an inch.
struct PrintState {
    PrintState() { placement.cardPosition = -1; }

    // The chosen printer; none until one is chosen. Ending the state ends an
    // open document (the device does).
    std::unique_ptr<PrintDevice> printer;

    // The layout in force, the card position (1-based, row by row; -1 after
    // a document ended), the printing offset of the open document, the
    // printer offsets (PrinterSettings) and the print mode held in memory.
    render::CardPlacement placement;

    int startPosition = 1;        // where the next card is printed
    bool pageOpen = false;
    bool documentNeeded = true;   // the next card starts a new document
    int rememberedPhotoSlot = 1;

    // DualStation of section Print as the card being printed read it.
    bool dualStation = false;

    int cardPosition() const { return placement.cardPosition; }
    int cardsPerPage() const { return placement.layout.cardsPerPage; }
};

} // namespace printing
