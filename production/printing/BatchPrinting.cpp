#include "printing/BatchPrinting.h"

#include "cardstore/PhotoReadAhead.h"
#include "cardstore/RecordStore.h"
#include "platform/core/MemoryReuse.h"
#include "platform/core/Reporter.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace printing {

namespace {

// Records listed per query while walking a serial range.
constexpr int RangeChunk = 500;

enum class StatusReset { Keep, ReadyToNothing };

// The record's print status 0, written back with the rest of the row as it is.
platform::Status ResetPrintStatus(cardstore::RecordState& card, long long serial)
{
    auto set = card.records->SetPrintStatus(serial, 0);
    if (!set)
        return platform::Fail(set.error());
    if (!set.value())
        return platform::Fail(QStringLiteral("Problem reading this cards details."));
    return {};
}

void Report(const CardJob& job, const QString& text)
{
    job.env.reporter.show(platform::Message{platform::ProgramCaption(), text, platform::Message::Icon::None});
}

// Loads and prints one record, its photos read ahead; false ends the run.
bool PrintRecord(PrintState& state, const CardJob& job, long long serial, StatusReset reset, BatchOutcome& outcome,
                 BatchPacing* pacing, cardstore::PhotoReadAhead& ahead)
{
    cardstore::CardState& card = job.card;
    if (pacing && !pacing->beforeCard(serial))
        return false;
    if (job.progress)
        job.progress->show(BatchCardText(serial));
    card.currentSerial = serial;
    const std::optional<cardstore::RecordPhotos> photos = ahead.take(serial);
    if (!cardstore::LoadRecordBySerial(card, job.env, serial, photos ? &*photos : nullptr)) {
        Report(job, ReadProblemText());
        outcome.unreadable.push_back(serial);
        if (job.progress)
            job.progress->close();
        return true;
    }
    if (pacing && !pacing->shouldPrint(card)) {
        outcome.skipped.push_back(serial);
        if (job.progress)
            job.progress->close();
        return true;
    }
    if (reset == StatusReset::ReadyToNothing && (card.printStatus == 1 || card.printStatus == 2)) {
        if (auto written = ResetPrintStatus(card, serial); written) {
            card.printStatus = 0;
        } else {
            Report(job, written.error());
            outcome.statusNotReset.push_back(serial);
        }
    }
    const platform::Status printed = PrintOnPrinter(state, job);
    if (job.progress)
        job.progress->close();
    if (!printed) {
        outcome.stopped = printed.error();
        return false;
    }
    if (!state.printer) {
        outcome.stopped = QStringLiteral("No printer has been chosen.");
        return false;
    }
    ++outcome.printed;
    return !pacing || pacing->afterCard(serial, outcome.printed);
}

// Prints the records of serials in that order, the next records' photos
// read on a second thread meanwhile; false when the run ended.
bool PrintSerials(PrintState& state, const CardJob& batch, const std::vector<long long>& serials, StatusReset reset,
                  BatchOutcome& outcome, BatchPacing* pacing)
{
    cardstore::PhotoReadAhead ahead(batch.card, batch.env.registry, serials,
                                    {.photoDpi = PhotoPrintDpi});
    for (const long long serial : serials)
        if (!PrintRecord(state, batch, serial, reset, outcome, pacing, ahead))
            return false;
    return true;
}

// Runs print with a copy of job marked batch printing, then flushes the
// document. The card in hand is left as a record load leaves it.
template <class Run>
BatchOutcome RunBatch(PrintState& state, const CardJob& job, Run run)
{
    // Every card decodes and scales its photos into blocks of the same sizes.
    platform::KeepLargeBlocksForReuse();
    // Record files are looked for once per directory, not per record.
    const cardstore::RecordRun records(job.card);
    BatchOutcome outcome;
    CardJob batch = job;
    batch.screens.batchPrinting = true;
    // Read once for the run: the drawing settings and the graphics.
    const render::DrawSettings settings =
        job.drawSettings ? *job.drawSettings : ReadCardDrawSettings(job.env, job.card, job.flags);
    render::GraphicCache graphics;
    batch.drawSettings = &settings;
    if (!batch.graphics)
        batch.graphics = &graphics;
    run(batch, outcome);
    cardstore::ReadPhotosInFull(job.card, job.env.registry);
    if (auto flushed = FlushPrintDocument(state); !flushed && outcome.stopped.isEmpty())
        outcome.stopped = flushed.error();
    return outcome;
}

} // namespace

QString ReadProblemText() { return QStringLiteral("Problem attempting to read this card."); }

BatchOutcome PrintSerialRange(PrintState& state, const CardJob& job, long long from, long long to, BatchPacing* pacing)
{
    return RunBatch(state, job, [&](const CardJob& batch, BatchOutcome& outcome) {
        if (!job.card.records) {
            outcome.stopped = QStringLiteral("The card \"%1\" has no records open.").arg(job.card.cardName);
            return;
        }
        long long next = std::max(from, 1LL);
        while (next <= to) {
            auto rows = job.card.records->AllRecords(next, RangeChunk);
            if (!rows) {
                outcome.stopped = rows.error();
                return;
            }
            // The serials first: loading a record refills the card's state.
            std::vector<long long> serials;
            for (const cardstore::RecordRow& row : rows.value())
                if (row.serial <= to)
                    serials.push_back(row.serial);
            if (!PrintSerials(state, batch, serials, StatusReset::ReadyToNothing, outcome, pacing))
                return;
            if (static_cast<int>(rows.value().size()) < RangeChunk || serials.size() < rows.value().size())
                return;
            next = rows.value().back().serial + 1;
        }
    });
}

BatchOutcome PrintMatching(PrintState& state, const CardJob& job, const cardstore::RecordQuery& query,
                           BatchPacing* pacing)
{
    return RunBatch(state, job, [&](const CardJob& batch, BatchOutcome& outcome) {
        if (!job.card.records) {
            outcome.stopped = QStringLiteral("The card \"%1\" has no records open.").arg(job.card.cardName);
            return;
        }
        // The serials first: loading a record refills the card's state.
        auto rows = job.card.records->FindRecords(query);
        if (!rows) {
            outcome.stopped = rows.error();
            return;
        }
        std::vector<long long> serials;
        serials.reserve(rows.value().size());
        for (const cardstore::RecordRow& row : rows.value())
            serials.push_back(row.serial);
        (void)PrintSerials(state, batch, serials, StatusReset::ReadyToNothing, outcome, pacing);
    });
}

BatchOutcome PrintSerialList(PrintState& state, const CardJob& job, const std::vector<long long>& serials,
                             BatchPacing* pacing)
{
    return RunBatch(state, job, [&](const CardJob& batch, BatchOutcome& outcome) {
        (void)PrintSerials(state, batch, serials, StatusReset::Keep, outcome, pacing);
    });
}

} // namespace printing
