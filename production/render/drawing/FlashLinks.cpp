/*
 * Parses FLASHLINKS text, a run of double-quoted items, into pairs and searches them. QuotedItems
 * splits the text, LinkPairs pairs up the items, and FlashColour and MultiGraphicPicture search
 * the pairs without regard to case for a field value.
 */
#include "render/drawing/FlashLinks.h"

namespace render {

namespace {

// Further pairs are dropped, so items after the twentieth are never read.
constexpr int MaxPairs = 10;

// The leading decimal digits ("255" → 255, "x" → 0), as the colour was
// always read.
uint32_t LeadingNumber(const QString& text)
{
    // Kept in 64 bits so a value passing 32 bits is caught before it wraps; any larger number
    // clamps to 0xFFFFFFFF.
    uint64_t v = 0;
    const QString t = text.trimmed();
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        v = v * 10 + static_cast<uint64_t>(c.unicode() - '0');
        if (v > 0xFFFFFFFFu)
            return 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(v);
}

} // namespace

QStringList QuotedItems(const QString& text)
{
    QStringList items;
    qsizetype pos = 0;
    while (true) {
        // For the text "255" x "Yes" "0 the items are 255, Yes and 0.
        const qsizetype open = text.indexOf(QLatin1Char('"'), pos);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1Char('"'), open + 1);
        if (close < 0) {
            items << text.mid(open + 1);
            break;
        }
        items << text.mid(open + 1, close - open - 1);
        pos = close + 1;
    }
    return items;
}

std::vector<LinkPair> LinkPairs(const QString& flashLinks)
{
    const QStringList items = QuotedItems(flashLinks);
    std::vector<LinkPair> pairs;
    // Items are taken two by two; an odd count leaves the last pair with an empty value.
    for (qsizetype i = 0; i < items.size() && static_cast<int>(pairs.size()) < MaxPairs; i += 2)
        pairs.push_back(LinkPair{items[i], i + 1 < items.size() ? items[i + 1] : QString()});
    return pairs;
}

std::optional<uint32_t> FlashColour(const QString& flashLinks, const QString& value)
{
    // An empty value never matches, not even a pair whose value is empty.
    if (value.isEmpty())
        return std::nullopt;
    for (const LinkPair& pair : LinkPairs(flashLinks))
        if (pair.value.compare(value, Qt::CaseInsensitive) == 0)
            return LeadingNumber(pair.first);
    return std::nullopt;
}

QString MultiGraphicPicture(const QString& flashLinks, const QString& value)
{
    const std::vector<LinkPair> pairs = LinkPairs(flashLinks);
    if (!value.isEmpty())
        for (const LinkPair& pair : pairs)
            if (!pair.first.isEmpty() && pair.value.compare(value, Qt::CaseInsensitive) == 0)
                return pair.first;
    // This fallback applies when nothing matched or value is empty.
    for (const LinkPair& pair : pairs)
        if (!pair.first.isEmpty())
            return pair.first;
    return QString();
}

} // namespace render
