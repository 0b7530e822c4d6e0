/*
 * Tests the startup command line and the one-copy-per-program-directory rule. ParseStartOptions is
 * checked on an empty list, a full list and several malformed lists. A second test starts the
 * built program twice on the same temporary home and expects only the first to reach its window.
 */
#include "tests/support/TempHome.h"
#include "workstation/widgets/ProgramStart.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace workstation;

namespace {

// The built program's path comes from the build's VELK_BINARY_DIR macro.
QString Program() { return QStringLiteral(VELK_BINARY_DIR "/apps/velkarion/Velkarion"); }

TEST(ProgramStart, CommandLine)
{
    const auto plain = ParseStartOptions({});
    ASSERT_TRUE(plain.ok());
    EXPECT_TRUE(plain->splash);
    EXPECT_FALSE(plain->home.has_value());

    const auto shot = ParseStartOptions({QStringLiteral("--home"), QStringLiteral("h"), QStringLiteral("--screenshot"),
                                         QStringLiteral("a.png"), QStringLiteral("--screen"), QStringLiteral("database")});
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(shot->home, QStringLiteral("h"));
    EXPECT_EQ(shot->screen, Screen::Database);
    // Splash is off here even without --no-splash, so asking for a screenshot is expected to turn
    // it off.
    EXPECT_FALSE(shot->splash);

    // A flag with no value, an empty value, an unknown screen name and a stray word must each
    // fail.
    for (const QStringList& bad : {QStringList{QStringLiteral("--home")}, QStringList{QStringLiteral("--home"), QString()},
                                   QStringList{QStringLiteral("--screen"), QStringLiteral("nowhere")},
                                   QStringList{QStringLiteral("extra")}})
        EXPECT_FALSE(ParseStartOptions(bad).ok()) << bad.join(QLatin1Char(' ')).toStdString();
}

// Two processes on one program directory: the second ends at once, without
// a window, and the first stays.
TEST(ProgramStart, SecondCopyOfAProgramDirectoryEnds)
{
    // Skipped rather than failed when the program has not been built.
    if (!QFileInfo::exists(Program()))
        GTEST_SKIP() << "Velkarion not built";
    testsupport::TempHome home;
    QProcess first;
    first.start(Program(), {QStringLiteral("--home"), home.dir(), QStringLiteral("--no-splash"),
                            QStringLiteral("--report-startup")});
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    // Reads output in 100 ms waits until "shown" appears, the first process exits, or 60 seconds
    // pass.
    while (!out.contains("shown") && clock.elapsed() < 60000 && first.state() != QProcess::NotRunning)
        if (first.waitForReadyRead(100))
            out += first.readAllStandardOutput();
    ASSERT_TRUE(out.contains("shown")) << first.readAllStandardError().constData();

    QProcess second;
    second.start(Program(), {QStringLiteral("--home"), home.dir(), QStringLiteral("--no-splash"),
                             QStringLiteral("--report-startup")});
    // The second copy must end by itself within 30 seconds, with exit code 0 and no "shown" line.
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(second.readAllStandardOutput().contains("shown"));
    EXPECT_EQ(first.state(), QProcess::Running);
    // The first copy keeps running otherwise, so it is killed before the test ends.
    first.kill();
    first.waitForFinished(5000);
}

} // namespace
