/*
 * Converts card font requests into device fonts. FontHeight and BoldWeight derive the stored
 * height and weight. CardFonts::font scales the height through DeviceMapping and turns a cell
 * height into an em pixel size by dividing by the face's measured cell ratio, cached per family,
 * weight and slant.
 */
#include "render/drawing/CardFonts.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace render {

int FontHeight(double points, int fontPlus, bool compatible)
{
    // Example: 10 points with fontPlus 50 gives 10.5 × 1000 / 72 = 145.83, truncated to 145, and
    // normal printing returns -145.
    const double height = std::trunc((points + fontPlus * 0.01) * 1000.0 / 72.0);
    // The clamp keeps extreme point sizes from overflowing the int cast.
    const int h = static_cast<int>(std::clamp(height, -1.0e6, 1.0e6));
    return compatible ? h : -h;
}

int BoldWeight(int boldSetting)
{
    switch (boldSetting) {
    case 1: return 700;
    case 2: return 800;
    case 3: return 900;
    default: return 600;
    }
}

QFont CardFonts::font(const FontSpec& wanted)
{
    QFont f(wanted.face.isEmpty() ? QStringLiteral("Arial") : wanted.face);
    f.setWeight(static_cast<QFont::Weight>(std::clamp(wanted.weight, 100, 900)));
    f.setItalic(wanted.italic);
    f.setUnderline(wanted.underline);
    f.setStrikeOut(false);
    // Layout from the outlines alone, so that every device breaks and
    // places text alike.
    f.setHintingPreference(QFont::PreferNoHinting);

    const int height = wanted.height == 0 ? DefaultFontHeight : wanted.height;
    double pixels = m_mapping.lengthY(std::abs(height));
    // A positive height is a cell height, so dividing by the cell ratio gives the em size that
    // setPixelSize takes. Example: 125 thou at 96 dpi is 12 px, and over a ratio of 1.15 that is
    // 10.4, rounded to 10.
    if (height > 0)
        pixels /= cellRatio(f);
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    return f;
}

double CardFonts::cellRatio(const QFont& font)
{
    const QString key = font.family() + QLatin1Char('|') + QString::number(font.weight())
                        + (font.italic() ? QLatin1String("|i") : QLatin1String("|n"));
    const auto found = m_cellRatios.constFind(key);
    if (found != m_cellRatios.constEnd())
        return found.value();
    constexpr int Reference = 1000;
    QFont probe(font);
    probe.setPixelSize(Reference);
    const QFontMetricsF metrics(probe);
    double ratio = (metrics.ascent() + metrics.descent()) / Reference;
    // A ratio outside 0.1 to 10, or NaN, is replaced by 1, so a broken metric cannot distort the
    // size.
    if (!(ratio > 0.1 && ratio < 10.0))
        ratio = 1.0;
    m_cellRatios.insert(key, ratio);
    return ratio;
}

} // namespace render
