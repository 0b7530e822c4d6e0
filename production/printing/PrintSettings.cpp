#include "printing/PrintSettings.h"

#include "carddb/Schema.h"
#include "cardstore/CardRegistry.h"
#include "platform/core/ProfileFile.h"
#include "printing/LayoutSettings.h"
#include "render/barcodes/BarcodeSettings.h"
#include "settings/ProgramSettings.h"


namespace printing {

namespace {

const QString Print = QStringLiteral("Print");

platform::ProfileFile ProgramIni(const cardstore::CardRegistry& registry)
{
    return platform::ProfileFile(registry.home().programIni());
}

} // namespace

int ReadPrintMode(const cardstore::CardRegistry& registry)
{
    return settings::ProgramSettings(registry.home().programIni()).printMode();
}

int ReadPrintSide(const cardstore::CardRegistry& registry)
{
    return settings::ProgramSettings(registry.home().programIni()).printSide();
}

QPoint ReadPrinterOffsets(const cardstore::CardRegistry& registry)
{
    const auto values = settings::ProgramSettings(registry.home().programIni()).printerSettings().values;
    return QPoint(carddb::MmToThou(values[0]), carddb::MmToThou(values[1]));
}

bool ReadDualStation(const cardstore::CardRegistry& registry)
{
    return ProgramIni(registry).readInt(Print, QStringLiteral("DualStation"), 0) != 0;
}

DrawFlags ReadDrawFlags(const cardstore::CardRegistry& registry)
{
    const platform::ProfileFile ini = ProgramIni(registry);
    return DrawFlags{
        .tempCard = ini.readInt(Print, QStringLiteral("TempCard"), 0) == 1,
        .tempText = ini.readInt(Print, QStringLiteral("TempText"), 0) == 1,
        .barcodeBearers = render::ReadBarcodeBearers(ini.path()),
    };
}

render::DrawSettings ReadCardDrawSettings(const cardstore::CardEnv& env, const cardstore::CardState& card,
                                          const DrawFlags& flags)
{
    render::DrawSettings s = render::ReadDrawSettings(env.registry.home().programIni());
    s.regional = env.regional;
    s.tempCard = flags.tempCard;
    s.tempText = flags.tempText;
    s.barcodeBearers = flags.barcodeBearers;
    const QString name = card.settingsCardName.isEmpty() ? card.cardName : card.settingsCardName;
    s.temporaryText = render::TemporaryCardText{env.registry.ReadTempCardText(name),
                                                env.registry.ReadTempCardFontSize(name),
                                                static_cast<uint32_t>(env.registry.ReadTempCardTextColor(name))};
    return s;
}

PrintState StartPrintState(const cardstore::CardRegistry& registry)
{
    PrintState state;
    state.placement.layout = LayoutInThousandths(ReadCurrentLayout(registry));
    const QPoint offsets = ReadPrinterOffsets(registry);
    state.placement.printerOffsetX = offsets.x();
    state.placement.printerOffsetY = offsets.y();
    state.placement.printMode = render::PrintModeOfCode(ReadPrintMode(registry));
    return state;
}

} // namespace printing
