#pragma once

#include "platform/core/Result.h"
#include "render/barcodes/BarcodePreparation.h"

#include <QByteArray>

namespace render {

// How one prepared barcode is handed to zint.
struct ZintRequest {
    int symbology = 0;       // BARCODE_*
    QByteArray data;         // in the input mode below
    int inputMode = 0;       // UNICODE_MODE, or GS1_MODE (+ GS1PARENS_MODE)
    int option2 = 0;         // the symbology's check-digit option
    bool takesBearers = true;       // horizontal bearer bars make sense for it
    bool fixedProportions = false;  // postal codes: scaled alike in both directions
};

// Maps a BARTYPE and its prepared data to zint. Refuses, with the
// operator's message, a type zint cannot draw, data of the wrong length for
// the fixed-length symbologies (EAN, UPC, ITF) or a wrong check digit given
// with them, and data above the symbology's stated maximum.
platform::Result<ZintRequest> ZintRequestFor(int type, const PreparedBarcode& prepared);

} // namespace render
