#pragma once

#include "cli/CliContext.h"

// The commands on the card records of one card. Each returns the exit status:
// 0 success, 1 failure (the message on standard error), 2 bad usage.
namespace cli {

// save NAME [--serial N] [--set CAPTION=VALUE]... [--photo FILE | --scan DEVICE]
//      [--photo2 FILE] [--status N] [--overwrite]
// A new card saved as a record; prints its serial. --scan takes photo A from
// the scanner device.
int SaveCommand(CliContext& ctx);
// show NAME SERIAL [--json]
int ShowCommand(CliContext& ctx);
// records NAME [--in CAPTION --for TEXT] [--json]
int RecordsCommand(CliContext& ctx);
// delete NAME SERIAL
int DeleteCommand(CliContext& ctx);
// next-serial NAME
int NextSerialCommand(CliContext& ctx);

} // namespace cli
