#pragma once

#include "carddb/Schema.h"

#include <QString>

#include <array>
#include <cstdint>

namespace carddb {

// One OBJECTS row as the production program uses it. Lengths in thousandths
// of an inch (millimetres × 39.37, fraction dropped); colours are Windows RGB
// values (red in the low byte).
struct CardObject {
    FieldType kind = FieldType::Ignored;   // Ignored once a loading check disables the object
    int shapeBits = 0;        // circle 1, oval 2, rectangle 4, rounded rectangle 8
    bool solidFill = false;   // shapes: CONTENT is "0"
    bool outline = false;     // shapes: BORDERON
    bool flash = false;       // FLASH
    QString flashField;       // FLASHFIELD; after loading the entry slot as decimal text, "-1" for none
    QString flashLinks;       // FLASHLINKS
    QString content;          // CONTENT (photos: caption; thumbprints: "Thumbprint")
    int fieldNumber = 0;      // FIELDINDEX; photos and thumbprints: 1 or 2 by order
    int duplicateSlot = -1;   // duplicate field objects: entry slot repeated
    std::array<int16_t, 3> dateIncrement{};   // days, months, years
    int dateSourceSlot = -1;  // date special objects: slot holding the base date

    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool wordWrap = false;
    uint32_t colour = 0;
    QString fontName;
    float fontSize = 0;       // points; shapes: border width in tenths of a millimetre
    int justify = 0;          // 0 left, 1 right, 2 centre

    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool border = false;      // cleared for shapes, which use outline

    bool multiLine = false;
    bool visible = false;
    bool frontSide = false;
    bool expiryLink = false;  // LINKTYPE "expiry", any case

    int adjustment = 0;       // photo drawing state; 0 when loaded
    int designerAdjust = 0;   // ADJUST as the designer set it
    ObjectFlags flags;        // FLAG truncated
    uint32_t borderColour = 0;

    int barcodeType = 0;
    int barcodeField = 0;     // BARINDEX; after loading the entry slot of the feeding field
    bool barcodeText = false;
    bool checkDigit = false;  // FLAG bit value 4 clear
    QChar startChar = QLatin1Char('A');
    QChar stopChar = QLatin1Char('C');
    QString barcodeData;
    QString linkType;         // LINKTYPE as stored
    QString photoLink;        // PHOTOLINK as stored
};

} // namespace carddb
