/*
 * Runs the checks and questions that come before a card design is saved: card name, save format,
 * overwrite and kind-change confirmations, password changes and photo serial ranges. Checks return
 * a platform::Status that fails with the text to show. Confirmations ask through the Reporter with
 * No as the default answer. ConfirmOverwrite opens the registered card to read its CTRL header and
 * CONTENTS row count, closes it, and asks the question. Unless a new password was set or the card
 * has the earlier format, it then resolves the card's password through UnlockCardPassword.
 */
#include "persistence/CardDescription.h"

namespace persistence {

platform::Status CheckCardName(const QString& name)
{
    // The list holds only upper-case letters and each character is upper-cased before lookup, so
    // lower case is accepted. The c.unicode() > 127 test also rejects any non-ASCII character
    // whose upper case would be in the list.
    static const QString allowed = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ -_0123456789.");
    for (const QChar c : name)
        if (!allowed.contains(c.toUpper()) || c.unicode() > 127)
            return platform::Fail(
                QStringLiteral("Description must only contain 'A..Z', 'a..z', '0..9','_', '-', '.' and space"));
    // Character checks run first, so an overlong name with a bad character gets the character
    // message. An empty name passes the loop and is rejected here, which makes name[0] below
    // valid.
    if (name.isEmpty() || name.size() > 32)
        return platform::Fail(QStringLiteral("Description must be between 1 and 32 characters"));
    const QChar first = name[0];
    if (!((first >= QLatin1Char('A') && first <= QLatin1Char('Z')) || (first >= QLatin1Char('a') && first <= QLatin1Char('z'))))
        return platform::Fail(QStringLiteral("Description must be begin with a letter"));
    // The name is used as a directory name, which is why a trailing dot or space is refused.
    if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return platform::Fail(QStringLiteral("Description cannot end with '.' or a space: it names the card's directory"));
    return {};
}

} // namespace persistence

#include "carddb/CardFormat.h"
#include "carddb/PasswordScramble.h"
#include "editor/DesignModel.h"
#include "persistence/CardPassword.h"
#include "platform/core/ProfileFile.h"

namespace persistence {

// Any kind starting with "Access" satisfies the default-card rule. For multi-line live user
// fields, only the exact kind "Access97" is accepted.
platform::Status CheckSaveFormat(const editor::DesignModel& model, const QString& kind)
{
    const bool access = kind.startsWith(QLatin1String("Access"));
    if (model.header.cardName == DefaultCardName() && !access)
        return platform::Fail(QStringLiteral("Default database must be saved in Access format"));
    if (kind != QLatin1String("Access97"))
        for (const auto& u : model.table(editor::ObjectKind::User))
            if (!u.deleted() && u.as<editor::UserProps>().multiLine)
                return platform::Fail(QStringLiteral("A design with multi-line objects must be saved in Access 97 format."));
    return {};
}

namespace {

bool AskYesNo(const QString& caption, const QString& text, platform::Message::Icon icon, platform::Reporter& reporter)
{
    using platform::Message;
    // No is the default answer, so anything other than an explicit Yes counts as refusal.
    return reporter.show({caption, text, icon, Message::Buttons::YesNo, Message::Answer::No}) == Message::Answer::Yes;
}

} // namespace

bool ConfirmKindChange(const QString& lastKind, const QString& chosenKind, platform::Reporter& reporter)
{
    // The question is only asked when leaving "Access97" for a different kind; every other case
    // goes ahead without asking.
    if (lastKind != QLatin1String("Access97") || chosenKind == lastKind)
        return true;
    return AskYesNo(QStringLiteral("Possible data loss warning"),
                    QStringLiteral("Existing data may be truncated if you save an existing Access 97 database as a "
                                   "different format.  Do you still want to save using the new format?"),
                    platform::Message::Icon::None, reporter);
}

bool ConfirmImportedOverwrite(const platform::ProgramHome& home, const QString& cardName, platform::Reporter& reporter)
{
    const QString imported = platform::ProfileFile(home.cardInfoIni())
                                 .readString(cardstore::CardRegistry::CardSection(cardName), QStringLiteral("Import"));
    // The comparison ignores case, so "TRUE" also triggers the question; a missing Import key
    // reads as empty and saves without asking.
    if (imported.compare(QLatin1String("true"), Qt::CaseInsensitive) != 0)
        return true;
    return AskYesNo(QStringLiteral("Save Card"), QStringLiteral("This is an imported card.  Are you sure you want to overwrite ?"),
                    platform::Message::Icon::Question, reporter);
}

// For example, records with keepRecords false gives "Filename exists, and contains records." and
// then, after a carriage return, "Do you want to overwrite (You will lose these records) ?".
QString OverwriteQuestionText(bool hasRecords, bool keepRecords)
{
    const QString overwrite = keepRecords ? QStringLiteral("Do you want to overwrite with new database structure ?")
                                          : QStringLiteral("Do you want to overwrite (You will lose these records) ?");
    if (hasRecords)
        return QStringLiteral("Filename exists, and contains records.") + QLatin1Char('\r') + overwrite;
    return keepRecords ? QStringLiteral("Filename exists, do you want to overwrite with new database structure ?")
                       : QStringLiteral("Filename exists, do you want to overwrite ?");
}

platform::Result<OverwriteConsent> ConfirmOverwrite(const OverwriteQuestion& question, const DesignerEnv& env,
                                                    const PasswordPrompt& prompt)
{
    using platform::Message;
    const auto card = FindRegisteredCard(env.home, question.cardName);
    if (!card)
        return platform::Fail(QStringLiteral("Card %1 is not registered").arg(question.cardName));
    OverwriteConsent consent;
    consent.card = *card;
    QString stored;
    {
        auto opened = OpenRegisteredCard(*card);
        if (!opened)
            return platform::Fail(QStringLiteral("Save Error. %1").arg(opened.error()));
        auto& db = *opened.value();
        auto ctrl = db.readRows(QStringLiteral("CTRL"));
        auto records = db.countRows(QStringLiteral("CONTENTS"));
        // Covers a CTRL read that fails and one that returns no rows; the message tells which.
        if (!ctrl || ctrl->empty())
            return platform::Fail(QStringLiteral("Save Error. ")
                                  + (ctrl ? QStringLiteral("The card has no header") : ctrl.error()));
        if (!records)
            return platform::Fail(QStringLiteral("Save Error. %1").arg(records.error()));
        // Only the first CTRL row is used for the format ID and the stored password.
        consent.earlierFormat = carddb::IsEarlierFormatId(ctrl->front().text("ID"));
        consent.records = records.value();
        stored = ctrl->front().text("CARDPWORD");
        (void)db.close();
    }
    if (!AskYesNo(QStringLiteral("File Exists"), OverwriteQuestionText(consent.records > 0, question.keepRecords),
                  Message::Icon::Question, env.reporter))
        return platform::Shown(QString());
    // The stored password is not asked for here: a changed password was checked in the
    // description, and earlier-format cards leave consent.password empty.
    if (question.passwordChanged || consent.earlierFormat)
        return consent;
    auto password = UnlockCardPassword(stored, question.cardName, carddb::ScrambleKey(env.home.designerIni()), prompt);
    if (!password) {
        // A corrupt password gets its own message first, followed by the common "Unable to
        // overwrite" failure.
        if (password.error() == PasswordCorruptText())
            env.reporter.show({QStringLiteral("Password Error"), QStringLiteral("Password corrupt"), Message::Icon::Stop});
        return platform::ShowFailure(env.reporter, {QStringLiteral("Save Error"),
                                                    QStringLiteral("Unable to overwrite, password not valid"),
                                                    Message::Icon::Stop});
    }
    consent.password = password.value();
    return consent;
}

} // namespace persistence

namespace persistence {

// Order: the old password (only when one is stored, and only typed for a Protected card), then new
// equal to verify, not blank, at most 32 characters. An Open card needs no typed old password.
platform::Status CheckPasswordChange(const PasswordChange& change, const QString& storedOld, const QString& cardName,
                                     const QString& scrambleKey)
{
    if (!storedOld.isEmpty()) {
        const PasswordCheck old = CheckCardPassword(storedOld, cardName, scrambleKey);
        if (old.state == PasswordState::Corrupt)
            return platform::Fail(PasswordCorruptText());
        if (old.state == PasswordState::Protected && !PasswordMatches(storedOld, change.typedOld, scrambleKey))
            return platform::Fail(PasswordInvalidText());
    }
    if (change.newPassword != change.verify)
        return platform::Fail(QStringLiteral("New password and verify password are different"));
    // verify equals newPassword by now, so this rejects an all-space or empty new password.
    if (change.verify.trimmed().isEmpty())
        return platform::Fail(QStringLiteral("You cannot have spaces as your password"));
    if (change.verify.size() > 32)
        return platform::Fail(QStringLiteral("The password has at most 32 characters"));
    return {};
}

// Examples: 0 or -5 give 0; 100000000 gives 99999999; a stop of 50 with start 100 gives 99999999.
// start is only read when isStop is true.
long long CorrectSerial(long long value, bool isStop, long long start)
{
    if (value < 1)
        return 0;
    if (value > LastSerial || (isStop && value < start))
        return LastSerial;
    return value;
}

// For example, 1..5000 yields 5001..99999999 with an empty path, and a range that reaches 99999999
// yields nothing.
std::optional<cardstore::SerialRange> NextRange(const cardstore::SerialRange& range)
{
    if (range.stop >= LastSerial)
        return std::nullopt;
    return cardstore::SerialRange{range.stop + 1, LastSerial, QString()};
}

// Ranges are checked in order. The first range that has a path and reaches 99999999 ends the check
// with success, and later ranges are ignored. Six ranges that never reach it fail with the same
// message as a missing path.
platform::Status CheckSerialRanges(const std::array<cardstore::SerialRange, 6>& ranges)
{
    const QString message = QStringLiteral("You must enter a save path for all serial number ranges");
    for (const auto& r : ranges) {
        if (r.stop == 0)
            return platform::Fail(message);   // the ranges end before 99999999
        if (r.path.isEmpty())
            return platform::Fail(message);
        if (r.stop >= LastSerial)
            return {};
    }
    return platform::Fail(message);
}

} // namespace persistence
