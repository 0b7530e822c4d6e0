#pragma once

#include "platform/core/Result.h"

#include <QString>

// The rules of the card description: the card name and the old password.
namespace persistence {

// 1 to 32 characters of "A".."Z", "a".."z", "0".."9", "_", "-", "." and space,
// beginning with a letter, and not a name the file system cannot take as a
// directory (".", "..", trailing dots or spaces). Fails with the designer's
// message.
platform::Status CheckCardName(const QString& name);

inline QString CardDescriptionErrorTitle() { return QStringLiteral("Card Description Error"); }

} // namespace persistence

namespace editor {
class DesignModel;
}

namespace persistence {

// The format rules of the save: the default card must be of an Access kind
// ("Default database must be saved in Access format"); a design with a
// multi-line user field must be Access97.
platform::Status CheckSaveFormat(const editor::DesignModel& model, const QString& kind);

inline QString DefaultCardName() { return QStringLiteral("Velkarion v2.0 Default"); }

} // namespace persistence
