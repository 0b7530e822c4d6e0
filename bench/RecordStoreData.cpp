/*
 * Builds the benchmark's cards in a temporary program directory once for each record count, and
 * keeps them loaded for every benchmark. The constructor picks the noise amplitude whose gradient
 * picture's JPEG lands nearest 40 KB. cards(n) returns a cached CardSet or calls build. build
 * writes and fills the photo card, loads it and runs the first prefix search. It then copies that
 * database for the plain and saving cards and makes the middle-gap card from scratch. note()
 * collects timings, and explainPrefixSearch traces the search's LIKE statement through SQLite's
 * trace hook to record its query plan and counters for the summary.
 */
#include "bench/RecordStoreData.h"

#include "carddb/CardBuilder.h"
#include "cardstore/RecordFiles.h"
#include "platform/sqlite/SqliteDatabase.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>

namespace bench {

namespace {

// The picture's size and quality stay fixed; only the noise amplitude is searched to reach
// PhotoTargetBytes.
constexpr int PhotoWidth = 480;
constexpr int PhotoHeight = 600;
constexpr int PhotoQuality = 90;
constexpr qsizetype PhotoTargetBytes = 40 * 1024;
constexpr int PhotoFiles = 300;
constexpr int RandomSerials = 4096;

// A portrait-sized picture: a colour gradient with noise of ± amplitude.
QImage NoisyGradient(int amplitude)
{
    QImage image(PhotoWidth, PhotoHeight, QImage::Format_RGB888);
    // A fixed seed, so one amplitude always gives the same picture and the constructor's size
    // search compares like with like.
    std::mt19937 rng(20240115);
    std::uniform_int_distribution<int> noise(-amplitude, amplitude);
    for (int y = 0; y < PhotoHeight; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < PhotoWidth; ++x) {
            // Each channel's base runs linearly across the picture: at x = 240 the red base is 60
            // + 140 * 240 / 480 = 130, and at the top-left corner blue is 170.
            const int base[3] = {60 + 140 * x / PhotoWidth, 90 + 110 * y / PhotoHeight,
                                 170 - 80 * (x + y) / (PhotoWidth + PhotoHeight)};
            for (int c = 0; c < 3; ++c)
                line[3 * x + c] = static_cast<uchar>(std::clamp(base[c] + noise(rng), 0, 255));
        }
    }
    return image;
}

QByteArray Jpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(PhotoQuality);
    // An empty array on a failed encode, which the size search reads as 0 bytes, below the target.
    if (!writer.write(image))
        return {};
    return bytes;
}

// The layout of every card built here: a date and two user fields, plus photo slot 'a' only when
// withPhoto is set.
carddb::CardBuilder Design(bool withPhoto)
{
    carddb::CardBuilder card;
    card.date(5, 45, 30, 5);
    card.userField(QStringLiteral("Surname"), 5, 5, 45, 6);
    card.userField(QStringLiteral("Town"), 5, 13, 45, 6);
    if (withPhoto)
        card.photo(QLatin1Char('a'), QStringLiteral("Face"), 56, 5, 25, 32);
    return card;
}

QString CardFile(const QString& home, const QString& name)
{
    return QStringLiteral("%1/Cards/%2/card.mdb").arg(home, name);
}

// Registers the card with paths relative to the program directory, matching the
// Cards/<name>/card.mdb file that CardFile names.
platform::Status Register(const cardstore::CardEnv& env, const QString& name)
{
    cardstore::CardRegistration reg;
    reg.dbq = QStringLiteral(".\\Cards\\%1\\card.mdb").arg(name);
    reg.photoDirectory = QStringLiteral(".\\Cards\\%1\\").arg(name);
    return env.registry.RegisterCard(name, reg);
}

// Serials 1 … n less gaps in one transaction; every smithEvery-th row (at
// offset 7) has a USERINFO2 starting "Smith".
platform::Status FillRecords(const QString& file, long long n, const std::vector<long long>& gaps, long long smithEvery)
{
    auto db = platform::SqliteDatabase::Open(file, {});
    if (!db)
        return platform::Fail(db.error());
    // One numbered parameter per gap, starting at ?3 because ?1 is n and ?2 is smithEvery; three
    // gaps give '?3, ?4, ?5'.
    QStringList marks;
    for (size_t i = 0; i < gaps.size(); ++i)
        marks << QStringLiteral("?%1").arg(3 + i);
    platform::SqliteTransaction tx(db.value());
    if (!tx.begun())
        return tx.begun();
    // The recursive CTE counts 1 … n inside SQLite, so a million rows go in with one step. With n
    // = 10,000 and smithEvery = 2,000, rows 7, 2007, 4007, 6007 and 8007 get 'Smith<x>' and the
    // rest get 'Name<x>'.
    auto insert = db.value().prepare(
        QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?1) "
                       "INSERT INTO [CONTENTS] ([QVX_SERIAL], [USERINFO1], [USERINFO2], [USERINFO3], [QVX_MODTM], "
                       "[QVX_FLAGS]) "
                       "SELECT x, '01,15,2024', CASE WHEN x % ?2 = 7 THEN 'Smith' ELSE 'Name' END || x, "
                       "'Town' || (x % 997), '20240115093000', 0 FROM n WHERE x NOT IN (%1)")
            .arg(marks.join(QStringLiteral(", "))));
    if (!insert)
        return platform::Fail(insert.error());
    insert.value().bind(1, n);
    insert.value().bind(2, smithEvery);
    for (size_t i = 0; i < gaps.size(); ++i)
        insert.value().bind(3 + static_cast<int>(i), gaps[i]);
    if (auto done = insert.value().step(); !done)
        return platform::Fail(done.error());
    return tx.commit();
}

QString Seconds(const QElapsedTimer& timer) { return QString::number(timer.elapsed() / 1000.0, 'f', 2) + QStringLiteral(" s"); }

// What the connection's LIKE statement did: its text and, once finished,
// its counters.
struct StatementTrace {
    QString sql;
    int fullScanSteps = -1;
    int sorts = -1;
    int vmSteps = -1;
};

int TraceLikeStatement(unsigned type, void* context, void* p, void*)
{
    auto* trace = static_cast<StatementTrace*>(context);
    auto* stmt = static_cast<sqlite3_stmt*>(p);
    const char* sql = sqlite3_sql(stmt);
    if (!sql || !std::strstr(sql, " LIKE "))
        return 0;
    // The STMT event arrives as the statement starts and carries its text; the PROFILE event
    // arrives when it has finished, so its counters are complete.
    if (type == SQLITE_TRACE_STMT) {
        trace->sql = QString::fromUtf8(sql);
    } else if (type == SQLITE_TRACE_PROFILE) {
        trace->fullScanSteps = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0);
        trace->sorts = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_SORT, 0);
        trace->vmSteps = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 0);
    }
    return 0;
}

} // namespace

// Counts and remembers every message; a message with only an Ok button is answered Ok, and any
// other is answered No.
platform::Message::Answer CountingReporter::show(const platform::Message& message)
{
    ++count;
    last = message.text;
    return message.buttons == platform::Message::Buttons::Ok ? platform::Message::Answer::Ok
                                                              : platform::Message::Answer::No;
}

RecordStoreData& RecordStoreData::instance()
{
    // Built on the first call and destroyed at program exit, and the temporary directory is
    // removed with it.
    static RecordStoreData data;
    return data;
}

RecordStoreData::RecordStoreData()
{
    m_env = std::make_unique<cardstore::CardEnv>(cardstore::CardEnv{
        cardstore::CardRegistry(platform::ProgramHome(m_dir.path())), m_reporter, platform::RegionalSettings{}, {}});

    // The noise amplitude that brings the JPEG nearest the target size.
    int low = 0;
    int high = 128;
    // A binary search for the smallest amplitude in 0 … 128 whose JPEG reaches the target; it
    // relies on the size growing with the noise.
    while (low < high) {
        const int mid = (low + high) / 2;
        if (Jpeg(NoisyGradient(mid)).size() < PhotoTargetBytes)
            low = mid + 1;
        else
            high = mid;
    }
    // Steps back one amplitude when the one below undershoots by less than this one overshoots. If
    // 11 gave 39,000 bytes and 12 gave 41,500, the gaps are 1,960 and 540, so 12 stays.
    if (low > 0 && PhotoTargetBytes - Jpeg(NoisyGradient(low - 1)).size() < Jpeg(NoisyGradient(low)).size() - PhotoTargetBytes)
        --low;
    m_photo = NoisyGradient(low);
    m_photoJpeg = Jpeg(m_photo);
    note(QStringLiteral("photo: %1 x %2, JPEG quality %3: %4 bytes (noise ±%5); program directory %6")
             .arg(PhotoWidth)
             .arg(PhotoHeight)
             .arg(PhotoQuality)
             .arg(m_photoJpeg.size())
             .arg(low)
             .arg(m_dir.path()));
}

platform::Result<LoadedCard*> RecordStoreData::load(const QString& name)
{
    auto card = std::make_unique<LoadedCard>();
    card->name = name;
    // Taken before loading, so that a failure quotes the reporter's last text only when this load
    // showed a message.
    const int shown = m_reporter.count;
    if (auto loaded = cardstore::LoadCard(card->state, *m_env, name); !loaded || !card->state.isStarted())
        return platform::Fail(QStringLiteral("Cannot load %1: %2 %3")
                                  .arg(name, loaded.error(), m_reporter.count > shown ? m_reporter.last : QString()));
    // The card is owned on the heap by m_cards, so the returned pointer stays valid as more cards
    // are added.
    m_cards.push_back(std::move(card));
    return m_cards.back().get();
}

platform::Result<CardSet*> RecordStoreData::cards(long long n)
{
    if (const auto found = m_sets.find(n); found != m_sets.end())
        return found->second.get();
    if (!m_dir.isValid())
        return platform::Fail(QStringLiteral("Cannot make a temporary directory: ") + m_dir.errorString());
    auto set = std::make_unique<CardSet>();
    set->n = n;
    // For n = 10,000 the end gaps are 9991, 9994 and 9998, so the first free serial from 1 is
    // 9991; the middle card's gap is 5000.
    set->endGaps = {n - 9, n - 6, n - 2};
    set->middleGap = n / 2;
    // A failed build is not cached, so the next call for the same n tries again.
    if (auto built = build(*set); !built)
        return platform::Fail(built.error());
    return m_sets.emplace(n, std::move(set)).first->second.get();
}

platform::Status RecordStoreData::build(CardSet& set)
{
    const long long n = set.n;
    const QString home = m_dir.path();
    const QString photoName = QStringLiteral("Photo%1").arg(n);
    const QString plainName = QStringLiteral("Plain%1").arg(n);
    const QString savingName = QStringLiteral("Saving%1").arg(n);
    const QString middleName = QStringLiteral("Middle%1").arg(n);
    // Spreads smithRows 'Smith' rows over the range: n = 1,000,000 gives one row every 200,000.
    const long long smithEvery = n / set.smithRows;

    QElapsedTimer timer;
    timer.start();
    if (auto written = Design(true).write(CardFile(home, photoName)); !written)
        return written;
    if (auto registered = Register(*m_env, photoName); !registered)
        return registered;
    if (auto filled = FillRecords(CardFile(home, photoName), n, set.endGaps, smithEvery); !filled)
        return filled;
    note(QStringLiteral("N=%1: records inserted in one transaction in %2").arg(n).arg(Seconds(timer)));

    auto photo = load(photoName);
    if (!photo)
        return platform::Fail(photo.error());
    set.photo = photo.value();

    // The first prefix search makes the case-blind index; the copies below
    // inherit it, as a card that has been searched once has it.
    timer.restart();
    auto first = set.photo->state.records->FindRecords({.column = 2, .text = QStringLiteral("Smi*")});
    if (!first)
        return platform::Fail(first.error());
    note(QStringLiteral("N=%1: first prefix search (makes the index) %2").arg(n).arg(Seconds(timer)));
    if (auto explained = explainPrefixSearch(*set.photo, QStringLiteral("Smi*")); !explained)
        return explained;

    timer.restart();
    for (const QString& name : {plainName, savingName}) {
        const QString file = CardFile(home, name);
        // Copying the file gives the plain and saving cards the same rows, and the index made by
        // the first search, without a second fill.
        if (!QDir().mkpath(QFileInfo(file).path()) || !QFile::copy(CardFile(home, photoName), file))
            return platform::Fail(QStringLiteral("Cannot copy the card database to ") + file);
        if (auto registered = Register(*m_env, name); !registered)
            return registered;
    }
    // The plain copy gets the photo-less design; the middle card is a new file filled with a
    // single gap at n / 2.
    if (auto written = Design(false).write(CardFile(home, plainName)); !written)
        return written;
    if (auto written = Design(false).write(CardFile(home, middleName)); !written)
        return written;
    if (auto registered = Register(*m_env, middleName); !registered)
        return registered;
    if (auto filled = FillRecords(CardFile(home, middleName), n, {set.middleGap}, smithEvery); !filled)
        return filled;
    note(QStringLiteral("N=%1: copies and the middle-gap card made in %2").arg(n).arg(Seconds(timer)));

    for (auto [name, slot] : {std::pair{plainName, &set.plain}, std::pair{savingName, &set.saving},
                              std::pair{middleName, &set.middle}}) {
        auto card = load(name);
        if (!card)
            return platform::Fail(card.error());
        *slot = card.value();
    }

    // Seeded with n, so each record count gets the same serials on every run.
    std::mt19937_64 rng(static_cast<unsigned long long>(n));
    std::uniform_int_distribution<long long> any(1, n);
    const std::set<long long> gaps(set.endGaps.begin(), set.endGaps.end());
    // Draws may repeat; only the end gaps, which the cards lack, are excluded.
    while (set.randomSerials.size() < RandomSerials) {
        const long long serial = any(rng);
        if (!gaps.contains(serial))
            set.randomSerials.push_back(serial);
    }

    // Photo files where the card's own path rules put them.
    std::set<long long> withPhoto;
    while (withPhoto.size() < PhotoFiles) {
        const long long serial = any(rng);
        if (!gaps.contains(serial))
            withPhoto.insert(serial);
    }
    for (const long long serial : withPhoto) {
        // Uses the path the photo card computes for slot 1 with a .JPG extension; a path error or
        // a short write fails the build.
        const cardstore::RecordPath path =
            cardstore::RecordFilePath(set.photo->state, set.photo->state, m_env->registry, 1, serial, QStringLiteral(".JPG"), {});
        QFile file(path.path);
        if (path.error || !file.open(QIODevice::WriteOnly) || file.write(m_photoJpeg) != m_photoJpeg.size())
            return platform::Fail(QStringLiteral("Cannot write ") + path.path);
        set.photoSerials.push_back(serial);
    }
    // The set yields serials in ascending order; shuffling keeps the load benchmark from reading
    // the files in serial order.
    std::shuffle(set.photoSerials.begin(), set.photoSerials.end(), rng);
    return {};
}

platform::Status RecordStoreData::explainPrefixSearch(LoadedCard& card, const QString& text)
{
    platform::SqliteDatabase& sql = card.state.records->sql();
    StatementTrace trace;
    // Installed for this one search only and removed before the result is checked, so the hook
    // never outlives the local trace.
    sqlite3_trace_v2(sql.handle(), SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, TraceLikeStatement, &trace);
    auto rows = card.state.records->FindRecords({.column = 2, .text = text});
    sqlite3_trace_v2(sql.handle(), 0, nullptr, nullptr);
    if (!rows)
        return platform::Fail(rows.error());
    if (trace.sql.isEmpty())
        return platform::Fail(QStringLiteral("The prefix search ran no LIKE statement."));

    // The same statement with the pattern the search binds: the prefix, "*"
    // as "%", and the trailing "%" of "starts with".
    QString pattern = text;
    pattern.replace(QLatin1Char('*'), QLatin1Char('%'));
    pattern += QLatin1Char('%');
    // Prepares the captured text again under EXPLAIN QUERY PLAN, binding the pattern as parameter
    // 1; 'Smi*' becomes 'Smi%' and then 'Smi%%'.
    auto plan = sql.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + trace.sql);
    if (!plan)
        return platform::Fail(plan.error());
    plan.value().bind(1, pattern);
    QStringList steps;
    for (;;) {
        auto step = plan.value().step();
        if (!step)
            return platform::Fail(step.error());
        if (!step.value())
            break;
        // Column 3 of EXPLAIN QUERY PLAN holds the readable detail of each step.
        steps << plan.value().value(3).toString();
    }
    note(QStringLiteral("%1: prefix search \"%2\" found %3 rows; statement: %4")
             .arg(card.name, text)
             .arg(rows.value().size())
             .arg(trace.sql));
    note(QStringLiteral("    EXPLAIN QUERY PLAN (pattern '%1'): %2").arg(pattern, steps.join(QStringLiteral(" | "))));
    note(QStringLiteral("    statement counters: full-scan steps %1, sorts %2, VM steps %3")
             .arg(trace.fullScanSteps)
             .arg(trace.sorts)
             .arg(trace.vmSteps));
    return {};
}

} // namespace bench
