#pragma once

#include "cardstore/CardRegistry.h"
#include "cardstore/CardState.h"
#include "platform/core/RegionalSettings.h"
#include "platform/core/Result.h"
#include "render/drawing/CardFrame.h"

class QPainter;

namespace render {

// What DrawCard draws: the loaded (started) card with the record in hand.
struct DrawContext {
    const cardstore::CardState& state;
    // Program ini (PrintSide, BackwardsCompPrinting, Bold, FontPlus,
    // IgnoreDatePrintFormat, the [BarCode] settings) and the card's
    // temporary-card text settings, all read at every call.
    const cardstore::CardRegistry& registry;
    CardPlacement placement;
    platform::RegionalSettings regional;   // for the printed date form
    // Held by the caller: TempCard and TempText of section Print as the
    // program last took them (both set: the temporary-card text is drawn
    // on the front; TempCard alone draws barcodes white), and
    // BarcodeBearers of section BarCode.
    bool tempCard = false;
    bool tempText = false;
    bool barcodeBearers = false;
};

enum class CardSides {
    ByPrintSide = -1,   // the sides chosen by PrintSide
    Front = 1,
    Back = 2,
};

struct DrawOptions {
    CardSides sides = CardSides::ByPrintSide;
    bool preview = false;   // draw at the alternate card position
};

// Draws the card onto the painter's device: every visible object of the
// chosen sides at its place in the page layout, in object order. Logical
// units are thousandths of an inch, scaled by the device's logical
// resolution and drawn on top of the painter's transform (y down), so an
// image, a PDF writer and a printer get the same drawing. Objects that
// cannot be drawn (missing pictures, unreadable files, refused barcode
// data) are left out silently; the result fails only when the painter is
// not active.
platform::Status DrawCard(QPainter& painter, const DrawContext& context, const DrawOptions& options = {});

} // namespace render
