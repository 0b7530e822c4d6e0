#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// The quoted pair lists of FLASHLINKS: colour/value pairs of a flash shape
// and picture/value pairs of a multiple graphic.
namespace render {

// The double-quoted items of text, in order, without their quotes; whatever
// stands between them is ignored. An item whose closing quote is missing
// runs to the end of the text.
QStringList QuotedItems(const QString& text);

struct LinkPair {
    QString first;   // colour as decimal digits, or a picture name
    QString value;   // field contents that select the pair
};

// The quoted items taken two by two, at most ten pairs; a pair without its
// second item has an empty value.
std::vector<LinkPair> LinkPairs(const QString& flashLinks);

// The fill colour (Windows RGB) of the first pair whose value equals value
// without regard to case; nothing when value is empty or no pair matches.
std::optional<uint32_t> FlashColour(const QString& flashLinks, const QString& value);

// The picture of a multiple graphic: the picture of the first pair whose
// value equals value without regard to case, else the first picture of the
// list; empty when the list names none. Pairs without a picture never match.
QString MultiGraphicPicture(const QString& flashLinks, const QString& value);

} // namespace render
