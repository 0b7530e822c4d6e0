#pragma once

#include "cli/CliContext.h"

namespace cli {

// render NAME --serial N --out FILE [--dpi 300] [--sides front|back|both]
// Draws the card filled with record N onto a white picture of the card's
// size (both sides: twice as wide, the back beside the front) and writes it
// to FILE in the format its extension names (PNG when none). Exit status 0,
// 1 on failure (message on standard error), 2 on bad usage.
int RenderCommand(CliContext& ctx);

} // namespace cli
