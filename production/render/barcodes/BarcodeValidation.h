#pragma once

#include "render/input/RenderInput.h"
#include "platform/core/Reporter.h"

namespace render {

// Checks every visible barcode of the loaded card against its symbology,
// judging the feeding field's value as typed (a barcode without a field is
// judged as a serial number). Each invalid barcode shows its message
// (information icon, program caption) and the walk goes on. Returns 1 when
// all are valid, 0 when any message was shown.
int ValidateBarcodes(const RenderInput& input, platform::Reporter& reporter);

} // namespace render
