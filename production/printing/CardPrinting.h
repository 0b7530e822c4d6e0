#pragma once

#include "cardstore/CardLoader.h"
#include "cardstore/CardState.h"
#include "platform/core/Result.h"
#include "printing/PrintProgress.h"
#include "printing/PrintSettings.h"
#include "printing/PrintState.h"
#include "render/drawing/DrawSettings.h"
#include "render/drawing/GraphicCache.h"
#include "render/input/Sides.h"

#include <memory>

// Printing cards into the page layout: a sheet of several cards is filled one
// position after another across calls, so the print document and its page
// stay open between calls until the sheet is full or the document is ended.
namespace printing {

// Photos go to the printer with at most the resolution of a card printer,
// pixels per inch.
constexpr int PhotoPrintDpi = 300;

// The operator's choice of printer (the program shows the print setup
// dialog; the command line names a queue or a PDF file).
class PrinterSelector {
public:
    virtual ~PrinterSelector() = default;
    // A device for the chosen printer; nullptr when the choice was cancelled.
    virtual std::unique_ptr<PrintDevice> choosePrinter() = 0;
};

// Where the card is printed from, as the screens know it.
struct ScreenFlags {
    bool batchPrinting = false;    // a batch run is printing
    bool databaseScreen = false;   // the database screen is shown
};

// What printing one card works with besides the print state.
struct CardJob {
    cardstore::CardState& card;      // the loaded card with the record in hand
    const cardstore::CardEnv& env;   // registry and regional settings
    PrinterSelector* selector = nullptr;   // asked when no printer is chosen yet
    PrintProgress* progress = nullptr;     // none: nothing shown
    render::Sides sides = render::Sides::ByPrintSide;
    PrintFlags flags;
    // The drawing settings of a whole run, read once; nullptr: read for
    // this card from the program ini and flags.
    const render::DrawSettings* drawSettings = nullptr;
    // Graphics kept across the cards of a run; nullptr: read for this card.
    render::GraphicCache* graphics = nullptr;
    ScreenFlags screens = {};
};

// "Card #: %ld" with the serial.
QString DocumentName(long long serial);

// Asks selector for a printer. Chosen: an open document on the old printer is
// ended, the new device replaces it, true — or, when that document could not
// be written or handed over, the new device replaces it all the same and the
// result carries why the old sheet was lost. Cancelled: false, nothing changes.
platform::Result<bool> SelectPrinter(PrintState& state, PrinterSelector& selector);
// True when a printer is chosen, or selector chose one now.
bool EnsurePrinter(PrintState& state, PrinterSelector* selector);

// Opens the page the next card goes on: a new document named after the
// card's serial when one is needed (on the page PageFor makes), a new page of
// the open document in dual-station batches; the card position becomes the
// start position (1 to the cards per page). Fails without a printer or when
// the document cannot be started; a document is still needed then.
platform::Status BeginCardPage(PrintState& state, const CardJob& job);
// The card position moves on; the page and document end when the sheet is
// full or a card fills a page by itself (print modes 1 and 3). Dual-station
// batches of one card per page end the page only and start the next page at
// position 1. Fails when an ended document could not be handed over.
platform::Status EndCardPage(PrintState& state, const ScreenFlags& screens);
// Ends the page and the document when a page is open: card position -1, a
// document needed, no page open.
platform::Status EndPrintDocument(PrintState& state);
// EndPrintDocument; start position 1. The end of a batch.
platform::Status FlushPrintDocument(PrintState& state);

// Prints the card in hand at the next position: ensures a printer (none
// chosen: nothing printed, success), opens the page, shows the progress text
// (unless batch printing), draws the card, ends the card's page, and the start
// position follows the card position. The failure's reason is in the result.
platform::Status PrintOnPrinter(PrintState& state, const CardJob& job);

} // namespace printing
