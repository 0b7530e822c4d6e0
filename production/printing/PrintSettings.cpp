/*
 * Reads the printing values from the program ini, which Ini opens anew for each read.
 * StartPrintState combines them into a run's first PrintState: the current layout in thousandths,
 * the printer offsets and the print mode.
 */
#include "printing/PrintSettings.h"

#include "carddb/Schema.h"
#include "cardstore/CardRegistry.h"
#include "printing/LayoutSettings.h"
#include "settings/ProgramSettings.h"


namespace printing {

namespace {

settings::ProgramSettings Ini(const cardstore::CardRegistry& registry)
{
    return settings::ProgramSettings(registry.home().programIni());
}

} // namespace

int ReadPrintMode(const cardstore::CardRegistry& registry)
{
    return Ini(registry).printMode();
}

int ReadPrintSide(const cardstore::CardRegistry& registry)
{
    return Ini(registry).printSide();
}

QPoint ReadPrinterOffsets(const cardstore::CardRegistry& registry)
{
    const auto values = Ini(registry).printerSettings().values;
    // The first two printer-settings values are the X and Y offsets in millimetres, converted here
    // to thousandths of an inch.
    return QPoint(carddb::MmToThou(values[0]), carddb::MmToThou(values[1]));
}

PrintFlags ReadPrintFlags(const cardstore::CardRegistry& registry)
{
    const settings::ProgramSettings ini = Ini(registry);
    return PrintFlags{
        .tempCard = ini.tempCard(),
        .tempText = ini.tempText(),
        .barcodeBearers = ini.barcode().bearers,
        .dualStation = ini.dualStation(),
    };
}

render::DrawSettings ReadCardDrawSettings(const cardstore::CardEnv& env, const cardstore::LoadedDesign& card,
                                          const PrintFlags& flags)
{
    // The ini's draw settings are overlaid with the regional settings and the flags.
    render::DrawSettings s = render::ReadDrawSettings(Ini(env.registry));
    s.regional = env.regional;
    s.tempCard = flags.tempCard;
    s.tempText = flags.tempText;
    s.barcodeBearers = flags.barcodeBearers;
    // The temporary card text is looked up under settingsCardName when that is set, otherwise
    // under cardName.
    const QString name = card.settingsCardName.isEmpty() ? card.cardName : card.settingsCardName;
    s.temporaryText = render::TemporaryCardText{env.registry.ReadTempCardText(name),
                                                env.registry.ReadTempCardFontSize(name),
                                                static_cast<uint32_t>(env.registry.ReadTempCardTextColor(name))};
    return s;
}

PrintState StartPrintState(const cardstore::CardRegistry& registry)
{
    // Fields not set here keep PrintState's defaults.
    PrintState state;
    state.placement.layout = LayoutInThousandths(ReadCurrentLayout(registry));
    const QPoint offsets = ReadPrinterOffsets(registry);
    state.placement.printerOffsetX = offsets.x();
    state.placement.printerOffsetY = offsets.y();
    state.placement.printMode = render::PrintModeOfCode(ReadPrintMode(registry));
    return state;
}

} // namespace printing
