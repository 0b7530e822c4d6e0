#pragma once

#include "cardstore/CardRegistry.h"
#include "cardstore/DatabaseContents.h"
#include "platform/core/DirectoryListings.h"

#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace cardstore {

// What a run of many saves by this process (an import) reads once instead of
// per record; see RecordRun.
struct RecordRunCache {
    std::optional<std::vector<SerialRange>> ranges;   // the card's serial ranges 1 to 6 that have a stop
    QSet<QString> cleanDirectories;   // record directories that hold no file a cut-short save left
    // The record directories' names, for the files a record may lack (its
    // signature, a journal) looked up without regard to case; forgotten
    // whenever the run writes or removes record files.
    platform::DirectoryListings listings;
};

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
    std::shared_ptr<RecordRunCache> runCache;   // set while a RecordRun lasts
};

} // namespace cardstore
