#include "cardstore/CardRenderInput.h"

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
        if (slot && !slot->image.isNull())
            input.photos[i] = render::RenderPhoto{slot->image.image(), slot->crop};
    }
    input.serial = s.currentSerial;
    input.dateStyle = s.dateStyle;
    input.photoDirectory = s.photoDirectory;
    return input;
}

} // namespace cardstore
