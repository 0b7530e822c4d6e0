#pragma once

#include "cardstore/PhotoSlot.h"

#include <array>
#include <memory>

namespace cardstore {

// The pictures and signature of the record in hand.
struct PhotoSlots {
    // The pictures of photo slots 1 and 2, made when the card starts.
    std::array<std::unique_ptr<PhotoSlot>, 2> photos;
    int currentPhotoSlot = 1;   // 1 or 2
    bool wholePhoto = true;     // store photos whole, not only the crop
    bool photoAEmpty = true;
    bool photoBEmpty = true;
    std::unique_ptr<SignatureBuffer> signatureBuffer;   // while the design has a signature

    PhotoSlot* photo(int slot) { return slot >= 1 && slot <= 2 ? photos[slot - 1].get() : nullptr; }
    const PhotoSlot* photo(int slot) const { return slot >= 1 && slot <= 2 ? photos[slot - 1].get() : nullptr; }
    PhotoSlot* currentPhoto() { return photo(currentPhotoSlot); }
};

} // namespace cardstore
