/*
 * Reads the barcode and magnetic-stripe settings once, then checks records against them.
 */
#include "render/encoding/CardValidity.h"

#include "cardstore/CardRenderInput.h"
#include "render/encoding/MagneticStripe.h"
#include "settings/ProgramSettings.h"

namespace render {

CardValidity CardValidity::Read(const cardstore::CardEnv& env)
{
    const settings::ProgramSettings ini(env.registry.home().programIni());
    CardValidity v;
    v.m_barcodes = BarcodeCheck{ReadBarcodeSettings(ini.barcode()), env.regional};
    v.m_stripes = MagstripeSettings::Read(ini.magstripe());
    return v;
}

bool CardValidity::check(const cardstore::CardState& card, platform::Reporter& reporter) const
{
    const render::RenderInput input = cardstore::CardRenderInput(card);
    // Both checks run before their results are combined, so a record that fails the barcodes still
    // gets its stripe messages; only a barcode result of 1 counts as passed.
    const bool barcodes = ValidateBarcodes(input, m_barcodes, reporter) == 1;
    const bool stripes = ValidateStripes(input, StripeEnv{reporter, m_stripes, m_barcodes.regional.countryCode});
    return barcodes && stripes;
}

} // namespace render
