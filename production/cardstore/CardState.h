#pragma once

#include "carddb/CardDatabase.h"
#include "cardstore/CardObject.h"
#include "cardstore/CardRegistry.h"
#include "cardstore/DatabaseContents.h"
#include "cardstore/PhotoSlot.h"
#include "render/formats/DateText.h"

#include <QRect>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace cardstore {

constexpr int MaxSlots = 64;

// The run-time description of one photo object of the design.
struct PhotoSlotInfo {
    bool filled = false;
    QChar sourceLetter;   // PHOTOLINK's first character; 't' for a thumbprint
    bool visible = false;
    QRect frame;          // (0, 0, |WIDTH|, |HEIGHT|) in whole millimetres; only the ratio matters
    QString caption;
};

// One entry of a chip translation list.
struct ChipListEntry {
    QString code;
    QString name;
};

struct ChipState {
    bool present = false;
    QString settingsText;                 // the chip object's FLASHLINKS
    std::array<int, 4> links{};           // FIELDINDEX values of chip links 1 to 4
    QString directory;
    std::vector<ChipListEntry> listA;
    std::vector<ChipListEntry> listB;
};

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

// The production program's state of the loaded card: one instance for the
// whole program. Card states: closed → open (OpenCard) → started
// (StartCardSession) → closed (CloseCard, or a failure while starting).
struct CardState {
    QString cardName;
    QString settingsCardName;
    QString contentsCardName;

    std::optional<carddb::CardDatabase> database;   // the design's database while loading
    std::optional<DatabaseContents> records;        // the CONTENTS records of the started card
    QString databasePath;                           // the design's card.mdb
    std::optional<carddb::CardSizeRow> cardSize;    // CARDSIZE, millimetres
    int databaseKind = 2;                      // 0 Access; 2 not openable
    QString connectString;                     // empty for the Access kinds

    bool open = false;
    bool started = false;
    int userFieldCount = 1;
    bool signature = false;
    std::unique_ptr<SignatureBuffer> signatureBuffer;   // while signature
    ChipState chip;

    QString photoDirectory;
    bool specialSectionActive = false;
    QString specialPhotoDirectory;
    QString bureauUserNumber;
    QString cardPassword;
    int16_t versionNumber = 0;
    QString badgeName;
    QString comments;
    bool headerRead = false;
    render::DateStyle dateStyle = render::DateStyle::Short;

    std::array<PhotoSlotInfo, 2> photoSlots;
    // The pictures of photo slots 1 and 2, made when the card starts.
    std::array<std::unique_ptr<PhotoSlot>, 2> photos;
    int currentPhotoSlot = 1;   // 1 or 2

    // Record state.
    long long currentSerial = 0;
    long long loadedRecord = -1;   // -1: the card in hand has no record yet
    bool overwritePromptOff = false;
    int printStatus = 0;           // QVX_FLAGS of the record in hand
    bool wholePhoto = true;        // store photos whole, not only the crop
    bool cardSaved = false;
    bool photoAEmpty = true;
    bool photoBEmpty = true;

    PhotoSlot* photo(int slot) { return slot >= 1 && slot <= 2 ? photos[slot - 1].get() : nullptr; }
    PhotoSlot* currentPhoto() { return photo(currentPhotoSlot); }
    // Photo objects that records store pictures for (at most two).
    int photoObjects() const { return photoCount < 2 ? photoCount : 2; }

    FieldTables fields;
    std::vector<CardObject> objects;   // in OBJECTS order
    int photoCount = 0;
    bool hasPhoto = false;
    SerialCounter serial;
    InterfaceSettings interfaceSettings;

    bool isStarted() const { return open && started && records.has_value(); }
};

} // namespace cardstore
