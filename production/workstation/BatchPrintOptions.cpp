/*
 * Turns the stored print-time and pause settings into the batch print dialog's defaults, clamps
 * edited values before writing them back, and lists the fields offered for matching cards. Missing
 * settings fall back by paper type. A store writes the print time first and stops at the first
 * failure.
 */
#include "workstation/BatchPrintOptions.h"

#include "cardstore/CardState.h"

#include <cstdlib>

namespace workstation {

namespace {
// Either setting equal to this value gets the paper-type default.
constexpr int Missing = -2;
const QString DateCaption = QStringLiteral("Date+");
} // namespace

BatchPrintOptions DefaultPrintOptions(const settings::ProgramSettings& settings)
{
    const bool singleCard = settings.paperTypeIndex() == 0;
    BatchPrintOptions options;
    const int time = settings.printTime();
    const int pause = settings.pauseAfter();
    // Example: a missing time with paper type 2 gives 10 seconds. A stored 30 is kept as is, with
    // no clamping.
    options.printTime = time == Missing ? (singleCard ? 45 : 10) : time;
    options.pauseAfter = pause == Missing ? (singleCard ? 100 : 10000) : pause;
    return options;
}

int ClampPrintTime(int seconds)
{
    // Examples: -5 gives 5, 0 gives 10, 250 gives 200.
    const int t = std::abs(seconds);
    if (t < 1)
        return 10;
    return t > 199 ? 200 : t;
}

int ClampPauseAfter(int cards)
{
    // 0 or below gives -1 (a pause after every card); 12000 gives 10000.
    if (cards < 1)
        return -1;
    return cards > 9999 ? 10000 : cards;
}

platform::Status StorePrintOptions(settings::ProgramSettings& settings, BatchPrintOptions& options)
{
    options.printTime = ClampPrintTime(options.printTime);
    options.pauseAfter = ClampPauseAfter(options.pauseAfter);
    // PauseAfter is not written if PrintTime fails, but options already holds both clamped values.
    if (auto written = settings.writePrintTime(options.printTime); !written)
        return written;
    return settings.writePauseAfter(options.pauseAfter);
}

std::vector<MatchField> MatchFields(const cardstore::LoadedDesign& design, const cardstore::EntryData& entry)
{
    // "Date+" always comes first as slot 0. The loop skips slot 0 and any other "Date+" caption,
    // so it never appears twice.
    std::vector<MatchField> fields{{DateCaption, 0}};
    for (int slot = 0; slot < design.userFieldCount && slot < cardstore::MaxSlots; ++slot) {
        const QString& caption = entry.fields.captions[static_cast<size_t>(slot)];
        if (slot != 0 && caption != DateCaption)
            fields.push_back({caption, slot});
    }
    return fields;
}

} // namespace workstation
