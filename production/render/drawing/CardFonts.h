#pragma once

#include "render/drawing/DeviceMapping.h"

#include <QFont>
#include <QHash>
#include <QString>

namespace render {

// A font as the card asks for it, in logical units.
struct FontSpec {
    QString face;
    // Thousandths of an inch. Negative: the character (em) height, the
    // normal-printing form; positive: the cell height (ascent + descent),
    // the compatible-printing form; 0: the default font's cell height.
    int height = 0;
    int weight = 400;   // 100 to 900
    bool italic = false;
    bool underline = false;
};

// The cell height of the default font (Arial, weight 400).
constexpr int DefaultFontHeight = 125;

// (points + fontPlus × 0.01) × 1000 / 72, truncated toward zero: negated in
// normal printing (a character height), positive in compatible printing (a
// cell height). fontPlus is in hundredths of a point.
int FontHeight(double points, int fontPlus, bool compatible);

// The weight of bold text for the Bold setting: 1 → 700, 2 → 800, 3 → 900,
// anything else → 600.
int BoldWeight(int boldSetting);

// Turns font descriptions (FontSpec) into device fonts (pixel sizes in device units) for one
// drawing; remembers the cell-height ratio of each face it measured.
class CardFonts {
public:
    explicit CardFonts(const DeviceMapping& mapping) : m_mapping(mapping) {}

    QFont font(const FontSpec& wanted);

private:
    // (ascent + descent) / em height of the face, weight and slant.
    double cellRatio(const QFont& font);

    DeviceMapping m_mapping;
    QHash<QString, double> m_cellRatios;
};

} // namespace render
