#include "cardstore/CardRenderInput.h"

#include "carddb/Schema.h"
#include "render/input/CropFitting.h"

#include <algorithm>

static_assert(cardstore::MaxSlots == render::MaxFieldSlots);

namespace cardstore {

render::RenderInput CardRenderInput(const CardState& s)
{
    render::RenderInput input;
    input.objects = s.objects;
    const auto count = static_cast<size_t>(std::clamp(s.userFieldCount, 1, MaxSlots));
    input.captions.assign(s.fields.captions.begin(), s.fields.captions.begin() + count);
    input.values.assign(s.fields.values.begin(), s.fields.values.end());
    input.slotForFieldIndex = s.fields.slotForFieldIndex;
    for (size_t i = 0; i < input.photos.size(); ++i) {
        const PhotoSlot* slot = s.photos[i].get();
        // A slot that holds no picture of this card (a new card's blank
        // picture included) leaves its frame empty.
        const bool empty = i == 0 ? s.photoAEmpty : s.photoBEmpty;
        if (!slot || slot->picture().isNull() || empty)
            continue;
        const QImage& image = slot->picture();
        // Without a crop the picture is fitted as capture fits it: cut to
        // the frame's shape, never stretched.
        const QRect crop = slot->crop.isNull() ? render::FitCrop(image.size(), s.photoSlots[i].frame) : slot->crop;
        input.photos[i] = render::RenderPhoto{image, crop};
    }
    if (s.cardSize && s.cardSize->width > 0 && s.cardSize->height > 0)
        input.cardSize = QSize(carddb::MmToThou(s.cardSize->width), carddb::MmToThou(s.cardSize->height));
    input.serial = s.currentSerial;
    input.dateStyle = s.dateStyle;
    input.photoDirectory = s.photoDirectory;
    return input;
}

} // namespace cardstore
