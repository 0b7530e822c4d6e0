#pragma once

#include <QString>

#include <optional>

// The card password scramble stored in CTRL.CARDPWORD: each character's code
// plus the code of the key letter at its position (the 52-letter key
// repeating), written as three decimal digits.
namespace carddb {

// The key every program reading or writing CARDPWORD must share: key
// "ScrambleKey" of section [Password] of the designer's ini file, and
// DefaultScrambleKey() when it is not set (or not 52 letters long).
QString ScrambleKey(const QString& designerIniPath);
QString DefaultScrambleKey();

// Characters are taken by their ANSI (Latin-1) codes; others count as '?'.
QString PWencrypt(const QString& plain, const QString& key);
// nullopt when the text is not a scramble made with this key.
std::optional<QString> PWdecrypt(const QString& scrambled, const QString& key);

// What a card without a password stores: the scramble of "unset lock!".
inline QString UnsetLockText() { return QStringLiteral("unset lock!"); }

} // namespace carddb
