#pragma once

#include "platform/core/RegionalSettings.h"
#include "platform/core/Reporter.h"
#include "render/barcodes/BarcodeSettings.h"
#include "render/input/RenderInput.h"

namespace render {

// What composing each barcode's data as it is drawn takes, read once by the
// caller.
struct BarcodeCheck {
    BarcodeSettings settings;
    platform::RegionalSettings regional;
};

// Checks every visible barcode of the loaded card against its symbology,
// judging the feeding field's value as typed (a barcode without a field is
// judged as a serial number); a barcode that passes is then composed as
// DrawCard composes it (BarcodeData) and encoded, so data its symbology
// cannot draw is reported with DrawBarcode's message rather than left off
// the card. Each invalid barcode shows one message (information icon,
// program caption) and the walk goes on. Returns 1 when all are valid, 0
// when any message was shown.
int ValidateBarcodes(const RenderInput& input, const BarcodeCheck& check, platform::Reporter& reporter);

} // namespace render
