#pragma once

#include "cli/CliContext.h"

namespace cli {

// print NAME (--serials A-B | --serial N ...) (--pdf FILE | --printer QUEUE)
//       [--layout "l,t,hg,vg,w,h,rows,cols" | --paper KEY] [--mode 0|1|3]
//       [--start-position P] [--sides front|back|both]
// Prints records of the card as the database screen's batch does: one print
// document per sheet (per card with one card per page), flushed at the end,
// a progress line per card on standard error. --serials A-B prints the
// records from A to B in serial order and resets print statuses 1 and 2 to
// 0; --serial N (repeatable) prints those records in the order given. The
// layout, print mode and sides default to the program ini's (CurrentLayout,
// PrintMode, PrintSide); --paper reads a paper type's layout without making
// it the layout in force. --pdf writes each print document to its own file:
// FILE, then FILE with "-2", "-3" … before the extension; their paths are
// printed on standard output. Exit status 0; 1 when a record could not be
// read or printing failed (the run goes on past unreadable records); 2 on
// bad usage.
int PrintCommand(CliContext& ctx);

} // namespace cli
