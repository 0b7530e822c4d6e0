#pragma once

namespace platform {
class Reporter;
}
namespace printing {
class PrinterSelector;
}

namespace workstation {

class WorkstationSession;

// Prints the card in hand with the record as typed on the session's printer
// (selector is asked when none is chosen yet). On failure shows "Problem
// attempting to print this card." and returns false.
bool PrintSessionCard(WorkstationSession& session, printing::PrinterSelector* selector, platform::Reporter& reporter);

} // namespace workstation
