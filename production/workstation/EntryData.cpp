#include "workstation/EntryData.h"

#include <algorithm>

namespace workstation {

void BatchUpload::load(const std::vector<long long>& serials)
{
    m_serials.fill(-1);
    const size_t n = std::min(serials.size(), m_serials.size());
    std::copy_n(serials.begin(), n, m_serials.begin());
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
    if (at != m_serials.end())
        *at = -1;
}

int BatchUpload::remaining() const
{
    return static_cast<int>(std::count_if(m_serials.begin(), m_serials.end(), [](long long s) { return s != -1; }));
}

bool IsKeySlot(const cardstore::CardState& card, int slot)
{
    return slot >= 0 && slot < cardstore::MaxSlots && (card.fields.flags[static_cast<size_t>(slot)] & KeyFlag::Key) != 0;
}

QString SlotCaption(const cardstore::CardState& card, int slot)
{
    if (slot == 0)
        return IsKeySlot(card, 0) ? QStringLiteral("Date+") : QStringLiteral("Date");
    return card.fields.captions[static_cast<size_t>(slot)];
}

int FieldLimit(const cardstore::CardState& card, int slot)
{
    if (!card.records)
        return ShortFieldLimit;
    // Slot k is stored in USERINFO(k + 1).
    const int column = card.records->columnLimit(slot + 1);
    return column > ShortFieldLimit ? column : ShortFieldLimit;
}

int SlotCount(const cardstore::CardState& card) { return std::clamp(card.userFieldCount, 1, ShownSlots); }

} // namespace workstation
