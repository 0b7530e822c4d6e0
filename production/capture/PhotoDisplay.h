#pragma once

#include "platform/imaging/ImageBuffer.h"

#include <QRect>

namespace capture {

// What the data entry screen shows of one photo slot, beside the slot's
// picture in the card state.
struct PhotoDisplay {
    // The picture as the screen shows it: 24 bits, and 8 bits with a palette
    // (the one shown), both at the display size.
    platform::ImageBuffer display24;
    platform::ImageBuffer display8;
    // (0, 0, width, height) of the card's photo object; only its aspect
    // ratio is used.
    QRect frame;
    // The slot's crop scaled into the display images.
    QRect displayCrop;
};

} // namespace capture
