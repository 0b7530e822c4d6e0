#include "render/barcodes/BarcodeSettings.h"

#include "platform/core/ProfileFile.h"

namespace render {

namespace {
const QString kSection = QStringLiteral("BarCode");
}

BarcodeSettings ReadBarcodeSettings(const QString& programIniPath)
{
    const platform::ProfileFile ini(programIniPath);
    BarcodeSettings s;
    s.prefix = ini.readInt(kSection, QStringLiteral("BarcodePrefix"), -1);
    s.numDigits = ini.readInt(kSection, QStringLiteral("BarcodeNumDigits"), -1);
    s.reduction = ini.readInt(kSection, QStringLiteral("Reduction"), 0);
    return s;
}

bool ReadBarcodeBearers(const QString& programIniPath)
{
    return platform::ProfileFile(programIniPath).readInt(kSection, QStringLiteral("BarcodeBearers"), 0) != 0;
}

} // namespace render
