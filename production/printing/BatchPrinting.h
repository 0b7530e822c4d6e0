#pragma once

#include "printing/CardPrinting.h"

#include <QString>

#include <vector>

// Printing many records of the loaded card in one run, as the database
// screen's batch does, without its window and waits: each record is loaded,
// printed at the next position (batch printing set, so the per-card text is
// the batch's own), and the document is flushed at the end.
namespace printing {

struct BatchOutcome {
    int printed = 0;
    std::vector<long long> skipped;      // records the pacing chose not to print
    std::vector<long long> unreadable;   // records skipped: they could not be read
    // Why the run stopped before its end (printing failed, the records
    // could not be listed). Empty: it ran to the end.
    QString stopped;
    // A print status that could not be reset; the card was printed.
    std::vector<long long> statusNotReset;

    bool ok() const { return unreadable.empty() && stopped.isEmpty() && statusNotReset.empty(); }
};

// "Problem attempting to read this card."
QString ReadProblemText();

// What a run with a window around it adds: stopping, skipping and waiting.
class BatchPacing {
public:
    virtual ~BatchPacing() = default;
    // Before a record is loaded; false ends the run there.
    virtual bool beforeCard(long long serial) = 0;
    // The record is loaded; false skips it unprinted.
    virtual bool shouldPrint(const cardstore::CardState& card) = 0;
    // After the run's ordinal-th record (from 1) was printed; false ends the
    // run.
    virtual bool afterCard(long long serial, int ordinal) = 0;
};

// The records with serials from `from` to `to`, in serial order (serials
// without a record are not part of the run). A record whose print status is
// 1 or 2 gets status 0, written back, before it is printed.
BatchOutcome PrintSerialRange(PrintState& state, const CardJob& job, long long from, long long to,
                              BatchPacing* pacing = nullptr);

// The records query finds, in serial order, with the print status reset as
// for a range.
BatchOutcome PrintMatching(PrintState& state, const CardJob& job, const cardstore::RecordQuery& query,
                           BatchPacing* pacing = nullptr);

// The given serials in the order given; print statuses stay as they are.
BatchOutcome PrintSerialList(PrintState& state, const CardJob& job, const std::vector<long long>& serials,
                             BatchPacing* pacing = nullptr);

} // namespace printing
