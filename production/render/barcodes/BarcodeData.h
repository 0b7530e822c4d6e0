#pragma once

#include "platform/core/RegionalSettings.h"
#include "render/barcodes/BarcodeRenderer.h"
#include "render/barcodes/BarcodeSettings.h"
#include "render/input/RenderInput.h"

#include <QString>

namespace render {

// The text a barcode object encodes for the record in hand (the input's
// serial and field values):
//  - no field, no barcode data: the serial, "%08lu", or "%d%08lu" behind
//    BarcodePrefix when that is not -1;
//  - a field linked to an expiry date, no barcode data: the field's date
//    moved on by the object's increment when any part of it is above 0
//    (AddToDate with the regional country code), else the value as it is;
//  - barcode data: MultiLinkData of it;
//  - otherwise the field's value, zero-padded to BarcodeNumDigits when that
//    is above 0 and the value is all digits (an empty value included).
QString BarcodeData(const RenderInput& input, const carddb::CardObject& barcode,
                    const BarcodeSettings& settings, const platform::RegionalSettings& regional);

// The symbol a barcode object draws for the record in hand: BarcodeData
// and the object's symbology, check-digit flag and Codabar start and stop
// characters; how it is drawn (colour, reduction, bearers, text) is the
// caller's.
BarcodeSymbol BarcodeSymbolOf(const RenderInput& input, const carddb::CardObject& barcode,
                              const BarcodeSettings& settings, const platform::RegionalSettings& regional);

// Composes a multi-link list "B:" + three entries "<kind><number>" separated
// by commas: u = value of the user data field with that FIELDINDEX, l = text
// of the first label with that FIELDINDEX, s or S = the current serial with
// at least that many digits, any other kind nothing. Entries that cannot be
// read count as empty. A list shorter than 10 characters, or a card without
// objects, gives "".
QString MultiLinkData(const RenderInput& input, const QString& list);

} // namespace render
