#pragma once

#include "platform/core/RegionalSettings.h"
#include "render/barcodes/BarcodeSettings.h"
#include "settings/ProgramSettings.h"

#include <QString>

#include <cstdint>

namespace render {

// The temporary-card text of the card being drawn (TempCardText,
// TempCardFontSize in points, TempCardTextColor as a Windows RGB value).
struct TemporaryCardText {
    QString text;
    int fontSize = 0;
    uint32_t colour = 0;
};

// How DrawCard draws, read once by the caller (program ini and the card's
// temporary-card settings), not at every call.
struct DrawSettings {
    int printSide = 3;              // PrintSide: bit 1 front, bit 2 back
    bool compatible = false;        // BackwardsCompPrinting
    int boldWeight = 800;
    int fontPlus = 0;               // FontPlus, hundredths of a point
    bool ignoreDatePrintFormat = true;
    BarcodeSettings barcodes;
    platform::RegionalSettings regional;   // for the printed date form
    // TempCard and TempText of section Print as the program last took them
    // (both set: the temporary-card text is drawn on the front; TempCard
    // alone draws barcodes white), and BarcodeBearers of section BarCode.
    bool tempCard = false;
    bool tempText = false;
    bool barcodeBearers = false;
    TemporaryCardText temporaryText;
    // Photos are drawn with at most this many pixels per inch of their frame
    // (a larger picture is scaled down first, so a PDF holds it at the
    // printer's resolution); 0: at the picture's own.
    int photoDpi = 0;
};

// PrintSide, BackwardsCompPrinting, Bold, FontPlus, IgnoreDatePrintFormat
// and the [BarCode] settings of the program ini; the rest at its defaults.
DrawSettings ReadDrawSettings(const settings::ProgramSettings& programSettings);

} // namespace render
