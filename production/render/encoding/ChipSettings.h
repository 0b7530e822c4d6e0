#pragma once

#include "cardstore/LoadedDesign.h"

#include <QString>

#include <optional>
#include <vector>

namespace render {

// Most entries of a chip list.
constexpr int MaxChipListEntries = 64;

// Reads chip.settingsText, the designer's chip settings text
//   "^NAME^" n "^TEMPLATE^" n "^ID^" n "^GROUP^" n "^DIR" directory
//   "^ID_SIZE^" n "^GROUP_SIZE^" n "^ID_TEXT^" id text "^GROUP_TEXT^" group text "^"
// (each n a FIELDINDEX in decimal, 0 or empty for none), into the chip:
// Name → link 1, Group → link 2, Template → link 3, ID → link 4; the
// directory as written; the ID text → list A, the group text → list B (see
// ParseChipList). The markers are looked for in this order, each after the
// previous one; the two sizes are not read. A text that does not begin with
// "^NAME^", lacks a marker, does not end in "^" after the group text, or has
// a link that is not a whole number from 0 to 63 is taken as a whole for
// nothing: the links stay 0 and directory and lists empty. A list text that
// cannot be read leaves only its own list empty.
void ReadChipSettings(cardstore::ChipState& chip);

// The encoder a card's chip is written with: 0 without a chip object; 1 the
// Absec program when the chip settings text can be read (it names the fields
// the Absec items come from); 2 the Mifare program, which needs the serial
// alone, otherwise.
int ChipEncoderKind(const cardstore::ChipState& chip);

// A chip list text: entries "code=name" separated by ";". An entry is split
// at its first "=" (names may hold "=", codes may not); code and name are
// trimmed of surrounding blanks and either may be empty. Empty entries (";;",
// a final ";", blanks only) are skipped. Example: "07=Visitor;12=Staff".
// nullopt when an entry has no "=" or there are more than 64 entries.
std::optional<std::vector<cardstore::ChipListEntry>> ParseChipList(const QString& text);

// The code of the first entry whose name equals the value without regard to
// case; the value itself when none does.
QString TranslateThroughChipList(const QString& value, const std::vector<cardstore::ChipListEntry>& list);

// A group code in four characters: the text without its first character,
// right-aligned in "0000" (G12 → 0012, G1234 → 1234, G1 → 0001). An empty or
// one-character text gives "0000"; a text of six or more characters gives the
// text without its first character, uncut (G12345 → 12345), so that no part
// of the code is lost.
QString FitFourCharacters(const QString& text);

} // namespace render
