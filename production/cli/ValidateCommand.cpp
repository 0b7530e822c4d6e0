/*
 * Checks one record of a card: with --serial required, it loads the card and the record into the
 * state, then runs the barcode checks on the card's render input and the magnetic stripe checks
 * with the stripe settings from the program ini. Both checks always run, each reporting its own
 * problems through the reporter, and the exit status is 0 only when both pass.
 */
#include "cli/ValidateCommand.h"

#include "cardstore/CardRenderInput.h"
#include "cli/CommandSupport.h"
#include "cli/LoadedCard.h"
#include "cardstore/RecordStore.h"
#include "settings/ProgramSettings.h"
#include "render/barcodes/BarcodeValidation.h"
#include "render/encoding/MagneticStripe.h"
#include "render/encoding/MagstripeSettings.h"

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

    // ValidateBarcodes returns an int; only 1 counts as a pass.
    const bool barcodes = render::ValidateBarcodes(cardstore::CardRenderInput(s), env.reporter) == 1;
    const render::StripeEnv stripeEnv{
        env.reporter,
        render::MagstripeSettings::Read(settings::ProgramSettings(env.registry.home().programIni()).magstripe()),
        env.regional.countryCode};
    const bool stripes = render::ValidateStripes(s, stripeEnv);
    // Both results were computed above, so a barcode failure does not skip the stripe messages.
    return barcodes && stripes ? 0 : 1;
}

} // namespace cli
