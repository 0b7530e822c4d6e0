#pragma once

#include <QString>

namespace render {

// Keys of section [BarCode] of the program ini that shape barcode data and
// drawing.
struct BarcodeSettings {
    int prefix = -1;      // BarcodePrefix: not -1 puts this number in front of a serial
    int numDigits = -1;   // BarcodeNumDigits: above 0 zero-pads all-digit values to this length
    int reduction = 0;    // Reduction: bar width reduction, percent
};

// Reads BarcodePrefix, BarcodeNumDigits and Reduction afresh. BarcodeBearers
// is not among them: the printing options take it when their page opens and
// hand it to the drawing themselves (see ReadBarcodeBearers).
BarcodeSettings ReadBarcodeSettings(const QString& programIniPath);

// BarcodeBearers of section [BarCode]: non-zero asks for bearer bars.
bool ReadBarcodeBearers(const QString& programIniPath);

} // namespace render
