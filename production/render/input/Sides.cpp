/*
 * Maps a typed side name to Sides, ignoring surrounding blanks and case; ByPrintSide is never
 * produced here.
 */
#include "render/input/Sides.h"

namespace render {

std::optional<Sides> ParseSides(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("front"))
        return Sides::Front;
    if (t == QLatin1String("back"))
        return Sides::Back;
    if (t == QLatin1String("both"))
        return Sides::Both;
    return std::nullopt;
}

} // namespace render
