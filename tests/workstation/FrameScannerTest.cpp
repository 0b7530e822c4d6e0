/*
 * Tests FrameScanner, which holds a scanner connection and window callbacks, against the SANE test
 * backend. The callbacks record each enable state, raise, source offer and acquisition end, and
 * the source chooser always answers "test:1". A source is selected and acquired through the
 * connection, and the test waits in the event loop until acquisitionEnded fires. It then checks
 * that the picture reached the receiver, the window was disabled and re-enabled, and the source
 * became the default. With no receiver, the next picture is dropped.
 */
#include "workstation/FrameScanner.h"

#include "platform/scanner/SaneManager.h"
#include "settings/ProgramSettings.h"
#include "tests/platform/scanner/SaneTestBackend.h"
#include "tests/support/RecordingReporter.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace {

class FrameScannerTest : public ::testing::Test {
protected:
    // The whole suite stops unless the SANE test backend can be set up.
    static void SetUpTestSuite() { ASSERT_FALSE(testsupport::UseSaneTestBackend().isEmpty()); }

    workstation::FrameScanner::Window window()
    {
        return {.setEnabled = [this](bool enabled) { windowStates.push_back(enabled); },
                .raise = [this] { ++raised; },
                .chooseSource = [this](const std::vector<platform::ScannerDevice>& devices, const QString&) {
                    offered = devices.size();
                    return std::optional<QString>(QStringLiteral("test:1"));
                },
                .acquisitionEnded = [this] { ++ended; }};
    }

    testsupport::TempHome tmp;
    testsupport::RecordingReporter reporter;
    std::vector<bool> windowStates;
    size_t offered = 0;
    int raised = 0;
    int ended = 0;
};

TEST_F(FrameScannerTest, APictureGoesToTheScreenNamedAndTheWindowComesBack)
{
    workstation::FrameScanner scanner(std::make_unique<platform::SaneManager>(), reporter, tmp.home().programIni(),
                                      window());
    scanner.startUp();
    ASSERT_EQ(scanner.connection().state(), platform::ScannerConnection::ManagerOpen);
    std::vector<QImage> received;
    scanner.setReceiver([&](const QImage& picture) { received.push_back(picture); });

    // The data entry screen's request: choose a source, then acquire.
    EXPECT_EQ(scanner.connection().SelectTwainSource({.acquire = true}, [](const QString&) {}), 1);
    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return ended == 1; }));
    EXPECT_EQ(offered, 2u);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_FALSE(received[0].isNull());
    ASSERT_FALSE(windowStates.empty());
    EXPECT_FALSE(windowStates.front());
    EXPECT_TRUE(windowStates.back());
    EXPECT_EQ(scanner.connection().defaultSource(), QStringLiteral("test:1"));
    EXPECT_TRUE(reporter.texts().isEmpty());

    // No screen takes pictures: the next one is dropped, the window is back.
    scanner.setReceiver({});
    // A second acquisition with no receiver still ends and gives the window back.
    ASSERT_TRUE(scanner.connection().AcquireTwain());
    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return ended == 2; }));
    EXPECT_EQ(received.size(), 1u);
    EXPECT_TRUE(windowStates.back());
}

} // namespace
