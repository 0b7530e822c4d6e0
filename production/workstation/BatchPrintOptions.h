#pragma once

#include "settings/ProgramSettings.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace cardstore {
struct EntryData;
struct LoadedDesign;
}

// The choices of the print options dialog of the database screen.
namespace workstation {

struct BatchPrintOptions {
    enum class Cards { All, Selected, Between, Matching };
    Cards cards = Cards::All;
    long long from = 0;   // Between: serials from … to, both included
    long long to = 0;
    int matchSlot = 0;    // Matching: the entry slot whose value starts with matchText
    QString matchText;
    int printTime = 45;   // seconds waited after each card
    int pauseAfter = 100; // pause every so many cards; -1 after every card
};

// PrintTime and PauseAfter, or when missing 45 seconds and 100 cards for the
// single-card paper type (PageLayout Index 0), else 10 seconds and 10000 cards.
BatchPrintOptions DefaultPrintOptions(const settings::ProgramSettings& settings);
// The print time as stored: its absolute value; below 1 becomes 10, above
// 199 becomes 200.
int ClampPrintTime(int seconds);
// The pause interval as stored: below 1 becomes -1, above 9999 becomes 10000.
int ClampPauseAfter(int cards);
// Clamps both and writes them to PrintTime and PauseAfter.
platform::Status StorePrintOptions(settings::ProgramSettings& settings, BatchPrintOptions& options);

// The fields "cards which match" offers: "Date+" (the card date, slot 0),
// then every other slot caption that is not "Date+".
struct MatchField {
    QString caption;
    int slot = 0;
};
std::vector<MatchField> MatchFields(const cardstore::LoadedDesign& design, const cardstore::EntryData& entry);

} // namespace workstation
