#pragma once

#include "persistence/DesignStore.h"
#include "platform/core/ProgramHome.h"
#include "platform/core/Reporter.h"
#include "platform/core/Result.h"

#include <optional>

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

// The questions of the description's OK before a save; false when the user
// answers No, and nothing has changed then.
// Leaving an "Access97" card for another kind ("Possible data loss warning").
bool ConfirmKindChange(const QString& lastKind, const QString& chosenKind, platform::Reporter& reporter);
// Replacing a card registered with Import "true" ("Save Card").
bool ConfirmImportedOverwrite(const platform::ProgramHome& home, const QString& cardName, platform::Reporter& reporter);

// Replacing a registered card ("File Exists"): the question names whether the
// card holds records and whether the design keeps them, then the card's
// password is checked.
struct OverwriteQuestion {
    QString cardName;          // a registered card
    bool keepRecords = false;  // the design carries the card's records into the new database
    // A new password was set in the description, its old one checked there:
    // the card's password is not asked again.
    bool passwordChanged = false;
};

struct OverwriteConsent {
    RegisteredCard card;
    qint64 records = 0;          // CONTENTS rows of the card
    bool earlierFormat = false;  // the card has the previous database format
    // The card's password for the save to keep (plain, lower-cased); empty
    // when a new one was set or the card has the previous format.
    QString password;
};

// The question text for records none/some and the keep-records flag.
QString OverwriteQuestionText(bool hasRecords, bool keepRecords);

// No fails with an empty message already answered; a password that is
// corrupt ("Password corrupt") or not given shows "Unable to overwrite,
// password not valid" and fails with it shown; a card that cannot be read
// fails with "Save Error. …" for the caller to show. Nothing is written.
platform::Result<OverwriteConsent> ConfirmOverwrite(const OverwriteQuestion& question, const DesignerEnv& env,
                                                    const PasswordPrompt& prompt);

} // namespace persistence

#include "cardstore/CardRegistry.h"

#include <array>

namespace persistence {

// "Set Password": the typed old password (compared lower-cased) must be the
// card's old one, the new one given twice alike and not only spaces.
struct PasswordChange {
    QString typedOld, newPassword, verify;
};
// storedOld: the card's CARDPWORD, empty for a card that is not registered.
platform::Status CheckPasswordChange(const PasswordChange& change, const QString& storedOld, const QString& cardName,
                                     const QString& scrambleKey);

// "Photo Save Path": six serial ranges from 0 to 99999999, each with a photo
// directory. A typed serial is corrected as the dialog does: below 1 → 0,
// above 99999999 → 99999999; a stop below its start → 99999999.
long long CorrectSerial(long long value, bool isStop, long long start);
// The next row after a range that stops below 99999999 starts at stop + 1.
std::optional<cardstore::SerialRange> NextRange(const cardstore::SerialRange& range);
// "You must enter a save path for all serial number ranges" when a range in
// use has no directory, or the last range does not reach 99999999.
platform::Status CheckSerialRanges(const std::array<cardstore::SerialRange, 6>& ranges);

constexpr long long LastSerial = 99999999;

} // namespace persistence
