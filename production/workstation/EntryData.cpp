/*
 * Implements the batch upload queue and the slot helpers of the entry screens. BatchUpload is a
 * fixed array of serials in which -1 marks an empty or used entry: load fills it, peek and take
 * walk it from the front, and remaining counts what is left. The free functions read the card's
 * field tables for captions, key flags, field length limits, the shown slot count and the chip
 * drop-downs.
 */
#include "workstation/EntryData.h"

#include <algorithm>
#include <utility>

namespace workstation {

void BatchUpload::load(const std::vector<long long>& serials)
{
    // Clearing first means entries beyond a shorter new list never keep older serials.
    m_serials.fill(-1);
    const size_t n = std::min(serials.size(), m_serials.size());
    std::copy_n(serials.begin(), n, m_serials.begin());
    // Active only when at least one serial was given; serials beyond Capacity are dropped.
    m_active = n > 0;
}

std::optional<long long> BatchUpload::peek() const
{
    const auto at = std::find_if(m_serials.begin(), m_serials.end(), [](long long s) { return s != -1; });
    if (at == m_serials.end())
        return std::nullopt;
    return *at;
}

void BatchUpload::take()
{
    const auto at = std::find_if(m_serials.begin(), m_serials.end(), [](long long s) { return s != -1; });
    // Taking from a queue with no entries left does nothing.
    if (at != m_serials.end())
        *at = -1;
}

int BatchUpload::remaining() const
{
    return static_cast<int>(std::count_if(m_serials.begin(), m_serials.end(), [](long long s) { return s != -1; }));
}

bool IsKeySlot(const cardstore::EntryData& card, int slot)
{
    return slot >= 0 && slot < cardstore::MaxSlots && (card.fields.flags[static_cast<size_t>(slot)] & KeyFlag::Key) != 0;
}

QString SlotCaption(const cardstore::EntryData& card, int slot)
{
    if (slot == 0)
        return IsKeySlot(card, 0) ? QStringLiteral("Date+") : QStringLiteral("Date");
    return card.fields.captions[static_cast<size_t>(slot)];
}

int FieldLimit(const cardstore::RecordState& card, int slot)
{
    if (!card.records)
        return ShortFieldLimit;
    // Slot k is stored in USERINFO(k + 1).
    const int column = card.records->columnLimit(slot + 1);
    // Limits below ShortFieldLimit are raised to it, so a field accepts at least 100 characters.
    return column > ShortFieldLimit ? column : ShortFieldLimit;
}

int SlotCount(const cardstore::LoadedDesign& card) { return std::clamp(card.userFieldCount, 1, ShownSlots); }

std::vector<ChipChoice> ChipChoices(const cardstore::LoadedDesign& design, const cardstore::EntryData& entry)
{
    std::vector<ChipChoice> choices;
    if (!design.chip.present)
        return choices;
    // Chip link 4 (ID) is translated through list A, link 2 (Group) through list B.
    const std::pair<int, const std::vector<cardstore::ChipListEntry>*> lists[] = {
        {design.chip.links[3], &design.chip.listA}, {design.chip.links[1], &design.chip.listB}};
    for (const auto& [link, entries] : lists) {
        const int slot = entry.fields.slotOf(link);
        const bool taken = std::any_of(choices.begin(), choices.end(), [slot](const ChipChoice& c) { return c.slot == slot; });
        // Slot 0 never gets a chip drop-down, and a slot already chosen for the ID link is not
        // offered again for the Group link.
        if (link > 0 && !entries->empty() && slot > 0 && slot < SlotCount(design) && !taken)
            choices.push_back(ChipChoice{slot, entries});
    }
    return choices;
}

} // namespace workstation
