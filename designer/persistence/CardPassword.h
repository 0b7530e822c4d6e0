#pragma once

#include "platform/core/Result.h"

#include <QString>

#include <functional>
#include <optional>

// The card password in CTRL.CARDPWORD. Cards saved now store a salted
// Argon2id hash ("$argon2id$…", under 200 characters) of the password
// lower-cased and trimmed, or of "unset lock!" for a card without one. Older
// cards store the reversible scramble; it is verified, never shown.
namespace persistence {

// The stored form of a password (lower-cased and trimmed first).
platform::Result<QString> HashCardPassword(const QString& plain);

// Whether the plain password (lower-cased) is the stored one, hash or scramble.
bool PasswordMatches(const QString& stored, const QString& plain, const QString& scrambleKey);

enum class PasswordState {
    Corrupt,      // CARDPWORD empty or missing: "Password Corrupt"
    Open,         // "unset lock!" or the card's own name: no question
    Protected,    // the password must be asked
};

struct PasswordCheck {
    PasswordState state = PasswordState::Corrupt;
    // For Open: the password the stored value holds ("unset lock!" or the
    // lower-cased name), so that a later save keeps it.
    QString known;
};

PasswordCheck CheckCardPassword(const QString& stored, const QString& cardName, const QString& scrambleKey);

// "Password Invalid" unless the typed text (lower-cased) matches.
platform::Status VerifyTypedPassword(const QString& stored, const QString& typed, const QString& scrambleKey);

// Asks for the password of a protected card; nullopt when cancelled.
using PasswordPrompt = std::function<std::optional<QString>()>;

// Opening a card of the current format: the password it keeps (plain,
// lower-cased; "unset lock!" or the name for an open card), asking through
// the prompt when it is protected. Fails with PasswordCorruptText() or
// PasswordInvalidText().
platform::Result<QString> UnlockCardPassword(const QString& stored, const QString& cardName, const QString& scrambleKey,
                                             const PasswordPrompt& prompt);

inline QString PasswordInvalidText() { return QStringLiteral("Password Invalid"); }
inline QString PasswordCorruptText() { return QStringLiteral("Password Corrupt"); }

} // namespace persistence
