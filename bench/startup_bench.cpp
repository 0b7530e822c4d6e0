// Start-up of the production window: wall time from process start to the
// simple screen shown with a card of 20 objects loaded (one cold start, then
// warm starts), and resident memory once the window sits idle.
//
// Goals, printed as PASS/FAIL: median warm start under 500 ms; idle memory
// under 120 MB.
//
//   startup_bench PATH/TO/Velkarion [--runs N]     on a display, or xvfb-run

#include "carddb/CardBuilder.h"
#include "cardstore/CardRegistry.h"
#include "platform/core/ProfileFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double GoalMs = 500.0;
constexpr double GoalMb = 120.0;
const QString CardName = QStringLiteral("Bench Pass");

// A credit card with 20 objects: labels, fields, a date, the serial, a
// photo and barcodes.
bool MakeHome(const QString& dir)
{
    carddb::CardBuilder design;
    for (int i = 0; i < 6; ++i)
        design.label(QStringLiteral("Label %1").arg(i), 2, 2 + 5 * i, 30, 4);
    for (int i = 0; i < 8; ++i)
        design.userField(QStringLiteral("Field %1").arg(i), 35, 2 + 5 * i, 30, 4);
    design.date(2, 40, 20, 4);
    design.serial(8, 2, 46, 20, 4);
    design.photo(QLatin1Char('a'), QStringLiteral("Photo"), 65, 2, 18, 24);
    for (int i = 0; i < 3; ++i)
        design.barcode(1, 0, 30 + 15 * i, 44, 14, 8);
    if (design.objects().size() != 20)
        return false;
    const QString file = dir + QStringLiteral("/Cards/Bench/card.mdb");
    if (!design.write(file).ok())
        return false;
    cardstore::CardRegistration reg;
    reg.dbq = QStringLiteral(".\\Cards\\Bench\\card.mdb");
    reg.photoDirectory = QStringLiteral(".\\Cards\\Bench\\");
    const platform::ProgramHome home(dir);
    if (!cardstore::CardRegistry(home).RegisterCard(CardName, reg).ok())
        return false;
    return platform::ProfileFile(home.programIni()).writeString(QStringLiteral("General"), QStringLiteral("LastDB"), CardName).ok();
}

double ResidentMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// Processor time (user and system) the process has used, in milliseconds:
// what the start costs whatever else the machine is doing.
double CpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = fields[11].toDouble() + fields[12].toDouble();   // utime, stime
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Run {
    double ms = -1;
    double cpuMs = -1;
    double idleMb = -1;
};

// Starts the program, waits for "shown", measures, ends it.
Run StartOnce(const QString& program, const QString& home, bool measureIdle)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {QStringLiteral("--home"), home, QStringLiteral("--no-splash"),
                            QStringLiteral("--report-startup")});
    Run run;
    while (process.state() != QProcess::NotRunning && clock.elapsed() < 30000) {
        if (process.waitForReadyRead(50) && process.readAllStandardOutput().contains("shown")) {
            run.ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            run.cpuMs = CpuMs(process.processId());
            break;
        }
    }
    if (run.ms >= 0 && measureIdle) {
        QThread::msleep(3000);
        run.idleMb = ResidentMb(process.processId());
    }
    process.kill();
    process.waitForFinished(5000);
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: startup_bench PATH/TO/Velkarion [--runs N]\n");
        return 2;
    }
    const QString program = args[0];
    const int runs = args.size() >= 3 && args[1] == QLatin1String("--runs") ? args[2].toInt() : 7;
    QTemporaryDir dir;
    if (!MakeHome(dir.path())) {
        std::fprintf(stderr, "cannot make the bench card\n");
        return 1;
    }
    const Run cold = StartOnce(program, dir.path(), false);
    std::vector<double> warm;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        const Run run = StartOnce(program, dir.path(), false);
        warm.push_back(run.ms);
        cpu.push_back(run.cpuMs);
    }
    const Run idle = StartOnce(program, dir.path(), true);
    std::sort(warm.begin(), warm.end());
    std::sort(cpu.begin(), cpu.end());
    const double median = warm[warm.size() / 2];
    std::printf("first start:              %8.1f ms\n", cold.ms);
    std::printf("warm start (median of %d): %7.1f ms  (min %.1f, max %.1f)  %s (goal < %.0f ms)\n", runs, median,
                warm.front(), warm.back(), median >= 0 && median < GoalMs ? "PASS" : "FAIL", GoalMs);
    std::printf("processor time to shown:  %8.1f ms  (median; the machine's load does not count)\n",
                cpu[cpu.size() / 2]);
    std::printf("idle resident memory:     %8.1f MB  %s (goal < %.0f MB)\n", idle.idleMb,
                idle.idleMb >= 0 && idle.idleMb < GoalMb ? "PASS" : "FAIL", GoalMb);
    return 0;
}
