#include "ExchangeFixture.h"

#include "tests/support/ChildProcess.h"

#include <QRandomGenerator>
#include <QSet>
#include <QThread>

// A poll killed at any moment loses no line and takes none twice: a child
// polls a 2,000-line file (a new one once it is all taken) and is killed at
// random moments; after every kill each line has its record (once, with its
// values) or is still in the file, and a last poll takes exactly the lines
// that have no record yet.

namespace {

constexpr int kLines = 2000;

QByteArray KillLine(int i)
{
    return QStringLiteral("\"k%1\",\"x^Team^t%1\",\"x^Dept^d%2\"\n").arg(i).arg(i * 7).toUtf8();
}

class PollKillTest : public ExchangeFixture {};

} // namespace

TEST(PollKillChild, PollsUntilKilled)
{
    if (!testsupport::IsChildRole("PollKillChild.PollsUntilKilled"))
        GTEST_SKIP() << "runs as the child of PollKillTest.KilledPollsLoseAndRepeatNothing";
    testsupport::RecordingReporter reporter;
    cardstore::CardEnv env{cardstore::CardRegistry(platform::ProgramHome(testsupport::ChildArgument("VELK_KILL_HOME"))),
                           reporter, {}, {}};
    cardstore::CardState s;
    ASSERT_TRUE(cardstore::LoadCard(s, env, QStringLiteral("Staff")).ok());
    exchange::InterfaceGrid grid({});
    for (;;) {
        exchange::UniversalInterface face(s, env);
        ASSERT_EQ(face.PollImportFile(grid).outcome, exchange::PollResult::Outcome::Done)
            << reporter.texts().join('|').toStdString();
    }
}

TEST_F(PollKillTest, KilledPollsLoseAndRepeatNothing)
{
    int written = 0;
    const auto writeBatch = [&] {
        QByteArray text;
        for (int i = 0; i < kLines; ++i)
            text += KillLine(written++);
        writeImport(text);
    };
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));

    // Each line's record, or its presence in the file.
    const auto check = [&](const std::string& when) -> qsizetype {
        SCOPED_TRACE(when);
        load(s, QStringLiteral("Staff"));
        QSet<QByteArray> waiting;
        for (const QByteArray& line : importText().split('\n'))
            if (!line.isEmpty())
                waiting.insert(line + '\n');
        QMap<QString, int> seen;
        const auto records = s.records->AllRecords(1, 0).value();
        for (const cardstore::RecordRow& r : records) {
            const int i = value(r, KeyCol).mid(1).toInt();
            EXPECT_EQ(++seen[value(r, KeyCol)], 1) << "a second record for " << value(r, KeyCol).toStdString();
            EXPECT_EQ(value(r, TeamCol), QStringLiteral("t%1").arg(i));
            EXPECT_EQ(value(r, DeptCol), QStringLiteral("d%1").arg(i * 7));
        }
        for (int i = 0; i < written; ++i)
            EXPECT_TRUE(seen.contains(QStringLiteral("k%1").arg(i)) || waiting.contains(KillLine(i))) << "line " << i << " lost";
        cardstore::CloseCard(s, env());
        return static_cast<qsizetype>(records.size());
    };

    int killedMidway = 0;
    for (int round = 0; round < 20; ++round) {
        if (!QFile::exists(importPath()))
            writeBatch();
        testsupport::ChildProcess child(QStringLiteral("PollKillChild.PollsUntilKilled"),
                                        {{QStringLiteral("VELK_KILL_HOME"), tmp.dir()}});
        ASSERT_TRUE(child.process().waitForStarted());
        QThread::msleep(100 + random.bounded(1000));
        const bool pending = QFile::exists(importPath());
        child.process().kill();
        child.process().waitForFinished();
        EXPECT_FALSE(child.passed(0)) << child.output().toStdString();
        killedMidway += pending ? 1 : 0;
        check("round " + std::to_string(round));
    }
    const qsizetype before = check("after the rounds");

    const exchange::PollResult last = poll();
    EXPECT_EQ(static_cast<qsizetype>(last.taken.size()), written - before) << "lines taken twice or left";
    EXPECT_FALSE(QFile::exists(importPath()));
    cardstore::CloseCard(s, env());
    EXPECT_EQ(check("at the end"), written);
    EXPECT_GT(killedMidway, 0);
}
