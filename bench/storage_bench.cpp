// Writing and reading back a CONTENTS table of 10,000 records in each family
// of card database: the SQLite store of the Access kinds, dBASE III, FoxPro
// 2.6 and Paradox. Each run creates the table with its unique index SORTED,
// appends the rows in one batch, closes, opens again and reads every row.
// The best of five runs counts (one for Paradox); goal: every family within
// 3x of SQLite. --rows N for another count, --skip-paradox to leave it out.
#include "carddb/CardStorage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int Rows = 10'000;
constexpr int UserColumns = 12;
constexpr int Runs = 5;

std::vector<carddb::StoredRow> MakeRows(int count)
{
    std::vector<carddb::StoredRow> rows;
    rows.reserve(std::size_t(count));
    for (int serial = 1; serial <= count; ++serial) {
        carddb::StoredRow row;
        row.set(QStringLiteral("QVX_SERIAL"), double(serial));
        row.set(QStringLiteral("USERINFO1"), QStringLiteral("12,13,2026"));
        for (int c = 2; c <= UserColumns; ++c)
            row.set(QStringLiteral("USERINFO%1").arg(c), QStringLiteral("Wert %1 für Feld %2").arg(serial).arg(c));
        row.set(QStringLiteral("QVX_MODTM"), QStringLiteral("20261213021500"));
        row.set(QStringLiteral("QVX_FLAGS"), 1.0);
        rows.push_back(std::move(row));
    }
    return rows;
}

struct Timing {
    double writeMs = 0;
    double readMs = 0;
    double total() const { return writeMs + readMs; }
};

// One run; a negative time on failure, after printing why.
Timing Run(carddb::DatabaseKind kind, const std::vector<carddb::StoredRow>& rows)
{
    QTemporaryDir dir;
    const QString location = carddb::StorageLocation(kind, dir.filePath(QStringLiteral("card")));
    const carddb::TableDef contents = carddb::ContentsTable(UserColumns, kind);
    auto fail = [](const QString& why) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return Timing{-1, -1};
    };
    Timing t;
    QElapsedTimer clock;
    clock.start();
    {
        auto db = carddb::OpenCardStorage(kind, location, {.create = true});
        if (!db.ok())
            return fail(db.error());
        if (auto made = db.value()->createTable(contents); !made.ok())
            return fail(made.error());
        if (auto indexed = db.value()->createIndex(contents.name, carddb::ContentsSortedIndex(kind)); !indexed.ok())
            return fail(indexed.error());
        if (auto added = db.value()->appendRows(contents.name, rows); !added.ok())
            return fail(added.error());
        if (auto closed = db.value()->close(); !closed.ok())
            return fail(closed.error());
    }
    t.writeMs = double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    {
        auto db = carddb::OpenCardStorage(kind, location);
        if (!db.ok())
            return fail(db.error());
        auto read = db.value()->readRows(contents.name);
        if (!read.ok())
            return fail(read.error());
        if (read->size() != rows.size() || read->back().text(QStringLiteral("USERINFO5")) != rows.back().text(QStringLiteral("USERINFO5")))
            return fail(QStringLiteral("the rows read back differ"));
    }
    t.readMs = double(clock.nsecsElapsed()) / 1e6;
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rowCount = app.arguments().indexOf(QStringLiteral("--rows")) > 0
        ? app.arguments().value(app.arguments().indexOf(QStringLiteral("--rows")) + 1).toInt() : Rows;
    const auto rows = MakeRows(rowCount);
    const carddb::DatabaseKind kinds[] = {carddb::DatabaseKind::Access95, carddb::DatabaseKind::Dbase,
                                          carddb::DatabaseKind::Foxpro26, carddb::DatabaseKind::Paradox};
    std::printf("CONTENTS, %d rows of %d USERINFO columns: best of %d runs (Paradox: one)\n", rowCount, UserColumns, Runs);
    std::printf("%-10s %10s %10s %10s %8s\n", "kind", "write ms", "read ms", "total ms", "x SQLite");
    double reference = 0;
    bool pass = true;
    // "--rows N" for a shorter table (pxlib's writer slows down with size).
    const QStringList args = app.arguments();
    for (const auto kind : kinds) {
        if (args.contains(QStringLiteral("--skip-paradox")) && kind == carddb::DatabaseKind::Paradox)
            continue;
        Timing best{1e300, 1e300};
        const int runs = kind == carddb::DatabaseKind::Paradox ? 1 : Runs;
        for (int run = 0; run < runs; ++run) {
            const Timing t = Run(kind, rows);
            if (t.writeMs < 0)
                return 1;
            if (t.total() < best.total())
                best = t;
        }
        if (reference == 0)
            reference = best.total();
        const double ratio = best.total() / reference;
        pass = pass && ratio <= 3.0;
        std::printf("%-10s %10.1f %10.1f %10.1f %8.2f\n", qPrintable(carddb::KindInfo(kind).name), best.writeMs,
                    best.readMs, best.total(), ratio);
    }
    std::printf("goal: every family within 3x of SQLite: %s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
