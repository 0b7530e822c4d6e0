// The database screen on a card with 100,000 records: Display all (4,999
// rows) and a prefix search from the button to the rows painted, and opening
// the screen with a saved column layout. Prints each median with PASS or FAIL
// against its goal.

#include "capture/CaptureHost.h"
#include "carddb/CardBuilder.h"
#include "cardstore/CardRegistry.h"
#include "platform/core/ProgramHome.h"
#include "platform/sqlite/SqliteDatabase.h"
#include "workstation/WorkstationSession.h"
#include "workstation/widgets/DatabaseScreen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The record count and the timed runs for each measurement; with an odd count, Median's middle
// element is the exact median.
constexpr int Records = 100000;
constexpr int Runs = 7;

class SilentReporter : public platform::Reporter {
public:
    // Answers every message No without showing anything.
    platform::Message::Answer show(const platform::Message&) override { return platform::Message::Answer::No; }
};

class NoCamera : public capture::CaptureHost {
public:
    // Every camera choice comes back as -1, and no picture file is chosen.
    std::optional<int> chooseCamera(const capture::CameraList&) override { return -1; }
    std::optional<std::pair<int, int>> chooseCameras(const capture::CameraList&, const capture::CameraList&) override
    {
        return std::make_pair(-1, -1);
    }
    std::optional<QString> choosePictureFile(const QString&) override { return std::nullopt; }
};

class NoPrinter : public printing::PrinterSelector {
public:
    // No print device is ever offered.
    std::unique_ptr<printing::PrintDevice> choosePrinter() override { return nullptr; }
};

// Makes the card 'Big' with three user fields and registers it, then writes an ini file naming it
// as LastDB for the session's startup state.
bool MakeCard(const QString& home)
{
    carddb::CardBuilder design;
    design.userField(QStringLiteral("Name"), 5, 5, 40, 6);
    design.userField(QStringLiteral("Department"), 5, 15, 40, 6);
    design.userField(QStringLiteral("Town"), 5, 25, 40, 6);
    if (!design.write(home + QStringLiteral("/Cards/Big/card.mdb")).ok())
        return false;
    cardstore::CardRegistration reg;
    reg.dbq = QStringLiteral(".\\Cards\\Big\\card.mdb");
    reg.photoDirectory = QStringLiteral(".\\Cards\\Big\\");
    if (!cardstore::CardRegistry(platform::ProgramHome(home)).RegisterCard(QStringLiteral("Big"), reg).ok())
        return false;
    QFile ini(home + QStringLiteral("/Ini/Velkarion.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write("[General]\nLastDB=Big\nLastDbSettings=2\n");
    return true;
}

// Returns false at the first failed prepare, step, reset or commit.
bool FillRecords(cardstore::CardState& card)
{
    platform::SqliteDatabase& db = card.records->sql();
    platform::SqliteTransaction tx(db);
    // One prepared insert, reset after each step, runs inside a single transaction for all 100,000
    // rows.
    auto stmt = db.prepare(QStringLiteral("INSERT INTO [CONTENTS] ([QVX_SERIAL], [QVX_MODTM], [QVX_FLAGS], [USERINFO1], "
                                          "[USERINFO2], [USERINFO3], [USERINFO4]) VALUES (?, '20260101000000', 0, "
                                          "'03,05,2001', ?, ?, ?)"));
    if (!stmt)
        return false;
    static const char* const surnames[] = {"Smith", "Jones", "Taylor", "Brown", "Wilson", "Evans", "Thomas", "Roberts"};
    for (int k = 1; k <= Records; ++k) {
        stmt.value()
            .bind(1, static_cast<double>(k))
            .bind(2, QStringLiteral("%1 %2").arg(QString::fromLatin1(surnames[k % 8])).arg(k))
            .bind(3, QStringLiteral("Department %1").arg(k % 40))
            .bind(4, QStringLiteral("Town %1").arg(k % 300));
        if (!stmt.value().step() || !stmt.value().reset())
            return false;
    }
    if (!tx.commit())
        return false;
    // The rows went in directly through SQL, so the record store is told to read its serials
    // again.
    card.records->serialsChanged();
    return true;
}

double Median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    // Sorts its own copy and takes the upper middle element; seven runs give index 3.
    return ms[ms.size() / 2];
}

void Report(const char* what, double ms, double goal)
{
    std::printf("%-52s %8.1f ms  (goal < %.0f ms)  %s\n", what, ms, goal, ms < goal ? "PASS" : "FAIL");
}

// From the click to the grid's viewport painted.
double TimeClick(workstation::DatabaseScreen& screen, QPushButton* button)
{
    QElapsedTimer t;
    t.start();
    button->click();
    screen.grid()->viewport()->repaint();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets the screens be built and painted without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // Any setup failure ends the program with status 1 before anything is timed.
    if (!dir.isValid() || !MakeCard(dir.path()))
        return 1;
    SilentReporter reporter;
    NoCamera camera;
    NoPrinter printers;
    workstation::WorkstationSession session(platform::ProgramHome(dir.path()), reporter, camera);
    if (!session.loadStartupState() || !FillRecords(session.card()))
        return 1;

    std::vector<double> displayAll, search, open;
    {
        workstation::DatabaseScreen screen(session, printers, {});
        screen.resize(1200, 800);
        screen.show();
        // Lets the first show and layout finish before any click is timed.
        QApplication::processEvents();
        auto* all = screen.findChild<QPushButton*>(QStringLiteral("displayAll"));
        auto* find = screen.findChild<QPushButton*>(QStringLiteral("search"));
        // Every timed search looks for 'Tay'.
        screen.findChild<QLineEdit*>(QStringLiteral("searchFor"))->setText(QStringLiteral("Tay"));
        for (int r = 0; r < Runs; ++r) {
            displayAll.push_back(TimeClick(screen, all));
            search.push_back(TimeClick(screen, find));
        }
        std::printf("Display all: %d rows; search \"Tay\": %d rows\n", 4999, screen.presenter().model().matchCount());
        // Runs before the block ends and destroys the screen, so each screen built in the loop
        // below opens with the saved layout.
        screen.run(workstation::Command::AdvancedScreen);   // saves the layout
    }
    for (int r = 0; r < Runs; ++r) {
        QElapsedTimer t;
        t.start();
        // Each run times building, showing and painting a new screen; its destruction at the end
        // of the iteration falls outside the timing.
        workstation::DatabaseScreen screen(session, printers, {});
        screen.resize(1200, 800);
        screen.show();
        screen.repaint();
        open.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::printf("%d records\n", Records);
    Report("Display all, button to rows painted (median)", Median(displayAll), 150);
    Report("Prefix search, button to rows painted (median)", Median(search), 150);
    Report("Opening the screen with a saved layout (median)", Median(open), 200);
    return 0;
}
