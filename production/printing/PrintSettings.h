#pragma once

#include "cardstore/CardLoader.h"
#include "cardstore/LoadedDesign.h"
#include "printing/PrintState.h"
#include "render/drawing/DrawSettings.h"

#include <QPoint>

// The keys of section Print of the program ini that printing reads.
namespace printing {

// PrintMode: 0 fill the sheet, 1 one card per page, 3 double-sided; 0 when
// missing.
int ReadPrintMode(const cardstore::CardRegistry& registry);
// PrintSide: bit value 1 front, 2 back; 3 when missing.
int ReadPrintSide(const cardstore::CardRegistry& registry);
// The first two numbers of PrinterSettings ("%d,%d,%d,%d", millimetres) in
// thousandths of an inch; (0, 0) when the text does not begin with them.
QPoint ReadPrinterOffsets(const cardstore::CardRegistry& registry);
// The switches of the program ini a print run takes, read once by its caller:
// TempCard and TempText, each 1 to be set, BarcodeBearers and DualStation.
struct PrintFlags {
    bool tempCard = false;
    bool tempText = false;
    bool barcodeBearers = false;
    bool dualStation = false;
};
PrintFlags ReadPrintFlags(const cardstore::CardRegistry& registry);

// How the loaded card is drawn: the program ini's drawing settings, flags,
// the card's temporary-card text and the regional settings.
render::DrawSettings ReadCardDrawSettings(const cardstore::CardEnv& env, const cardstore::LoadedDesign& card,
                                          const PrintFlags& flags);

// The print state at start-up: no printer, the layout in force (CurrentLayout,
// in thousandths), the printer offsets, the print mode, card position -1,
// start position 1.
PrintState StartPrintState(const cardstore::CardRegistry& registry);

} // namespace printing
