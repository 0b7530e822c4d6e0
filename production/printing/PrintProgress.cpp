/*
 * Builds the progress texts; for example QueuingCardText(2, 4) gives "Queuing card 2 of 4".
 */
#include "printing/PrintProgress.h"

namespace printing {

QString PrintingCardText() { return QStringLiteral("Printing card\n\nPlease Wait ..."); }

QString QueuingCardText(int cardPosition, int cardsPerPage)
{
    return QString::asprintf("Queuing card %d of %d\n\nPlease Wait ...", cardPosition, cardsPerPage);
}

QString BatchCardText(long long number) { return QString::asprintf("Printing card %lld\n\nPlease Wait ...", number); }

} // namespace printing
