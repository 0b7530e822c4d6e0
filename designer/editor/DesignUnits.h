#pragma once

#include "carddb/Schema.h"
#include "editor/DesignTables.h"

#include <QRectF>

#include <cmath>

// The one place where surface pixels become card lengths: whole millimetres
// from the card's top-left corner as the card database stores them, and the
// thousandths of an inch the production program draws in.
namespace editor {

struct CardMillimetres {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const CardMillimetres&) const = default;
};

// Int(v + 0.5) as the designer rounds.
inline int RoundHalfUp(double v) { return int(std::floor(v + 0.5)); }

inline CardMillimetres ToCardMillimetres(const QRectF& pixels, double scaleX, double scaleY)
{
    return {RoundHalfUp((pixels.left() - CardOriginX) / scaleX), RoundHalfUp((pixels.top() - CardOriginY) / scaleY),
            RoundHalfUp(pixels.width() / scaleX), RoundHalfUp(pixels.height() / scaleY)};
}

inline int MillimetresToThou(int millimetres) { return carddb::MmToThou(millimetres); }

// On-screen font size: points × surface magnification, half up, at least 1.
inline int ScreenFontSize(double points, double magnification)
{
    return std::max(1, RoundHalfUp(points * magnification));
}

} // namespace editor
