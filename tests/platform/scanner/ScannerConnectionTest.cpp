/*
 * Checks ScannerConnection against a scripted FakeManager: the order of manager calls, how a
 * failure steps back through the states, the bounded read retries, cancellations, extra pending
 * pictures, source selection and teardown. The Script is held by shared_ptr in both the test and
 * the manager, so its call log can still be read after the connection is destroyed. Each manager
 * call logs itself and takes the script's mutex. start can block on abortSignal until abort() is
 * called, which lets a test hold an acquisition open while it closes the source or destroys the
 * connection.
 */
#include "platform/core/ProfileFile.h"
#include "platform/scanner/ScannerConnection.h"
#include "tests/platform/scanner/RecordingScannerHost.h"
#include "tests/platform/scanner/SaneTestBackend.h"
#include "tests/support/RecordingReporter.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>

using platform::AcquisitionEnd;
using platform::ScannerConnection;
using platform::TransferResult;
using Outcome = platform::TransferResult::Outcome;

namespace {

// What the fake manager does and what it was asked, shared with the test so
// that it outlives the connection.
struct Script {
    // Guards every field below; each manager override and log() takes it.
    std::mutex lock;
    std::set<QString> failing;        // calls that fail: "load", "open", "openSource" …
    std::deque<Outcome> starts;       // outcomes of start(); Done when used up
    std::deque<Outcome> reads;        // outcomes of read(); Done when used up
    int pending = 0;                  // pictures endTransfer reports left
    bool blockStart = false;          // start() waits for abort()
    // Set by abort() and never reset, so a blocked start() returns Cancelled once abort has run.
    bool aborted = false;
    std::condition_variable abortSignal;
    // Call names in call order; openSource entries carry the device name, as in
    // "openSource(test:1)".
    QStringList calls;

    void note(const QString& call)
    {
        std::lock_guard guard(lock);
        calls << call;
    }
    QStringList log()
    {
        // Returns a copy taken under the lock, so the test never reads the list while the manager
        // appends to it.
        std::lock_guard guard(lock);
        return calls;
    }
};

class FakeManager : public platform::ScannerManager {
public:
    explicit FakeManager(std::shared_ptr<Script> script) : m_script(std::move(script)) {}

    // Each Status call goes through step, which logs the call and fails it when its name is in
    // failing.
    platform::Status load() override { return step(QStringLiteral("load")); }
    platform::Status unload() override { return step(QStringLiteral("unload")); }
    platform::Status open() override { return step(QStringLiteral("open")); }
    platform::Status close() override { return step(QStringLiteral("close")); }
    platform::Result<std::vector<platform::ScannerDevice>> devices() override
    {
        if (!step(QStringLiteral("devices")))
            return platform::Fail(QStringLiteral("devices failed"));
        // Two devices: test:0 with all four fields set, and test:1 with only a name.
        return std::vector<platform::ScannerDevice>{{QStringLiteral("test:0"), QStringLiteral("Noname"),
                                                     QStringLiteral("frontend-tester"), QStringLiteral("virtual device")},
                                                    {QStringLiteral("test:1"), {}, {}, {}}};
    }
    platform::Status openSource(const QString& name, const platform::ScanSettings&) override
    {
        // Logged with the device name but matched against failing by the bare name, so a test can
        // fail it for any device.
        return step(QStringLiteral("openSource(%1)").arg(name), QStringLiteral("openSource"));
    }
    platform::Status closeSource() override { return step(QStringLiteral("closeSource")); }
    platform::Status enable() override { return step(QStringLiteral("enable")); }
    platform::Status disable() override { return step(QStringLiteral("disable")); }
    TransferResult start() override
    {
        // Logs before taking the lock, because note() locks the same non-recursive mutex and would
        // deadlock if the lock were already held.
        m_script->note(QStringLiteral("start"));
        std::unique_lock guard(m_script->lock);
        if (m_script->blockStart) {
            // Waits until abort() sets aborted, releasing the lock while waiting so that abort can
            // take it.
            m_script->abortSignal.wait(guard, [this] { return m_script->aborted; });
            return {Outcome::Cancelled, {}};
        }
        return {next(m_script->starts), {}};
    }
    TransferResult read() override
    {
        m_script->note(QStringLiteral("read"));
        std::lock_guard guard(m_script->lock);
        const Outcome outcome = next(m_script->reads);
        QImage picture;
        // Only Done carries a picture, a 4×3 red RGB image; other outcomes return a null image.
        if (outcome == Outcome::Done) {
            picture = QImage(4, 3, QImage::Format_RGB888);
            picture.fill(Qt::red);
        }
        return {outcome, picture};
    }
    platform::Result<int> endTransfer() override
    {
        if (!step(QStringLiteral("endTransfer")))
            return platform::Fail(QStringLiteral("endTransfer failed"));
        std::lock_guard guard(m_script->lock);
        // Reports the pending count once and zeroes it, so a later call reports 0.
        return std::exchange(m_script->pending, 0);
    }
    platform::Status resetTransfers() override { return step(QStringLiteral("resetTransfers")); }
    void abort() override
    {
        m_script->note(QStringLiteral("abort"));
        std::lock_guard guard(m_script->lock);
        m_script->aborted = true;
        m_script->abortSignal.notify_all();
    }
    QString condition() const override { return QStringLiteral("fake condition"); }

private:
    static Outcome next(std::deque<Outcome>& queue)
    {
        // An exhausted queue yields Done, so an empty script means every transfer succeeds.
        if (queue.empty())
            return Outcome::Done;
        const Outcome o = queue.front();
        queue.pop_front();
        return o;
    }
    platform::Status step(const QString& call, QString name = {})
    {
        m_script->note(call);
        std::lock_guard guard(m_script->lock);
        // name, when given, replaces call as the key checked against failing; the failure text is
        // the call plus " failed", such as "load failed".
        if (m_script->failing.count(name.isEmpty() ? call : name))
            return platform::Fail(call + QStringLiteral(" failed"));
        return {};
    }

    std::shared_ptr<Script> m_script;
};

class ScannerConnectionTest : public ::testing::Test {
protected:

    ScannerConnection& connection()
    {
        // Created on first use, so a test can fill in the script before the connection sees the
        // manager; later calls return the same connection.
        if (!m_connection)
            m_connection = std::make_unique<ScannerConnection>(std::make_unique<FakeManager>(script), host, reporter,
                                                               tmp.home().programIni());
        return *m_connection;
    }
    void destroy() { m_connection.reset(); }
    bool waitForEnd()
    {
        return testsupport::RunEventsUntil([this] { return !host.ends.empty(); });
    }
    // The calls since the first one named from.
    QStringList callsFrom(const QString& from)
    {
        // Starts at the first occurrence of from; if the call never happened the result is empty,
        // so the comparison fails.
        const QStringList all = script->log();
        const qsizetype at = all.indexOf(from);
        return at < 0 ? QStringList() : all.mid(at);
    }
    void expectOneCaptureError()
    {
        // Being an ASSERT in a helper, a wrong count returns only from this helper and the test
        // goes on.
        ASSERT_EQ(reporter.messages.size(), 1u);
        EXPECT_EQ(reporter.messages[0].text, QStringLiteral("A TWAIN capture error has occurred."));
        EXPECT_EQ(reporter.messages[0].icon, platform::Message::Icon::Information);
        EXPECT_TRUE(host.windowEnabled());
    }

    testsupport::TempHome tmp;
    // Shared with each FakeManager this fixture creates.
    std::shared_ptr<Script> script = std::make_shared<Script>();
    testsupport::RecordingScannerHost host;
    testsupport::RecordingReporter reporter;
    // Declared last so it is destroyed first, while the host, reporter and script its teardown
    // uses still exist.
    std::unique_ptr<ScannerConnection> m_connection;
};

TEST_F(ScannerConnectionTest, AcquisitionWalksTheStatesInOrderAndClosesTheSourceBeforeDelivering)
{
    ScannerConnection& c = connection();
    ASSERT_TRUE(c.AcquireTwain());
    // AcquireTwain returns with the source enabled and the window disabled; the transfer finishes
    // later through the event loop.
    EXPECT_EQ(c.state(), ScannerConnection::SourceEnabled);
    EXPECT_FALSE(host.windowEnabled());
    ASSERT_TRUE(waitForEnd());

    EXPECT_EQ(script->log(), (QStringList{"load", "open", "openSource()", "enable", "start", "read", "endTransfer",
                                          "disable", "closeSource"}));
    EXPECT_EQ(c.state(), ScannerConnection::ManagerOpen);
    ASSERT_EQ(host.pictures.size(), 1u);
    EXPECT_EQ(host.pictures[0].size(), QSize(4, 3));
    EXPECT_EQ(host.ends, std::vector<AcquisitionEnd>{AcquisitionEnd::Delivered});
    EXPECT_TRUE(host.windowEnabled());
    // The window is raised once, after the picture is delivered.
    EXPECT_EQ(host.raised, 1);
    EXPECT_TRUE(reporter.messages.empty());

    destroy();
    // Destroying the connection closes and unloads the manager that the acquisition left open.
    EXPECT_EQ(callsFrom("closeSource"), (QStringList{"closeSource", "close", "unload"}));
}

struct FailingStep {
    const char* call;
    ScannerConnection::Error error;
    QStringList callsAfter;   // from the failing call on
};

void PrintTo(const FailingStep& step, std::ostream* os) { *os << step.call; }

class ScannerFailureTest : public ScannerConnectionTest, public ::testing::WithParamInterface<FailingStep> {};

TEST_P(ScannerFailureTest, FailureShowsTheErrorAndStepsBackToTheEarlierState)
{
    const FailingStep& p = GetParam();
    // start is not a Status step, so its failure is scripted through the starts queue; every other
    // step is scripted through failing.
    if (QString(p.call) == QLatin1String("start"))
        script->starts = {Outcome::Failed};
    else
        script->failing = {p.call};
    ScannerConnection& c = connection();
    const bool started = c.AcquireTwain();
    // Only a started acquisition has an end to wait for.
    if (started) {
        ASSERT_TRUE(waitForEnd());
    }

    expectOneCaptureError();
    EXPECT_EQ(c.lastError(), p.error);
    EXPECT_EQ(c.state(), ScannerConnection::ManagerNotLoaded);
    EXPECT_EQ(callsFrom(p.callsAfter.first()), p.callsAfter);
    // A failed load leaves the step's own text as the condition; later failures show the manager's
    // condition.
    EXPECT_EQ(c.condition(), p.call == QLatin1String("load") ? QStringLiteral("load failed")
                                                             : QStringLiteral("fake condition"));
    EXPECT_TRUE(host.pictures.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ScannerFailureTest,
    ::testing::Values(
        FailingStep{"load", ScannerConnection::ManagerError, {"load"}},
        FailingStep{"open", ScannerConnection::ManagerError, {"open", "unload"}},
        FailingStep{"openSource", ScannerConnection::OpenSourceError, {"openSource()", "close", "unload"}},
        FailingStep{"enable", ScannerConnection::EnableError, {"enable", "closeSource", "close", "unload"}},
        FailingStep{"start", ScannerConnection::EnableError,
                    {"start", "disable", "closeSource", "close", "unload"}}),
    [](const auto& info) { return std::string(info.param.call); });

TEST_F(ScannerConnectionTest, FailureReturnsOnlyToTheStateTheAcquisitionBeganIn)
{
    ScannerConnection& c = connection();
    // StartUp opens the manager first, so the later failure steps back only to ManagerOpen, with
    // no close or unload.
    c.StartUp();
    ASSERT_EQ(c.state(), ScannerConnection::ManagerOpen);
    script->failing = {"openSource"};
    EXPECT_FALSE(c.AcquireTwain());
    expectOneCaptureError();
    EXPECT_EQ(c.state(), ScannerConnection::ManagerOpen);
    EXPECT_EQ(script->log(), (QStringList{"load", "open", "openSource()"}));
}

TEST_F(ScannerConnectionTest, SteppingBackStopsAtTheFirstStepThatFails)
{
    ScannerConnection& c = connection();
    c.StartUp();
    // closeSource also fails, so stepping back stops there and leaves the source open, with no
    // close or unload.
    script->failing = {"enable", "closeSource"};
    EXPECT_FALSE(c.AcquireTwain());
    expectOneCaptureError();
    EXPECT_EQ(c.state(), ScannerConnection::SourceOpen);
    EXPECT_EQ(callsFrom("enable"), (QStringList{"enable", "closeSource"}));
}

TEST_F(ScannerConnectionTest, FailedReadsAreRetriedABoundedNumberOfTimes)
{
    // Five failures, at least as many as the reads the bound allows; after the last one the
    // connection resets transfers and unwinds fully.
    script->reads = {Outcome::Failed, Outcome::Failed, Outcome::Failed, Outcome::Failed, Outcome::Failed};
    ScannerConnection& c = connection();
    ASSERT_TRUE(c.AcquireTwain());
    ASSERT_TRUE(waitForEnd());

    EXPECT_EQ(script->log().count("read"), ScannerConnection::MaxTransferAttempts);
    expectOneCaptureError();
    EXPECT_EQ(c.lastError(), ScannerConnection::TransferError);
    EXPECT_EQ(host.ends, std::vector<AcquisitionEnd>{AcquisitionEnd::Failed});
    EXPECT_EQ(c.state(), ScannerConnection::ManagerNotLoaded);
    EXPECT_EQ(callsFrom("resetTransfers"), (QStringList{"resetTransfers", "disable", "closeSource", "close", "unload"}));
}

TEST_F(ScannerConnectionTest, AReadThatSucceedsWithinTheBoundDeliversThePicture)
{
    // All but the last allowed attempt fail, so the final read returns the picture.
    script->reads.assign(ScannerConnection::MaxTransferAttempts - 1, Outcome::Failed);
    ScannerConnection& c = connection();
    ASSERT_TRUE(c.AcquireTwain());
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(script->log().count("read"), ScannerConnection::MaxTransferAttempts);
    EXPECT_EQ(host.pictures.size(), 1u);
    EXPECT_TRUE(reporter.messages.empty());
}

TEST_F(ScannerConnectionTest, ASourceThatGivesUpIsClosedWithoutAMessage)
{
    // One connection serves both passes; it is back at ManagerOpen after the first, so the second
    // starts from an open manager.
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "start" : "read");
        host.ends.clear();
        (atStart ? script->starts : script->reads) = {Outcome::Cancelled};
        ScannerConnection& c = connection();
        ASSERT_TRUE(c.AcquireTwain());
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(host.ends, std::vector<AcquisitionEnd>{AcquisitionEnd::NoPicture});
        EXPECT_EQ(c.state(), ScannerConnection::ManagerOpen);
        EXPECT_TRUE(host.windowEnabled());
    }
    EXPECT_TRUE(host.pictures.empty());
    EXPECT_TRUE(reporter.messages.empty());
}

TEST_F(ScannerConnectionTest, PicturesBeyondTheFirstAreDroppedWhenTheSourceCloses)
{
    // endTransfer reports two more pictures; the connection resets transfers instead of reading
    // them.
    script->pending = 2;
    ScannerConnection& c = connection();
    ASSERT_TRUE(c.AcquireTwain());
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(host.pictures.size(), 1u);
    EXPECT_EQ(script->log().count("read"), 1);
    EXPECT_EQ(callsFrom("endTransfer"), (QStringList{"endTransfer", "resetTransfers", "disable", "closeSource"}));
    EXPECT_EQ(c.state(), ScannerConnection::ManagerOpen);
}

TEST_F(ScannerConnectionTest, SelectionRemembersTheChosenSourceAndAcquiresFromIt)
{
    host.answer = QStringLiteral("test:1");
    QString stored;
    ScannerConnection& c = connection();
    // With acquire set, the chosen name is passed to the callback, written under Twain/Default
    // Source, and then acquired from; the return value is 1.
    EXPECT_EQ(c.SelectTwainSource({.acquire = true}, [&](const QString& name) { stored = name; }), 1);
    ASSERT_TRUE(waitForEnd());

    EXPECT_EQ(host.offered.size(), 2u);
    EXPECT_EQ(stored, QStringLiteral("test:1"));
    EXPECT_EQ(platform::ProfileFile(tmp.home().programIni()).readString("Twain", "Default Source"),
              QStringLiteral("test:1"));
    // The selection returns to the earlier state before the acquisition.
    EXPECT_EQ(script->log().mid(0, 5), (QStringList{"load", "open", "devices", "close", "unload"}));
    EXPECT_TRUE(script->log().contains("openSource(test:1)"));
    EXPECT_EQ(host.pictures.size(), 1u);
}

TEST_F(ScannerConnectionTest, CancelledSelectionStillUsesTheRememberedSource)
{
    // The host leaves answer empty, so the selection is cancelled and the remembered source is
    // both offered as current and used.
    ASSERT_TRUE(platform::ProfileFile(tmp.home().programIni()).writeString("Twain", "Default Source", "test:0"));
    QString stored;
    ScannerConnection& c = connection();
    EXPECT_EQ(c.SelectTwainSource({.acquire = true}, [&](const QString& name) { stored = name; }), 1);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(host.offeredCurrent, QStringLiteral("test:0"));
    EXPECT_EQ(stored, QStringLiteral("test:0"));
    EXPECT_TRUE(script->log().contains("openSource(test:0)"));
}

TEST_F(ScannerConnectionTest, CancelledSelectionWithoutARememberedSourceEndsQuietly)
{
    bool stored = false;
    ScannerConnection& c = connection();
    // Without a remembered source, a cancelled selection returns 0, disables and re-enables the
    // window, and never enables a source.
    EXPECT_EQ(c.SelectTwainSource({.acquire = true}, [&](const QString&) { stored = true; }), 0);
    EXPECT_FALSE(stored);
    EXPECT_EQ(host.windowStates, (std::vector<bool>{false, true}));
    EXPECT_FALSE(script->log().contains("enable"));
    EXPECT_TRUE(reporter.messages.empty());
    EXPECT_EQ(c.state(), ScannerConnection::ManagerNotLoaded);
}

TEST_F(ScannerConnectionTest, ClosingTheSourceCutsARunningAcquisitionShort)
{
    // Holds start() until abort(), so the acquisition is still running when CloseSource is called.
    script->blockStart = true;
    ScannerConnection& c = connection();
    ASSERT_TRUE(c.AcquireTwain());
    ASSERT_TRUE(testsupport::RunEventsUntil([this] { return script->log().contains("start"); }));
    // CloseSource aborts, disables and closes the source before it returns, and reports NoPicture
    // itself.
    c.CloseSource();
    EXPECT_EQ(c.state(), ScannerConnection::ManagerOpen);
    EXPECT_EQ(host.ends, std::vector<AcquisitionEnd>{AcquisitionEnd::NoPicture});
    EXPECT_TRUE(host.windowEnabled());
    EXPECT_EQ(callsFrom("abort"), (QStringList{"abort", "disable", "closeSource"}));
    // The stopped acquisition's outcome never arrives.
    QCoreApplication::processEvents();
    EXPECT_EQ(host.ends.size(), 1u);
    EXPECT_TRUE(host.pictures.empty());
}

TEST_F(ScannerConnectionTest, DestroyingTheConnectionStopsTheAcquisitionAndTellsTheHostNothing)
{
    script->blockStart = true;
    ASSERT_TRUE(connection().AcquireTwain());
    ASSERT_TRUE(testsupport::RunEventsUntil([this] { return script->log().contains("start"); }));
    const size_t windowCalls = host.windowStates.size();
    destroy();
    // Teardown aborts and unwinds all the way to unloaded without calling the host at all.
    EXPECT_EQ(callsFrom("abort"), (QStringList{"abort", "disable", "closeSource", "close", "unload"}));
    EXPECT_EQ(host.windowStates.size(), windowCalls);
    EXPECT_TRUE(host.ends.empty());
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.ends.empty());
}

TEST_F(ScannerConnectionTest, AManagerThatCannotBeLoadedIsNotTriedAgain)
{
    script->failing = {"load"};
    ScannerConnection& c = connection();
    c.StartUp();
    EXPECT_TRUE(reporter.messages.empty());   // absent at start-up: nothing to say
    EXPECT_EQ(c.available(), false);
    // Both attempts report the capture error, but the log shows load was tried only once, at
    // StartUp.
    EXPECT_FALSE(c.AcquireTwain());
    EXPECT_FALSE(c.AcquireTwain());
    EXPECT_EQ(script->log(), QStringList{"load"});
    EXPECT_EQ(reporter.messages.size(), 2u);
}

} // namespace
