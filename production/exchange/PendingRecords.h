#pragma once

#include "exchange/ExchangeRecords.h"
#include "exchange/InterfaceGrid.h"

#include <QSet>

#include <vector>

// What the interface screen does with its grid besides polling: listing the
// records that wait for printing and choosing the "Ready" rows to print.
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

} // namespace exchange
