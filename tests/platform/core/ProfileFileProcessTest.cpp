/*
 * Checks ProfileFile across processes by starting this same test binary again as child processes,
 * each given a role by ChildProcess and the ProfileFileChild tests skipping themselves unless
 * IsChildRole matches. In the first test two children wait for a "go" file and then each write 200
 * keys into one shared file, so their writes overlap; the parent then checks that all 400 keys and
 * the file's earlier lines survived. In the second test a child takes the file's ".lck" lock,
 * creates a "ready" file and is killed while holding it, and the parent checks that a write still
 * succeeds.
 */
#include "platform/core/ProfileFile.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempHome.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLockFile>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using testsupport::ChildArgument;
using testsupport::ChildProcess;
using testsupport::IsChildRole;
using platform::ProfileFile;

// Keys written by each child; the parent expects twice this many in [Shared].
constexpr int kKeysPerWriter = 200;

// The index is padded to three digits, so prefix "A" with i = 7 gives "A007" and the two writers'
// keys never collide.
QString KeyName(const QString& prefix, int i) { return prefix + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')); }
QString KeyValue(const QString& prefix, int i) { return QStringLiteral("value of %1 #%2").arg(prefix).arg(i); }

// Polls once a millisecond until the path exists; returns false once ms milliseconds pass without
// it.
bool WaitForFile(const QString& path, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!QFile::exists(path)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}

// Child: writes its own keys, one write per key, once the parent says go.
TEST(ProfileFileChild, WritesItsKeys)
{
    if (!IsChildRole("ProfileFileChild.WritesItsKeys"))
        GTEST_SKIP() << "runs only as a child of ProfileFileProcessTest";
    // Both children block here until the parent creates the go file, so they start writing
    // together rather than one after the other.
    ASSERT_TRUE(WaitForFile(ChildArgument("VELK_CHILD_GO"), 60000));
    ProfileFile ini(ChildArgument("VELK_CHILD_FILE"));
    const QString prefix = ChildArgument("VELK_CHILD_PREFIX");
    for (int i = 1; i <= kKeysPerWriter; ++i) {
        // One write per key makes each key a separate update of the whole file, so two processes
        // updating at once could drop each other's keys unless ProfileFile serialises them.
        const platform::Status status = ini.writeString("Shared", KeyName(prefix, i), KeyValue(prefix, i));
        ASSERT_TRUE(status.ok()) << status.error().toStdString();
    }
}

// Child: takes the lock of a file and keeps it until killed.
TEST(ProfileFileChild, HoldsLockUntilKilled)
{
    if (!IsChildRole("ProfileFileChild.HoldsLockUntilKilled"))
        GTEST_SKIP() << "runs only as a child of ProfileFileProcessTest";
    // The same ".lck" name beside the ini file that the parent checks for after the kill.
    QLockFile lock(ChildArgument("VELK_CHILD_FILE") + ".lck");
    ASSERT_TRUE(lock.tryLock(10000));
    QFile ready(ChildArgument("VELK_CHILD_READY"));
    ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
    ready.close();
    // The parent kills this child long before the sleep ends, so the lock is never released
    // normally.
    QThread::sleep(120);
}

TEST(ProfileFileProcessTest, TwoProcessesWritingOneFileLoseNothing)
{
    testsupport::TempHome home;
    const QString file = home.file("Ini/cardinfo.ini");
    // Existing content lets the final checks see that the concurrent writes kept lines they did
    // not touch.
    home.write("Ini/cardinfo.ini", "; shared\n[Cards]\nNumCards=0\n");
    const QString go = home.file("go");

    ChildProcess a("ProfileFileChild.WritesItsKeys",
                   {{"VELK_CHILD_FILE", file}, {"VELK_CHILD_PREFIX", "A"}, {"VELK_CHILD_GO", go}});
    ChildProcess b("ProfileFileChild.WritesItsKeys",
                   {{"VELK_CHILD_FILE", file}, {"VELK_CHILD_PREFIX", "B"}, {"VELK_CHILD_GO", go}});
    ASSERT_TRUE(a.process().waitForStarted());
    ASSERT_TRUE(b.process().waitForStarted());
    // The go file is created only after both children have started, releasing them at the same
    // moment.
    QFile start(go);
    ASSERT_TRUE(start.open(QIODevice::WriteOnly));
    start.close();

    EXPECT_TRUE(a.passed()) << a.output().toStdString();
    EXPECT_TRUE(b.passed()) << b.output().toStdString();

    ProfileFile ini(file);
    // 2 * 200 = 400: every key of both writers, with none lost.
    EXPECT_EQ(ini.keys("Shared").size(), 2 * kKeysPerWriter);
    QStringList wrong;
    for (const QString& prefix : {QStringLiteral("A"), QStringLiteral("B")}) {
        for (int i = 1; i <= kKeysPerWriter; ++i) {
            if (ini.readString("Shared", KeyName(prefix, i)) != KeyValue(prefix, i))
                wrong.append(KeyName(prefix, i));
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " keys lost: " << wrong.join(' ').toStdString();
    EXPECT_EQ(ini.readString("Cards", "NumCards"), "0");
    EXPECT_TRUE(home.read("Ini/cardinfo.ini").startsWith("; shared\n[Cards]\nNumCards=0\n"));
}

TEST(ProfileFileProcessTest, LockLeftByKilledProcessDoesNotBlockWrites)
{
    testsupport::TempHome home;
    const QString file = home.file("Ini/Velkarion.ini");
    const QString ready = home.file("ready");
    ChildProcess holder("ProfileFileChild.HoldsLockUntilKilled",
                        {{"VELK_CHILD_FILE", file}, {"VELK_CHILD_READY", ready}});
    ASSERT_TRUE(WaitForFile(ready, 60000)) << holder.output().toStdString();
    // Killing rather than letting the child finish leaves the .lck file behind, as the next
    // assertion checks, so the write below meets a lock whose owner is gone.
    holder.process().kill();
    holder.process().waitForFinished();
    ASSERT_TRUE(QFile::exists(file + ".lck"));

    const platform::Status status = ProfileFile(file).writeString("Print", "Copies", "2");
    ASSERT_TRUE(status.ok()) << status.error().toStdString();
    EXPECT_EQ(ProfileFile(file).readInt("Print", "Copies", 0), 2);
}

} // namespace
