#pragma once

#include "carddb/Schema.h"
#include "editor/DesignModel.h"

#include <QString>

#include <functional>

// The link texts a card database keeps in OBJECTS and the small codes of its
// columns: rotation in FLAG, the stripe definition, the chip settings, the
// multi-link list of a barcode and the colour pairs of a shape.
namespace persistence {

// 0 → none, 90 → Rotate90, 180 → Rotate180, 270 → Rotate270.
carddb::ObjectFlags RotationCode(int degrees);
// The rotation bits of a FLAG value; the rest is left in *remainder.
int RotationFromFlag(int flag, int* remainder = nullptr);

// FIELDINDEX of the row of a kind (user field or Date field "U", date "E",
// label "L") whose CONTENT is the text; nullopt when none.
using RowLookup = std::function<std::optional<int>(QChar letter, const QString& text)>;

// "H:T1,U2,S1,X0,T2,…": a linked part whose target is not found is written
// as its letter alone.
QString StripeText(const editor::StripeProps& stripe, const RowLookup& lookup);
// The stripe from its text; U, E and L parts name their target through
// textForIndex (the CONTENT of the row of that kind with that FIELDINDEX)
// and take the index of the model object of that name.
editor::StripeProps ParseStripeText(const QString& text,
                                    const std::function<QString(QChar letter, int fieldIndex)>& textForIndex,
                                    const editor::DesignModel& model);

// "^NAME^2^TEMPLATE^0^ID^3^GROUP^4^DIR…^ID_SIZE^n^GROUP_SIZE^n^ID_TEXT^…^GROUP_TEXT^…^";
// the links are given as FIELDINDEX values.
QString ChipText(const editor::ChipSettings& chip);
editor::ChipSettings ParseChipText(const QString& text);

// "B:u2,l3,x0" from the three elements.
QString MultiLinkList(const std::array<QString, 3>& elements, const RowLookup& lookup);
// The elements from the entries after "B:"; names through nameForIndex.
std::array<QString, 3> ParseMultiLinkList(const QString& list,
                                          const std::function<QString(QChar letter, int fieldIndex)>& nameForIndex);

// Ten pairs, each colour and text in double quotes and followed by a comma.
QString ColourPairsText(const std::array<editor::ColourPair, 10>& pairs);
std::array<editor::ColourPair, 10> ParseColourPairs(const QString& text);

} // namespace persistence
