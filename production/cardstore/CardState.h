#pragma once

#include "cardstore/EntryData.h"
#include "cardstore/LoadedDesign.h"
#include "cardstore/PhotoSlots.h"
#include "cardstore/RecordState.h"

namespace cardstore {

// The production program's state of the loaded card, made of the parts each
// layer takes on its own: the loaded design, the entry data, the record state
// and the photo slots. Card states: closed → open (OpenCard) → started
// (StartCardSession) → closed (CloseCard, or a failure while starting).
struct CardState : LoadedDesign, EntryData, RecordState, PhotoSlots {
    bool isStarted() const { return open && started && records.has_value(); }
};

} // namespace cardstore
