#pragma once

#include "settings/ProgramSettings.h"

namespace render {

// Keys of section [BarCode] of the program ini that shape barcode data and
// drawing.
struct BarcodeSettings {
    int prefix = -1;      // BarcodePrefix: not -1 puts this number in front of a serial
    int numDigits = -1;   // BarcodeNumDigits: above 0 zero-pads all-digit values to this length
    int reduction = 0;    // Reduction: bar width reduction, percent
};

// BarcodePrefix, BarcodeNumDigits and Reduction. BarcodeBearers is not among
// them: the printing options take it and hand it to the drawing themselves.
BarcodeSettings ReadBarcodeSettings(const settings::BarcodeKeys& keys);

} // namespace render
