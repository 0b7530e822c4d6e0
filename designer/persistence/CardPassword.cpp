/*
 * Stores and checks card passwords: new values use libsodium's Argon2id string hash, and older
 * reversibly scrambled values are still verified. PasswordMatches picks the method by the
 * "$argon2id$" prefix. CheckCardPassword classifies a stored value by trying "unset lock!" and the
 * lower-cased card name. UnlockCardPassword builds on that, asking the prompt only for protected
 * cards and returning the plain lower-cased password.
 */
#include "persistence/CardPassword.h"

#include "carddb/PasswordScramble.h"
#include "editor/DesignModel.h"

#include <sodium.h>

namespace persistence {

namespace {
const QString HashPrefix = QStringLiteral("$argon2id$");

// Hashing and verification share this form, so " Secret " and "secret" give matching hashes.
QByteArray Normalised(const QString& plain) { return plain.trimmed().toLower().toUtf8(); }

// sodium_init returns 0 on first start, 1 if already started and -1 on failure, so calling it
// before each use is harmless.
bool SodiumReady() { return sodium_init() >= 0; }
} // namespace

platform::Result<QString> HashCardPassword(const QString& plain)
{
    if (!SodiumReady())
        return platform::Fail(QStringLiteral("The password library could not start"));
    const QByteArray bytes = Normalised(plain);
    // crypto_pwhash_STRBYTES holds the NUL-terminated encoded hash with its salt and parameters,
    // all ASCII, which is why fromLatin1 reads it.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return platform::Fail(QStringLiteral("Not enough memory to protect the password"));
    return QString::fromLatin1(out);
}

bool PasswordMatches(const QString& stored, const QString& plain, const QString& scrambleKey)
{
    if (stored.startsWith(HashPrefix)) {
        if (!SodiumReady())
            return false;
        const QByteArray hash = stored.toLatin1();
        const QByteArray bytes = Normalised(plain);
        return crypto_pwhash_str_verify(hash.constData(), bytes.constData(), quint64(bytes.size())) == 0;
    }
    // The scramble branch lower-cases the typed text but does not trim it, unlike the hash branch.
    const auto unscrambled = carddb::PWdecrypt(stored, scrambleKey);
    return unscrambled && *unscrambled == plain.toLower();
}

PasswordCheck CheckCardPassword(const QString& stored, const QString& cardName, const QString& scrambleKey)
{
    // A blank stored value is Corrupt and is never tried as a password.
    if (stored.trimmed().isEmpty())
        return {PasswordState::Corrupt, {}};
    // The open values are tried in order; the first match is returned as known so a later save can
    // keep it.
    for (const QString& open : {editor::UnsetLock(), cardName.toLower()})
        if (PasswordMatches(stored, open, scrambleKey))
            return {PasswordState::Open, open};
    return {PasswordState::Protected, {}};
}

platform::Status VerifyTypedPassword(const QString& stored, const QString& typed, const QString& scrambleKey)
{
    // An empty typed password fails without any hash check; a cancelled or missing prompt arrives
    // here as empty.
    if (typed.isEmpty() || !PasswordMatches(stored, typed, scrambleKey))
        return platform::Fail(PasswordInvalidText());
    return {};
}

platform::Result<QString> UnlockCardPassword(const QString& stored, const QString& cardName, const QString& scrambleKey,
                                             const PasswordPrompt& prompt)
{
    const PasswordCheck check = CheckCardPassword(stored, cardName, scrambleKey);
    if (check.state == PasswordState::Corrupt)
        return platform::Fail(PasswordCorruptText());
    if (check.state == PasswordState::Open)
        return check.known;
    const QString typed = prompt ? prompt().value_or(QString()) : QString();
    if (auto s = VerifyTypedPassword(stored, typed, scrambleKey); !s)
        return platform::Fail(s.error());
    return typed.toLower();
}

} // namespace persistence
