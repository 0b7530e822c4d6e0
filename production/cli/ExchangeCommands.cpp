#include "cli/ExchangeCommands.h"

#include "cli/CommandSupport.h"
#include "cli/LoadedCard.h"
#include "exchange/InterfaceGrid.h"
#include "exchange/UniversalInterface.h"

namespace cli {

namespace {

QStringList Captions(const cardstore::CardState& s)
{
    QStringList captions;
    for (int k = 0; k < s.userFieldCount && k < cardstore::MaxSlots; ++k)
        captions << s.fields.captions[k];
    return captions;
}

} // namespace

int InterfaceCommand(CliContext& ctx)
{
    const auto opts = Options(ctx, {}, 1);
    if (!opts)
        return 2;
    LoadedCard card(ctx);
    if (!card.load(opts->positional().first()))
        return 1;
    cardstore::CardState& s = card.state();
    exchange::UniversalInterface face(s, card.env());
    if (!face.config().active)
        return Failed(ctx, QStringLiteral("The data interface of card \"%1\" is not active.").arg(s.cardName));
    exchange::InterfaceGrid grid(Captions(s));
    const exchange::PollResult result = face.PollImportFile(grid);
    for (const exchange::TakenRecord& r : result.taken)
        ctx.out << QString::asprintf("%08lld", r.serial) << '\t' << exchange::StatusText(r.status) << '\t' << r.key << Qt::endl;
    switch (result.outcome) {
    case exchange::PollResult::Outcome::Done:
        return 0;
    case exchange::PollResult::Outcome::NoKeySlot:
        return Failed(ctx, QStringLiteral("KeyID \"%1\" names no field of card \"%2\" that records keep.")
                               .arg(face.config().keyId, s.cardName));
    case exchange::PollResult::Outcome::Cancelled:
    case exchange::PollResult::Outcome::Failed:
        break;
    }
    return 1;   // the message is out already
}

} // namespace cli
