// Saving and loading a full design (64 objects: the Date field, 40 user
// fields, labels, barcodes and the rest) whose card holds 10,000 records, per
// database family: the save carries every record over. Goal for the Access
// kinds: under 2 s each. Prints one line per family and PASS/FAIL; --all adds
// Paradox.
#include "carddb/CardStorage.h"
#include "persistence/DesignStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

using namespace editor;

namespace {

// Builds one design that fills every object slot and saves it once to create the card and its
// storage. It then writes 10,000 rows straight into that storage and times two steps: a load by
// card name, and a second save of the loaded model. Each family gets its own temporary program
// directory and reporter, so no card or file from one family reaches the next. A family fails when
// setup, the load or the second save fails, or when that save does not carry exactly the rows
// written. Only the Access family is also held to the time goal.
constexpr int kRecords = 10000;
constexpr int kUserFields = 40;

// Answers No to every message, so any question raised while saving or loading is declined without
// waiting for a person.
class Silent : public platform::Reporter {
public:
    platform::Message::Answer show(const platform::Message&) override { return platform::Message::Answer::No; }
};

// The header gets the card name "Bench", which main later passes to LoadDesign. User fields take
// 40 slots and the seven kinds in rest take one each. Labels then fill until four slots remain
// under MaxObjects, and barcodes take those last four.
DesignModel FullDesign(const QString& kind)
{
    DesignModel m;
    m.header.cardName = QStringLiteral("Bench");
    m.header.kind = kind;
    for (int i = 0; i < kUserFields; ++i) {
        auto e = m.createObject({ObjectKind::User, {40.0 + i, 40}, {120.0 + i, 70}}).value();
        // The object is copied into o, so the name set below reaches the model only through
        // changeObject.
        DesignObject o = *m.object(e);
        o.as<UserProps>().name = QStringLiteral("Field %1").arg(i + 1);
        (void)m.changeObject(o);
    }
    const ObjectKind rest[] = {ObjectKind::Photo, ObjectKind::Signature, ObjectKind::Stripe, ObjectKind::Serial,
                               ObjectKind::Thumb, ObjectKind::Date, ObjectKind::Shape};
    for (auto kind : rest)
        (void)m.createObject({kind, {60, 60}, {140, 100}});
    while (m.objectCount() < MaxObjects - 4)
        (void)m.createObject({ObjectKind::Label, {60, 120}, {200, 140}});
    while (m.objectCount() < MaxObjects) {
        auto e = m.createObject({ObjectKind::Barcode, {60, 200}, {300, 260}}).value();
        DesignObject o = *m.object(e);
        auto& b = o.as<BarcodeProps>();
        b.linkType = QStringLiteral("multi");
        b.linkName = QStringLiteral("multi");
        // The first element names "Field 1", the name given to the first user field above.
        b.elements = {QStringLiteral("u:Field 1"), QStringLiteral("s:4"), QString()};
        (void)m.changeObject(o);
    }
    return m;
}

// Opens the storage at the directory the first save reported and appends every row in one call.
// Returns true only when both the append and the close succeed; close is not called when the
// append fails.
bool AddRecords(const persistence::SaveOutcome& saved, carddb::DatabaseKind kind)
{
    auto db = carddb::OpenCardStorage(kind, carddb::StorageLocation(kind, saved.cardDirectory));
    if (!db)
        return false;
    std::vector<carddb::StoredRow> rows;
    rows.reserve(kRecords);
    for (int i = 1; i <= kRecords; ++i) {
        carddb::StoredRow r;
        // USERINFO1 carries a date text. The loop below fills USERINFO2 to USERINFO41, one column
        // per user field, so each row holds 40 texts such as "value 2 of record 1".
        r.set("QVX_SERIAL", i).set("USERINFO1", "01,02,2003").set("QVX_MODTM", "20260101120000").set("QVX_FLAGS", 0);
        for (int f = 2; f <= kUserFields + 1; ++f)
            r.set(QStringLiteral("USERINFO%1").arg(f), QStringLiteral("value %1 of record %2").arg(f).arg(i));
        rows.push_back(std::move(r));
    }
    return db.value()->appendRows(QStringLiteral("CONTENTS"), rows).ok() && db.value()->close().ok();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    bool pass = true;
    // Paradox runs only with --all: its store takes minutes for 10,000 records.
    std::vector<std::pair<const char*, const char*>> families{
        {"Access", "Access97"}, {"dBASE", "DbaseIV"}, {"FoxPro", "Foxpro2.6"}};
    if (app.arguments().contains(QStringLiteral("--all")))
        families.emplace_back("Paradox", "Paradox");
    for (const auto& [family, kindName] : families) {
        QTemporaryDir home;
        Silent silent;
        persistence::DesignerEnv env{platform::ProgramHome(home.path()), silent};
        const auto kind = *carddb::KindFromName(QString::fromLatin1(kindName));
        auto first = persistence::SaveDesign(FullDesign(QString::fromLatin1(kindName)), {home.path() + "/cards", false, {}}, env);
        // AddRecords runs only after a successful first save; the printed error text is empty when
        // the rows, not the save, failed.
        if (!first || !AddRecords(first.value(), kind)) {
            out << family << ": setup failed " << (first ? QString() : first.error()) << Qt::endl;
            pass = false;
            continue;
        }
        QElapsedTimer timer;
        timer.start();
        auto loaded = persistence::LoadDesign(QStringLiteral("Bench"), env, {});
        const qint64 loadMs = timer.elapsed();
        if (!loaded) {
            out << family << ": load failed " << loaded.error() << Qt::endl;
            pass = false;
            continue;
        }
        timer.restart();
        // Only this second save is timed, and it must report all 10,000 rows carried over.
        auto saved = persistence::SaveDesign(loaded.value(), {QString(), true, {}}, env);
        const qint64 saveMs = timer.elapsed();
        if (!saved || saved->recordsCarried != kRecords) {
            out << family << ": save failed " << (saved ? QStringLiteral("records lost") : saved.error()) << Qt::endl;
            pass = false;
            continue;
        }
        // Families other than Access pass once they get this far. Access needs both times under
        // 2000 ms, so a load of 1500 ms with a save of 2100 ms fails.
        const bool goal = QLatin1String(family) != QLatin1String("Access") || (loadMs < 2000 && saveMs < 2000);
        pass = pass && goal;
        out << QStringLiteral("%1 (%2): load %3 ms, save with %4 records carried %5 ms%6")
                   .arg(QLatin1String(family), QLatin1String(kindName)).arg(loadMs).arg(kRecords).arg(saveMs)
                   .arg(QLatin1String(family) == QLatin1String("Access") ? (goal ? "  PASS (< 2 s)" : "  FAIL (goal < 2 s)") : "")
            << Qt::endl;
    }
    out << (pass ? "PASS" : "FAIL") << Qt::endl;
    return pass ? 0 : 1;
}
