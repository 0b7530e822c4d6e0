/*
 * Turns a chip's settings text into link numbers, a directory and two code/name lists, and decides
 * which encoder a chip needs. ParseSettingsText cuts the text at a fixed run of markers and parses
 * the four link fields. ReadChipSettings blanks the chip first and then copies in what was parsed,
 * so a text that fails leaves every link 0 and every list empty. ChipEncoderKind uses the same
 * parse as its test, so it and ReadChipSettings agree on which texts count as readable.
 * TranslateThroughChipList and FitFourCharacters then shape single values read through those
 * links.
 */
#include "render/encoding/ChipSettings.h"

#include "cardstore/EntryData.h"

#include <array>

namespace render {

namespace {

using cardstore::ChipListEntry;

// A link number: blanks around decimal digits, empty for 0; 0 to 63.
std::optional<int> ParseLink(const QString& text)
{
    // An empty or all-blank field means link 0, which is no link.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    int value = 0;
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        // Leading zeros are accepted, so "007" reads as 7.
        value = value * 10 + (c.unicode() - '0');
        // The bound is checked after every digit, so a long run of digits fails at its first
        // too-large prefix and value cannot overflow.
        if (value >= cardstore::MaxSlots)
            return std::nullopt;
    }
    return value;
}

// The links stay in the order the text writes them; ReadChipSettings moves them into their chip
// slots.
struct SettingsText {
    std::array<int, 4> links{};   // Name, Template, ID, Group as written
    QString directory;
    QString idText;
    QString groupText;
};

std::optional<SettingsText> ParseSettingsText(const QString& text)
{
    static const QString name = QStringLiteral("^NAME^");
    static const std::array<QString, 8> markers{
        QStringLiteral("^TEMPLATE^"), QStringLiteral("^ID^"),        QStringLiteral("^GROUP^"),
        QStringLiteral("^DIR"),       QStringLiteral("^ID_SIZE^"),   QStringLiteral("^GROUP_SIZE^"),
        QStringLiteral("^ID_TEXT^"),  QStringLiteral("^GROUP_TEXT^"),
    };
    if (!text.startsWith(name))
        return std::nullopt;

    // values[i]: the text before markers[i], after the previous marker.
    std::array<QString, 8> values;
    // Each marker is searched for only after the end of the previous one, so the markers must
    // appear in the fixed order. Because "^DIR" has no closing caret, the directory is everything
    // between it and "^ID_SIZE^".
    qsizetype pos = name.size();
    for (size_t i = 0; i < markers.size(); ++i) {
        const qsizetype at = text.indexOf(markers[i], pos);
        if (at < 0)
            return std::nullopt;
        // values[0] to values[3] are the Name, Template, ID and Group links, values[4] the
        // directory, values[5] and values[6] the two sizes and values[7] the ID text; the group
        // text is what follows the last marker.
        values[i] = text.mid(pos, at - pos);
        pos = at + markers[i].size();
    }
    const QString rest = text.mid(pos);
    // The group text must be closed by a caret; chopped(1) below removes it.
    if (!rest.endsWith(QLatin1Char('^')))
        return std::nullopt;

    SettingsText s;
    for (int i = 0; i < 4; ++i) {
        const auto link = ParseLink(values[i]);
        if (!link)
            return std::nullopt;
        s.links[i] = *link;
    }
    s.directory = values[4];
    s.idText = values[7];
    s.groupText = rest.chopped(1);
    return s;
}

} // namespace

std::optional<std::vector<ChipListEntry>> ParseChipList(const QString& text)
{
    std::vector<ChipListEntry> list;
    for (const QString& entry : text.split(QLatin1Char(';'))) {
        if (entry.trimmed().isEmpty())
            continue;
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        // The limit is tested before each push, so 64 entries are accepted and a 65th non-empty
        // entry fails the whole list, as does any entry without "=".
        if (eq < 0 || list.size() >= MaxChipListEntries)
            return std::nullopt;
        // indexOf finds the first "=", so the code never holds "=" while the name may.
        list.push_back(ChipListEntry{entry.left(eq).trimmed(), entry.mid(eq + 1).trimmed()});
    }
    return list;
}

void ReadChipSettings(cardstore::ChipState& chip)
{
    chip.links = {};
    chip.directory.clear();
    chip.listA.clear();
    chip.listB.clear();
    const auto s = ParseSettingsText(chip.settingsText);
    if (!s)
        return;
    // Written order is Name, Template, ID, Group, but Group goes to slot 1 and Template to slot 2.
    chip.links[0] = s->links[0];   // Name
    chip.links[2] = s->links[1];   // Template
    chip.links[3] = s->links[2];   // ID
    chip.links[1] = s->links[3];   // Group
    chip.directory = s->directory;
    // Each list was cleared above, so a list text that fails leaves only its own list empty.
    if (auto a = ParseChipList(s->idText))
        chip.listA = std::move(*a);
    if (auto b = ParseChipList(s->groupText))
        chip.listB = std::move(*b);
}

int ChipEncoderKind(const cardstore::ChipState& chip)
{
    if (!chip.present)
        return 0;
    // A chip object whose settings text does not parse is given kind 2.
    return ParseSettingsText(chip.settingsText) ? 1 : 2;
}

QString TranslateThroughChipList(const QString& value, const std::vector<ChipListEntry>& list)
{
    // The first entry with a matching name wins; later duplicates are never reached. An empty
    // value matches an entry whose name is empty.
    for (const ChipListEntry& e : list)
        if (e.name.compare(value, Qt::CaseInsensitive) == 0)
            return e.code;
    return value;
}

QString FitFourCharacters(const QString& text)
{
    // "G12" gives tail "12", padded with two zeros to "0012"; an empty text gives an empty tail
    // and so "0000".
    const QString tail = text.mid(1);
    if (tail.size() >= 4)
        return tail;
    return QString(4 - tail.size(), QLatin1Char('0')) + tail;
}

} // namespace render
