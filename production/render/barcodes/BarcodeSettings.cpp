/*
 * Builds BarcodeSettings by copying the prefix, digit count and reduction keys straight across.
 */
#include "render/barcodes/BarcodeSettings.h"

namespace render {

BarcodeSettings ReadBarcodeSettings(const settings::BarcodeKeys& keys)
{
    return BarcodeSettings{keys.prefix, keys.numDigits, keys.reduction};
}

} // namespace render
