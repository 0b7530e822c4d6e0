#pragma once

#include "cardstore/CardState.h"
#include "render/input/RenderInput.h"

namespace cardstore {

// What DrawCard draws for the loaded card with the record in hand: the
// design's objects, the entry values and captions, the photos with their
// crops, the current serial.
render::RenderInput CardRenderInput(const CardState& state);

} // namespace cardstore
