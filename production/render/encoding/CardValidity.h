#pragma once

#include "cardstore/CardLoader.h"
#include "cardstore/CardState.h"
#include "platform/core/Reporter.h"
#include "render/barcodes/BarcodeValidation.h"
#include "render/encoding/MagstripeSettings.h"

namespace render {

// The checks a record passes before it is saved or printed (barcodes, then
// magnetic stripes), with the settings they take read once, so a run of
// records reads the program ini only when this is made.
class CardValidity {
public:
    // [BarCode] and [Magstripe] of the program ini, the regional settings of env.
    static CardValidity Read(const cardstore::CardEnv& env);

    // Both checks on the record in hand; each failure shows its own message
    // through reporter. True when all passed.
    bool check(const cardstore::CardState& card, platform::Reporter& reporter) const;

private:
    BarcodeCheck m_barcodes;
    MagstripeSettings m_stripes;
};

} // namespace render
