#pragma once

#include <QString>

#include <optional>

namespace render {

// The sides of a card that are drawn or printed.
enum class Sides {
    ByPrintSide,   // PrintSide of section Print decides
    Front,
    Back,
    Both,
};

// "front", "back", "both" (any case); nullopt for anything else.
std::optional<Sides> ParseSides(const QString& text);

} // namespace render
