/*
 * Fills DrawSettings from the program ini; temporary-card, regional and photo settings keep their
 * defaults for the caller to set.
 */
#include "render/drawing/DrawSettings.h"

#include "render/drawing/CardFonts.h"

namespace render {

DrawSettings ReadDrawSettings(const settings::ProgramSettings& ini)
{
    DrawSettings s;
    s.printSide = ini.printSide();
    s.compatible = ini.backwardsCompatiblePrinting();
    s.boldWeight = BoldWeight(ini.bold());
    s.fontPlus = ini.fontPlus();
    s.ignoreDatePrintFormat = ini.ignoreDatePrintFormat();
    s.barcodes = ReadBarcodeSettings(ini.barcode());
    return s;
}

} // namespace render
