#pragma once

#include "exchange/ExchangeRecords.h"
#include "exchange/InterfaceGrid.h"
#include "settings/ProgramSettings.h"

#include <QSet>

#include <vector>

// What the interface screen does with its grid besides polling: listing the
// records that wait for printing, choosing the "Ready" rows to print, and
// the print options of a batch.
namespace exchange {

// Rows listed at most.
constexpr int PendingLimit = 5000;

// Fills the grid from row 1 with the records whose print status is above 0
// (serial order): column 1 "Ready" for 1, "Photo required" for 2, two blanks
// otherwise. The row after them gets " " in column 0 and "%d Found" in
// column 1 and becomes the last row. Returns the number of records listed.
platform::Result<int> ListPendingRecords(ExchangeRecords& records, InterfaceGrid& grid);

// The serials of the rows Print badges prints, in row order: rows whose
// column 1 reads exactly "Ready" and whose column 0 is a serial from 1 to
// 99999999; with selectedOnly, only the rows in selected.
std::vector<long long> ReadySerials(const InterfaceGrid& grid, const QSet<int>& selected, bool selectedOnly);

// A card printed by Print badges needs no reprint any more.
platform::Status MarkPrinted(ExchangeRecords& records, long long serial);

// "Import print options": seconds a card takes to print and the cards
// between two pauses, from PrintTime and PauseAfter of section Print ("-2":
// 45 s and 100 cards with paper type Index 0, else 10 s and 10000 cards).
struct BatchPrintOptions {
    long long printTime = 45;
    long long pauseAfter = 100;
};
BatchPrintOptions ReadBatchPrintOptions(const settings::ProgramSettings& programSettings);
// Stores them as typed: the print time as its absolute value in 10 … 200
// (below 1 becomes 10), the pause interval in 1 … 10000 (below 1 becomes -1).
platform::Status WriteBatchPrintOptions(settings::ProgramSettings& programSettings, const BatchPrintOptions& typed);

// After each card of a batch run with the options dialog shown: the pause
// message for an interval of 1 or -1, else the print wait.
enum class AfterCard { Pause, Wait };
AfterCard AfterPrintedCard(const BatchPrintOptions& options);
QString BatchPausedText();   // "Batch printing paused.\n\nPress OK to continue"

} // namespace exchange
