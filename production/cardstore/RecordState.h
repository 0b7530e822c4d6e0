#pragma once

#include "cardstore/CardRegistry.h"
#include "cardstore/DatabaseContents.h"

#include <optional>

namespace cardstore {

// The records of the started card and the record in hand.
struct RecordState {
    std::optional<DatabaseContents> records;   // the CONTENTS records of the started card
    bool started = false;
    SerialCounter serial;                      // Start and Inc of the registry

    long long currentSerial = 0;
    long long loadedRecord = -1;   // -1: the card in hand has no record yet
    bool overwritePromptOff = false;
    int printStatus = 0;           // QVX_FLAGS of the record in hand
    bool cardSaved = false;
};

} // namespace cardstore
