// Record store timings at 10,000 and 1,000,000 records: next free serial,
// saving a record with a 40 KB photo, loading a record by serial and the
// database screen's prefix search. After the table: how the data was built,
// the prefix search's query plan and the goals at a million records.

#include "bench/RecordStoreData.h"

#include "cardstore/RecordFiles.h"
#include "cardstore/RecordStore.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include <unistd.h>

namespace bench {

namespace {

constexpr long long Small = 10'000;
constexpr long long Large = 1'000'000;

// The cards for the benchmark's record count; nullptr after reporting the
// failure to the benchmark.
CardSet* Cards(benchmark::State& state)
{
    auto cards = RecordStoreData::instance().cards(state.range(0));
    if (!cards) {
        state.SkipWithError(cards.error().toStdString().c_str());
        return nullptr;
    }
    return cards.value();
}

void Fail(benchmark::State& state, const QString& what)
{
    state.SkipWithError(what.toStdString().c_str());
}

// ---- next free serial --------------------------------------------------

void NextFreeSerialSteady(benchmark::State& state, LoadedCard& card, long long expected)
{
    auto& records = *card.state.records;
    for (auto _ : state) {
        auto next = records.NextFreeSerial(1, 1);
        benchmark::DoNotOptimize(next);
        if (!next || next.value() != expected) {
            Fail(state, QStringLiteral("NextFreeSerial gave %1, not %2").arg(next ? next.value() : -1).arg(expected));
            break;
        }
    }
}

void NextFreeSerialGapsNearEnd(benchmark::State& state)
{
    if (CardSet* cards = Cards(state))
        NextFreeSerialSteady(state, *cards->plain, cards->endGaps.front());
}

void NextFreeSerialGapInMiddle(benchmark::State& state)
{
    if (CardSet* cards = Cards(state))
        NextFreeSerialSteady(state, *cards->middle, cards->middleGap);
}

// The first call after the card was opened (or another program changed the
// records): reads every serial into the in-memory list.
void NextFreeSerialCold(benchmark::State& state)
{
    CardSet* cards = Cards(state);
    if (!cards)
        return;
    auto& records = *cards->plain->state.records;
    for (auto _ : state) {
        records.serialsChanged();
        auto next = records.NextFreeSerial(1, 1);
        benchmark::DoNotOptimize(next);
        if (!next || next.value() != cards->endGaps.front()) {
            Fail(state, QStringLiteral("NextFreeSerial failed"));
            break;
        }
    }
}

// Opening and starting the card, which includes the first NextFreeSerial.
void LoadCardCold(benchmark::State& state)
{
    CardSet* cards = Cards(state);
    if (!cards)
        return;
    auto& data = RecordStoreData::instance();
    LoadedCard& card = *cards->middle;
    for (auto _ : state) {
        state.PauseTiming();
        cardstore::CloseCard(card.state, data.env());
        state.ResumeTiming();
        auto loaded = cardstore::LoadCard(card.state, data.env(), card.name);
        if (!loaded || card.state.currentSerial != cards->middleGap) {
            Fail(state, QStringLiteral("LoadCard failed: ") + loaded.error() + data.reporter().last);
            break;
        }
    }
}

// ---- save --------------------------------------------------------------

// AddRecord of a card with a ~40 KB photo as a new card each time (the
// screens' "no record yet"): next free serial, row, photo file.
void SaveRecordWithPhoto(benchmark::State& state)
{
    CardSet* cards = Cards(state);
    if (!cards)
        return;
    auto& data = RecordStoreData::instance();
    cardstore::CardState& card = cards->saving->state;
    if (auto assigned = card.photo(1)->image.assign(data.photo()); !assigned) {
        Fail(state, assigned.error());
        return;
    }
    card.fields.values[1] = QStringLiteral("Benchmark");
    card.fields.values[2] = QStringLiteral("Saveton");
    const int shown = data.reporter().count;
    for (auto _ : state) {
        card.loadedRecord = -1;
        if (!cardstore::AddRecord(card, data.env()) || data.reporter().count != shown) {
            Fail(state, QStringLiteral("AddRecord failed: ") + data.reporter().last);
            break;
        }
    }
    const auto path = cardstore::RecordFilePath(card, card, data.env().registry, 1, card.currentSerial, QStringLiteral(".JPG"),
                                                {.createDirectories = false});
    state.counters["photo_KB"] = QFileInfo(path.path).size() / 1024.0;
}

// ---- load --------------------------------------------------------------

void LoadBySerial(benchmark::State& state, LoadedCard& card, const std::vector<long long>& serials, bool photo)
{
    auto& data = RecordStoreData::instance();
    const int shown = data.reporter().count;
    size_t next = 0;
    for (auto _ : state) {
        const long long serial = serials[next++ % serials.size()];
        card.state.currentSerial = serial;
        if (!cardstore::LoadRecordBySerial(card.state, data.env(), serial) || data.reporter().count != shown
            || (photo && card.state.photoAEmpty)) {
            Fail(state, QStringLiteral("LoadRecordBySerial(%1) failed: %2").arg(serial).arg(data.reporter().last));
            break;
        }
    }
}

void LoadRecordBySerialWithPhoto(benchmark::State& state)
{
    if (CardSet* cards = Cards(state))
        LoadBySerial(state, *cards->photo, cards->photoSerials, true);
}

// The same records on a card without a photo object: the database part.
void LoadRecordBySerialNoPhoto(benchmark::State& state)
{
    if (CardSet* cards = Cards(state))
        LoadBySerial(state, *cards->plain, cards->randomSerials, false);
}

// ---- search ------------------------------------------------------------

void Search(benchmark::State& state, const QString& text, qsizetype expectedRows)
{
    CardSet* cards = Cards(state);
    if (!cards)
        return;
    auto& records = *cards->plain->state.records;
    const cardstore::RecordQuery query{.column = 2, .text = text};
    for (auto _ : state) {
        auto rows = records.FindRecords(query);
        if (!rows || static_cast<qsizetype>(rows.value().size()) != expectedRows) {
            Fail(state, QStringLiteral("FindRecords(\"%1\") gave %2 rows, not %3")
                            .arg(text)
                            .arg(rows ? rows.value().size() : 0)
                            .arg(expectedRows));
            break;
        }
        benchmark::DoNotOptimize(rows);
    }
}

// "Smi*" on USERINFO2: 5 rows out of N, through the case-blind index.
void PrefixSearch(benchmark::State& state) { Search(state, QStringLiteral("Smi*"), 5); }

// "*mith": no prefix, so every row is read; for comparison.
void SearchWithoutPrefix(benchmark::State& state) { Search(state, QStringLiteral("*mith"), 5); }

void Register(const char* name, void (*function)(benchmark::State&), benchmark::TimeUnit unit, int maxIterations = 0)
{
    auto* b = benchmark::RegisterBenchmark(name, function);
    b->ArgName("N")->Arg(Small)->Arg(Large)->Unit(unit);
    if (maxIterations > 0)
        b->Iterations(maxIterations);
}

// ---- goals -------------------------------------------------------------

struct Goal {
    const char* benchmark;
    double limitMs;
};

const Goal Goals[] = {
    {"NextFreeSerial/gaps_near_end", 1.0},
    {"NextFreeSerial/gap_in_middle", 1.0},
    {"LoadRecordBySerial/photo", 1.0},
    {"LoadRecordBySerial/no_photo", 1.0},
    {"FindRecords/prefix", 50.0},
};

// The console table, remembering each benchmark's time per iteration in ms.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal (a reporter of one's own is not told the
    // --benchmark_color flag).
    GoalReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const double perUnit = run.GetAdjustedRealTime();
            double ms = perUnit;
            switch (run.time_unit) {
            case benchmark::kNanosecond: ms = perUnit / 1e6; break;
            case benchmark::kMicrosecond: ms = perUnit / 1e3; break;
            case benchmark::kMillisecond: break;
            case benchmark::kSecond: ms = perUnit * 1e3; break;
            }
            timesMs[run.benchmark_name()] = ms;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> timesMs;
};

void PrintSummary(const GoalReporter& reporter)
{
    std::printf("\nSetup and query plan:\n");
    for (const std::string& line : RecordStoreData::instance().notes())
        std::printf("  %s\n", line.c_str());
    std::printf("\nGoals at N = %lld (real time per operation):\n", Large);
    for (const Goal& goal : Goals) {
        const std::string name = std::string(goal.benchmark) + "/N:" + std::to_string(Large);
        const auto found = reporter.timesMs.find(name);
        if (found == reporter.timesMs.end()) {
            std::printf("  %-32s < %6.1f ms   not run\n", goal.benchmark, goal.limitMs);
            continue;
        }
        std::printf("  %-32s < %6.1f ms   %10.4f ms   %s\n", goal.benchmark, goal.limitMs, found->second,
                    found->second < goal.limitMs ? "PASS" : "FAIL");
    }
}

} // namespace

} // namespace bench

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    using namespace bench;
    Register("NextFreeSerial/gaps_near_end", NextFreeSerialGapsNearEnd, benchmark::kMicrosecond);
    Register("NextFreeSerial/gap_in_middle", NextFreeSerialGapInMiddle, benchmark::kMicrosecond);
    Register("NextFreeSerial/cold", NextFreeSerialCold, benchmark::kMillisecond, 5);
    Register("LoadCard/cold", LoadCardCold, benchmark::kMillisecond, 5);
    Register("SaveRecord/photo_40KB", SaveRecordWithPhoto, benchmark::kMillisecond);
    Register("LoadRecordBySerial/photo", LoadRecordBySerialWithPhoto, benchmark::kMicrosecond);
    Register("LoadRecordBySerial/no_photo", LoadRecordBySerialNoPhoto, benchmark::kMicrosecond);
    Register("FindRecords/prefix", PrefixSearch, benchmark::kMicrosecond);
    Register("FindRecords/no_prefix", SearchWithoutPrefix, benchmark::kMillisecond, 3);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
