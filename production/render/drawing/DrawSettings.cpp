#include "render/drawing/DrawSettings.h"

#include "platform/core/ProfileFile.h"
#include "render/drawing/CardFonts.h"

namespace render {

DrawSettings ReadDrawSettings(const QString& programIniPath)
{
    const platform::ProfileFile ini(programIniPath);
    const QString print = QStringLiteral("Print");
    DrawSettings s;
    s.printSide = ini.readInt(print, QStringLiteral("PrintSide"), 3);
    s.compatible = ini.readInt(print, QStringLiteral("BackwardsCompPrinting"), 0) != 0;
    s.boldWeight = BoldWeight(ini.readInt(QStringLiteral("General"), QStringLiteral("Bold"), s.compatible ? 0 : 2));
    s.fontPlus = ini.readInt(QStringLiteral("Privilege"), QStringLiteral("FontPlus"), 0);
    s.ignoreDatePrintFormat = ini.readInt(print, QStringLiteral("IgnoreDatePrintFormat"), 1) != 0;
    s.barcodes = ReadBarcodeSettings(programIniPath);
    return s;
}

} // namespace render
