#pragma once

#include "cardstore/CardRegistry.h"
#include "platform/core/Result.h"

namespace cardstore {

// Makes sure the default card exists, so that a fresh program directory still
// starts: when "Velkarion Lite Default" is not registered, writes its design
// (a credit card with a photo, the fields "Name" and "Department", the card
// date, a label, the serial number and a Code 39 barcode of the serial) into
// Cards/Velkarion Lite Default/card.mdb and registers it. An existing card
// database there is registered as it is, never overwritten; a registered
// card is left alone.
platform::Status EnsureDefaultCard(const CardRegistry& registry);

} // namespace cardstore
