#pragma once

#include "capture/PhotoDisplay.h"
#include "capture/PhotoSource.h"

#include <QSize>

#include <array>
#include <memory>

namespace capture {

// The program-wide photo state beside the card's photo slots (the card
// state's photos and currentPhotoSlot).
struct PhotoState {
    // Source A always once made; source B only for a card with two photo
    // objects, and then possibly the same object as A.
    std::shared_ptr<PhotoSource> sourceA;
    std::shared_ptr<PhotoSource> sourceB;
    std::shared_ptr<PhotoSource> current;
    int whichSlot = 1;          // 1 while slot A is current, 0 while slot B is
    bool sourcesOpen = false;   // the operator's camera choice is in force
    int shutterMode = 1;        // ShutterModeA or ShutterModeB of the current slot
    // The data entry screen's photo area (width × height) that new pictures
    // are fitted into for display. Empty: the current source's thumbnail
    // size.
    QSize photoArea;
    bool batchPrinting = false; // loads keep the display images meanwhile
    int pictureQuality = 90;    // JPEG quality of SavePictureFile
    // The display of photo slots 1 and 2, made with the slots.
    std::array<PhotoDisplay, 2> displays;

    PhotoDisplay* display(int slot) { return slot >= 1 && slot <= 2 ? &displays[slot - 1] : nullptr; }
    const PhotoDisplay* display(int slot) const { return slot >= 1 && slot <= 2 ? &displays[slot - 1] : nullptr; }
};

} // namespace capture
