#include "cli/ValidateCommand.h"

#include "cardstore/RecordStore.h"
#include "cli/CommandSupport.h"
#include "cli/LoadedCard.h"
#include "render/encoding/CardValidity.h"

namespace cli {

int ValidateCommand(CliContext& ctx)
{
    const auto opts = Options(ctx, {.flags = {}, .valued = {QStringLiteral("--serial")}}, 1);
    if (!opts)
        return 2;
    if (!opts->value(QStringLiteral("--serial")))
        return ctx.usageError();
    const auto serial = ParseSerial(*opts->value(QStringLiteral("--serial")));
    if (!serial)
        return Failed(ctx, serial.error());

    LoadedCard card(ctx);
    if (!card.load(opts->positional().first()))
        return 1;
    cardstore::CardState& s = card.state();
    const cardstore::CardEnv& env = card.env();
    s.currentSerial = serial.value();
    if (!cardstore::LoadRecordBySerial(s, env, serial.value()))
        return 1;

    return render::CardValidity::Read(env).check(s, env.reporter) ? 0 : 1;
}

} // namespace cli
