#pragma once

#include "carddb/CardObject.h"
#include "render/formats/DateText.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <vector>

namespace render {

// Entry slots a card has at most.
constexpr int MaxFieldSlots = 64;

// A photo as it goes onto the card: the picture and the part of it, in
// picture pixels, that fills the photo object (null: the whole picture).
struct RenderPhoto {
    QImage image;
    QRect crop;
};

// Everything DrawCard draws from, without a production session: the loaded
// card's record store builds it from a card and record, the designer from a
// design. Cheap to copy (the pictures and texts are shared).
struct RenderInput {
    std::vector<carddb::CardObject> objects;   // in drawing order
    std::vector<QString> captions;   // by entry slot; slot 0 is the card date
    std::vector<QString> values;     // by entry slot; slot 0 in display form
    // FIELDINDEX → entry slot; unmapped indexes give slot 0.
    std::array<int, MaxFieldSlots> slotForFieldIndex{};
    std::array<RenderPhoto, 2> photos;   // photo objects 1 and 2
    QSize cardSize;   // the design's card size, thousandths of an inch; empty when unknown
    long long serial = 0;
    DateStyle dateStyle = DateStyle::Short;
    // Graphics are found under this directory followed directly by their
    // stored name.
    QString photoDirectory;

    QString value(int slot) const
    {
        return slot >= 0 && slot < static_cast<int>(values.size()) ? values[static_cast<size_t>(slot)] : QString();
    }
    int slotOf(int fieldIndex) const
    {
        return fieldIndex >= 0 && fieldIndex < MaxFieldSlots ? slotForFieldIndex[static_cast<size_t>(fieldIndex)] : 0;
    }
};

} // namespace render
