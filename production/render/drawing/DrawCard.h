#pragma once

#include "platform/core/Result.h"
#include "render/drawing/CardFrame.h"
#include "render/drawing/DrawSettings.h"
#include "render/drawing/GraphicCache.h"
#include "render/input/RenderInput.h"
#include "render/input/Sides.h"

class QPainter;

namespace render {

// What DrawCard draws and how.
struct DrawContext {
    const RenderInput& input;
    const DrawSettings& settings;
    CardPlacement placement;
    // The input's graphics, prepared by the caller. nullptr: DrawCard reads
    // and decodes them itself for this call.
    const GraphicCache* graphics = nullptr;
};

struct DrawOptions {
    Sides sides = Sides::ByPrintSide;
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
