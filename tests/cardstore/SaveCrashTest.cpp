#include "CardFixture.h"
#include "SavingCard.h"

#include "cardstore/RecordFiles.h"
#include "cardstore/RecordStore.h"
#include "tests/support/ChildProcess.h"

#include <QDirIterator>
#include <QImage>
#include <QRandomGenerator>
#include <QThread>

using namespace cardstore;

// A process killed at any moment while saving leaves each record with its own
// files: a child saves records in a loop, the parent kills it at random
// moments and then reads the card back. Each save writes the counter into
// the Name field, a photo of a colour made from it and a signature of a
// length made from it, so a row that does not match its files shows.

namespace {

constexpr int kSerials = 3;

QRgb ColourFor(int i) { return qRgb(30 + (i * 73) % 200, 30 + (i * 151) % 200, 30 + (i * 29) % 200); }
int PointsFor(int i) { return 1 + i % 50; }

} // namespace

TEST(RecordStoreChild, SavesUntilKilled)
{
    if (!testsupport::IsChildRole("RecordStoreChild.SavesUntilKilled"))
        GTEST_SKIP() << "runs as the child of SaveCrash.KilledSavesLeaveRecordsWhole";
    testsupport::RecordingReporter reporter;
    CardEnv env{CardRegistry(platform::ProgramHome(testsupport::ChildArgument("VELK_CRASH_HOME"))), reporter, {}, {}};
    CardState s;
    ASSERT_TRUE(LoadCard(s, env, QStringLiteral("Crash")).ok());
    for (int i = testsupport::ChildArgument("VELK_CRASH_FIRST").toInt();; ++i) {
        const long long serial = 1 + i % kSerials;
        s.currentSerial = serial;
        s.loadedRecord = serial;   // editing the record in hand: no question
        s.fields.values[1] = QStringLiteral("v%1").arg(i);
        QImage picture(48, 64, QImage::Format_RGB888);
        picture.fill(ColourFor(i));
        ASSERT_TRUE(s.photo(1)->image.assign(picture).ok());
        s.signatureBuffer->count = PointsFor(i);
        ASSERT_TRUE(SaveRecord(s, env).ok()) << reporter.texts().join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(CardFixture, KilledSavesLeaveRecordsWhole)
{
    addCard(QStringLiteral("Crash"), SavingCard());
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));

    int checked = 0;
    for (int round = 0; round < 12; ++round) {
        testsupport::ChildProcess child(QStringLiteral("RecordStoreChild.SavesUntilKilled"),
                                        {{QStringLiteral("VELK_CRASH_HOME"), tmp.dir()},
                                         {QStringLiteral("VELK_CRASH_FIRST"), QString::number(round * 100000)}});
        ASSERT_TRUE(child.process().waitForStarted());
        QThread::msleep(150 + random.bounded(450));
        child.process().kill();
        child.process().waitForFinished();
        EXPECT_FALSE(child.passed(0)) << child.output().toStdString();   // killed, not finished

        CardState s;
        load(s, QStringLiteral("Crash"));
        for (long long serial = 1; serial <= kSerials; ++serial) {
            auto found = s.records->FindRecord(serial);
            ASSERT_TRUE(found.ok());
            if (!found.value())
                continue;
            SCOPED_TRACE("round " + std::to_string(round) + " serial " + std::to_string(serial));
            reporter.messages.clear();
            s.currentSerial = serial;
            ASSERT_TRUE(LoadRecordBySerial(s, env(), serial).ok());
            EXPECT_TRUE(reporter.messages.empty()) << reporter.texts().join(QLatin1Char('|')).toStdString();
            const int i = s.fields.values[1].mid(1).toInt();
            ASSERT_FALSE(s.photoAEmpty);
            const QColor seen = s.photo(1)->image.image().pixelColor(24, 32);
            const QColor want(ColourFor(i));
            EXPECT_NEAR(seen.red(), want.red(), 10);
            EXPECT_NEAR(seen.green(), want.green(), 10);
            EXPECT_NEAR(seen.blue(), want.blue(), 10);
            EXPECT_EQ(s.signatureBuffer->count, PointsFor(i));
            ++checked;
        }
        CloseCard(s, env());
    }
    EXPECT_GT(checked, 0);

    // Every save that was cut short has been completed or undone.
    QDirIterator it(tmp.dir() + QStringLiteral("/Cards"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        EXPECT_FALSE(f.contains(QStringLiteral("~new")) || f.endsWith(QStringLiteral(".PND"))) << f.toStdString();
    }
}
