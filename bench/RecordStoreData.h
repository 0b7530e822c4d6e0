#pragma once

#include "cardstore/CardLoader.h"
#include "cardstore/CardState.h"
#include "platform/core/Reporter.h"
#include "platform/core/Result.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// Keeps a count of the messages the record store shows and the last text;
// answers every question No.
class CountingReporter : public platform::Reporter {
public:
    platform::Message::Answer show(const platform::Message& message) override;

    int count = 0;
    QString last;
};

// A registered card, loaded (started).
struct LoadedCard {
    QString name;
    cardstore::CardState state;
};

// The cards of one record count n. Every card but `middle` holds the serials
// 1 … n less `endGaps`; `middle` holds 1 … n less `middleGap`. USERINFO1 is
// the date, USERINFO2 "Name<serial>" except five "Smith<serial>" rows spread
// over the range, USERINFO3 "Town<k>".
struct CardSet {
    long long n = 0;
    std::vector<long long> endGaps;
    long long middleGap = 0;
    int smithRows = 5;

    LoadedCard* photo = nullptr;    // one photo object; JPEG files for photoSerials
    LoadedCard* plain = nullptr;    // no photo object, no photo files
    LoadedCard* saving = nullptr;   // like photo, without files; the save benchmark adds to it
    LoadedCard* middle = nullptr;

    std::vector<long long> photoSerials;    // random order
    std::vector<long long> randomSerials;   // existing serials in random order
};

// The program directory of one benchmark run: made on first use in a
// temporary directory (TMPDIR is honoured) and removed at exit. Building a
// record count's cards takes seconds for a million records, so each is built
// once and shared by every benchmark.
class RecordStoreData {
public:
    static RecordStoreData& instance();

    // The cards for n records, built on first use.
    platform::Result<CardSet*> cards(long long n);

    const cardstore::CardEnv& env() const { return *m_env; }
    CountingReporter& reporter() { return m_reporter; }

    // The slot picture of the save benchmark; JPEG of quality 90 of about 40 KB.
    const QImage& photo() const { return m_photo; }
    const QByteArray& photoJpeg() const { return m_photoJpeg; }

    // Lines for the summary printed after the benchmark table.
    void note(const QString& line) { m_notes.push_back(line.toStdString()); }
    const std::vector<std::string>& notes() const { return m_notes; }

private:
    RecordStoreData();
    platform::Status build(CardSet& set);
    platform::Result<LoadedCard*> load(const QString& name);
    platform::Status explainPrefixSearch(LoadedCard& card, const QString& text);

    QTemporaryDir m_dir;
    CountingReporter m_reporter;
    std::unique_ptr<cardstore::CardEnv> m_env;
    QImage m_photo;
    QByteArray m_photoJpeg;
    std::map<long long, std::unique_ptr<CardSet>> m_sets;
    std::vector<std::unique_ptr<LoadedCard>> m_cards;
    std::vector<std::string> m_notes;
};

} // namespace bench
