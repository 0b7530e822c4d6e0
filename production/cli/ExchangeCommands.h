#pragma once

#include "cli/CliContext.h"

// The commands that bring card records in from other systems. Each returns
// the exit status: 0 success, 1 failure (the message on standard error), 2
// bad usage.
namespace cli {

// interface NAME
// One poll of the card's import file; one line per record taken: serial,
// status text and key, tab-separated.
int InterfaceCommand(CliContext& ctx);

// import NAME FILE [--sheet N] [--start N] [--inc N] [--dry-run]
// Imports a worksheet of a .xls, .xlsx or .csv file as new records; prints
// one line per record (serial and values, tab-separated). --dry-run writes
// nothing.
int ImportCommand(CliContext& ctx);

} // namespace cli
