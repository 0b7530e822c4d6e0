#pragma once

#include "cli/CliContext.h"

namespace cli {

// validate NAME --serial N
// Runs the barcode and magnetic stripe checks on a record and prints their
// messages; 1 when any check fails.
int ValidateCommand(CliContext& ctx);

} // namespace cli
