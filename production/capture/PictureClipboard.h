#pragma once

#include "cardstore/PhotoSlot.h"
#include "platform/core/Result.h"

class QClipboard;

namespace capture {

// Puts the slot's capture image on the clipboard as a picture (needs a
// running QGuiApplication). Fails, leaving the clipboard alone, when the
// slot has no picture.
platform::Status CopyPictureToClipboard(const cardstore::PhotoSlot& slot, QClipboard& clipboard);

} // namespace capture
