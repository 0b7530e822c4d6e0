#pragma once

#include <QString>

#include <array>

namespace cardstore {

constexpr int MaxSlots = 64;

// Entry slot tables, indexed by entry slot 0 to 63.
struct FieldTables {
    std::array<QString, MaxSlots> captions;
    std::array<QString, MaxSlots> values;
    std::array<int, MaxSlots> used{};
    std::array<int, MaxSlots> flags{};       // FeedsDateSpecial
    std::array<int, MaxSlots> multiLine{};
    // FIELDINDEX → entry slot. Unmapped indexes give slot 0, as a zeroed
    // table does: objects that refer to FIELDINDEX 0 read the card date.
    std::array<int, MaxSlots> slotForFieldIndex{};
    std::array<bool, MaxSlots> mapped{};

    static constexpr int FeedsDateSpecial = 16;

    int slotOf(int fieldIndex) const
    {
        return fieldIndex >= 0 && fieldIndex < MaxSlots ? slotForFieldIndex[fieldIndex] : 0;
    }
    void map(int fieldIndex, int slot)
    {
        if (fieldIndex >= 0 && fieldIndex < MaxSlots) {
            slotForFieldIndex[fieldIndex] = slot;
            mapped[fieldIndex] = true;
        }
    }
};

// What the operator types: the entry slots' captions and values (slot 0 the
// card date in display form).
struct EntryData {
    FieldTables fields;
};

} // namespace cardstore
