#pragma once

#include "cardstore/CardState.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

// The data entry values shared by the simple, advanced and database screens.
// The slot captions, values and flags themselves live in the card state
// (cardstore::FieldTables); this adds what only the screens use.
namespace workstation {

// Slots shown on the entry screens.
constexpr int ShownSlots = cardstore::MaxSlots;
// Characters a field accepts when the card's columns are plain texts.
constexpr int ShortFieldLimit = 100;

// Key flag bits of FieldTables::flags.
namespace KeyFlag {
constexpr int Key = cardstore::FieldTables::KeyField;
constexpr int FeedsDate = cardstore::FieldTables::FeedsDateSpecial;
} // namespace KeyFlag

// The records a batch hands to the entry screens one after another: 1000
// entries, -1 for used or empty ones.
class BatchUpload {
public:
    static constexpr int Capacity = 1000;

    BatchUpload() { m_serials.fill(-1); }

    // Every entry forgotten, then serials from the first entry on (at most
    // Capacity); active while any is given.
    void load(const std::vector<long long>& serials);
    // The first entry still to be fetched; nullopt when none is left.
    std::optional<long long> peek() const;
    // Marks the entry peek() gives as used.
    void take();
    bool active() const { return m_active; }
    void end() { m_active = false; }
    int remaining() const;

private:
    std::array<long long, Capacity> m_serials;
    bool m_active = false;
};

struct EntryData {
    bool cardEmpty = true;   // cleared; false once a photo or record is in hand
    BatchUpload batch;
    // Save & print on the simple screen went to the print preview: the simple
    // screen shown next finishes the card (or fetches the batch's next one).
    bool continueAfterPreview = false;
};

// Caption of slot 0: "Date+" when it is a key field, "Date" otherwise; the
// caption of the slot for any other.
QString SlotCaption(const cardstore::EntryData& card, int slot);
bool IsKeySlot(const cardstore::EntryData& card, int slot);
// Characters the slot's field accepts: 100, or the column's size when the
// card's database stores long texts.
int FieldLimit(const cardstore::RecordState& card, int slot);
// Slots shown on the entry screens: the card's user field count, at most 64.
int SlotCount(const cardstore::LoadedDesign& card);

// A drop-down of the advanced screen that takes the place of a slot's field
// and offers the names of a chip list.
struct ChipChoice {
    int slot = 0;
    const std::vector<cardstore::ChipListEntry>* entries = nullptr;
};
// On a card with a chip object: the ID link's slot with chip list A and the
// Group link's slot with chip list B; none for a link that is not set, a
// list without entries, or a slot outside the shown ones. One per slot.
std::vector<ChipChoice> ChipChoices(const cardstore::LoadedDesign& design, const cardstore::EntryData& entry);

} // namespace workstation
