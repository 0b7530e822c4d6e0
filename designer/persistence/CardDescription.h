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
