#pragma once

#include "cardstore/CardRegistry.h"
#include "cardstore/CardState.h"
#include "platform/core/RegionalSettings.h"
#include "platform/core/Reporter.h"
#include "platform/core/Result.h"

#include <functional>

namespace cardstore {

// What card loading needs from its surroundings.
struct CardEnv {
    CardRegistry registry;
    platform::Reporter& reporter;
    platform::RegionalSettings regional;
    // Reads the chip object's settings text (chip.settingsText) into the chip
    // links, directory and lists. Empty: nothing is taken from the text.
    std::function<void(ChipState&)> readChipSettings;
};

QString DefaultCardName();   // "Velkarion Lite Default"

// Opens the card named in state.cardName: finds it in the registry, opens its
// database, reads the header, deletes the card's saved grid layout, reads the
// photo directory and the serial counter. The error text of a failure is the
// system's own; the caller shows it.
platform::Status OpenCard(CardState& state, const CardEnv& env);

// Loads the objects, numbers the entry slots, maps barcode fields, opens the
// CONTENTS records and finds the first free serial. Shows its failures through
// the reporter; a failure leaves the card closed.
platform::Status StartCardSession(CardState& state, const CardEnv& env);

// Builds the object list from OBJECTS in stored order. A failure (shown when
// the table could not be read) leaves the card closed.
platform::Status LoadCardObjects(CardState& state, const CardEnv& env);

// Writes Start and Inc of an open card back to the registry and releases
// everything. Always succeeds.
void CloseCard(CardState& state, const CardEnv& env);

// OpenCard followed by StartCardSession. Shows nothing for an OpenCard
// failure (its text is returned, not shown); StartCardSession shows its own
// failures (shown()).
platform::Status LoadCard(CardState& state, const CardEnv& env, const QString& cardName);

// Card selection: closes the loaded card and loads newName. On failure shows
// the error (stop icon), restores the previous card name and loads that card
// again; the result is the failure of the switch, always shown. An empty name or
// the loaded card's own name changes nothing.
platform::Status SwitchCard(CardState& state, const CardEnv& env, const QString& newName);

} // namespace cardstore
