#pragma once

#include "cardstore/CardRegistry.h"

#include <QString>

// The per-card settings of the universal interface as they act.
namespace exchange {

struct InterfaceConfig {
    bool active = false;
    QString directory;    // holds import.pid and the incoming photo files
    QString keyId;        // caption of the key slot, compared without regard to case
    int secs = -1;        // seconds between polls; -1 no periodic polling
    bool photoImport = false;
};

// Active is 1 or not; an inactive card polls never (-1) and takes no photos.
InterfaceConfig EffectiveInterface(const cardstore::InterfaceSettings& settings);

// directory + "import.pid".
QString ImportFilePath(const InterfaceConfig& config);

// The print status values an import writes, and the texts shown for them.
enum class PrintStatus { NotNeeded = 0, Ready = 1, PhotoRequired = 2, NewPhoto = 4 };
// "Reprint not needed", "Ready", "Photo required", "ready with new photo";
// empty for any other value.
QString StatusText(int status);

} // namespace exchange
