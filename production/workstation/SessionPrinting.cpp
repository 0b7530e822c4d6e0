/*
 * Prints the session's card on the session's printer. The print flags are read from the registry
 * on each call, and a failure is reported to the user.
 */
#include "workstation/SessionPrinting.h"

#include "platform/core/Reporter.h"
#include "printing/CardPrinting.h"
#include "printing/PrintSettings.h"
#include "workstation/EntryTexts.h"
#include "workstation/WorkstationSession.h"

namespace workstation {

bool PrintSessionCard(WorkstationSession& session, printing::PrinterSelector* selector, platform::Reporter& reporter)
{
    const printing::CardJob job{.card = session.card(),
                                .env = session.env(),
                                .selector = selector,
                                .flags = printing::ReadPrintFlags(session.env().registry)};
    if (printing::PrintOnPrinter(session.print(), job))
        return true;
    // The message uses the internal caption and no icon. The caller only learns false.
    reporter.show(platform::Message{platform::InternalCaption(), PrintProblemText(), platform::Message::Icon::None});
    return false;
}

} // namespace workstation
