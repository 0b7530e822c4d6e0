#pragma once

#include "carddb/CardDatabase.h"
#include "cardstore/CardObject.h"
#include "cardstore/CardRegistry.h"
#include "render/formats/DateText.h"

#include <QRect>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace cardstore {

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

// The loaded card's design and registration: what the card's database and
// the registry say, fixed while the card is loaded.
struct LoadedDesign {
    QString cardName;
    QString settingsCardName;
    QString contentsCardName;

    std::optional<carddb::CardDatabase> database;   // the design's database while loading
    QString databasePath;                           // the design's card.mdb
    std::optional<carddb::CardSizeRow> cardSize;    // CARDSIZE, millimetres
    int databaseKind = 2;                      // 0 Access; 2 not openable
    QString connectString;                     // empty for the Access kinds

    bool open = false;
    int userFieldCount = 1;
    bool signature = false;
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
    std::vector<CardObject> objects;   // in OBJECTS order
    int photoCount = 0;
    bool hasPhoto = false;
    InterfaceSettings interfaceSettings;

    // Photo objects that records store pictures for (at most two).
    int photoObjects() const { return photoCount < 2 ? photoCount : 2; }
};

} // namespace cardstore
