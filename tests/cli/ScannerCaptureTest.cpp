/*
 * Drives photo capture from a scanner through the SANE test backend, both in the capture commands
 * and in the command-line tool. ImportingHost records every picture the connection delivers and
 * then passes it to the import callback. connect() sets that callback to import into the current
 * photo slot, and opens a connection with colour test-pattern settings. Scans finish
 * asynchronously, so waitForEnds runs the event loop until the host has seen the expected number
 * of finished scans. Other tests call cli::ScanIntoSlot directly, or run the scanners and save
 * --scan commands, and then check the saved JPEG with GmIdentify.
 */
#include "tests/capture/CaptureFixture.h"

#include "capture/CropFitting.h"
#include "capture/ScannerRequests.h"
#include "cardstore/RecordFiles.h"
#include "cardstore/RecordStore.h"
#include "cli/CaptureCommands.h"
#include "platform/scanner/SaneManager.h"
#include "tests/platform/scanner/RecordingScannerHost.h"
#include "tests/cli/CliRun.h"
#include "tests/platform/scanner/SaneTestBackend.h"

#include <QFileInfo>

using namespace capture;

namespace {

// The window's part: pictures the connection delivers go into the current
// slot.
class ImportingHost : public testsupport::RecordingScannerHost {
public:
    // The callback must be set before any picture arrives, since calling an empty std::function
    // throws; connect() sets it.
    std::function<void(const QImage&)> import;
    void deliverPicture(const QImage& picture) override
    {
        RecordingScannerHost::deliverPicture(picture);
        import(picture);
    }
};

class ScannerCaptureTest : public CaptureFixture {
protected:
    static void SetUpTestSuite()
    {
        // Without the test backend none of these tests can reach a scanner.
        ASSERT_FALSE(testsupport::UseSaneTestBackend().isEmpty());
    }

    std::unique_ptr<platform::ScannerConnection> connect()
    {
        // The lambda captures this, so the connection must not outlive the fixture that owns
        // photos and scanner.
        scanner.import = [this](const QImage& picture) { ASSERT_TRUE(ImportScannedPicture(photos, capEnv(), picture)); };
        auto c = std::make_unique<platform::ScannerConnection>(std::make_unique<platform::SaneManager>(), scanner,
                                                               reporter, tmp.home().programIni());
        c->setScanSettings({{{"mode", "Color"}, {"test-picture", "Color pattern"}}});
        return c;
    }
    bool waitForEnds(size_t count)
    {
        // Returns whatever RunEventsUntil reports, so a false result means the expected number of
        // finished scans never arrived.
        return testsupport::RunEventsUntil([&] { return scanner.ends.size() >= count; });
    }

    ImportingHost scanner;
};

TEST_F(ScannerCaptureTest, FirstPictureFromANewSourceAsksForTheDeviceLaterOnesDoNot)
{
    loadCard({{30, 40}});
    ASSERT_TRUE(CreatePhotoSlots(photos, capEnv()));
    host.camera = SourceKind::Twain;
    ASSERT_TRUE(OpenPhotoSources(photos, capEnv()));
    auto connection = connect();

    // The answer is what the host gives when asked to choose a device.
    scanner.answer = QStringLiteral("test:1");
    ScannerPhotoCommand(photos, *connection);
    ASSERT_TRUE(waitForEnds(1));
    // The first scan from a source with no device named asks for one once and remembers the
    // choice.
    EXPECT_EQ(scanner.selections, 1);
    EXPECT_EQ(photos.current->scannerName, QStringLiteral("test:1"));
    ASSERT_EQ(scanner.pictures.size(), 1u);

    const cardstore::PhotoSlot& slot = *s.photo(1);
    const QSize scanned = scanner.pictures[0].size();
    EXPECT_EQ(slot.image.image().size(), scanned);
    EXPECT_FALSE(slot.image.isBlack());
    EXPECT_EQ(photos.current->picture.width, scanned.width());
    EXPECT_EQ(photos.display(1)->display8.image().size(), QSize(175, 132));
    // The crop is the one FitCrop gives for fitting the scanned size into the 30 × 40 frame.
    EXPECT_EQ(slot.crop, FitCrop(scanned, QRect(0, 0, 30, 40)));

    ScannerPhotoCommand(photos, *connection);
    ASSERT_TRUE(waitForEnds(2));
    // The second scan reuses the remembered device, so the host is not asked again.
    EXPECT_EQ(scanner.selections, 1);
    EXPECT_EQ(scanner.pictures.size(), 2u);
    // The chosen device is also saved to the ini file as the default source.
    EXPECT_EQ(ini().readString("Twain", "Default Source"), QStringLiteral("test:1"));
    EXPECT_TRUE(reporter.messages.empty());
}

TEST_F(ScannerCaptureTest, SelectionNamesTheSourceTheFlagsSay)
{
    loadCard({{30, 40}, {30, 40}});
    ASSERT_TRUE(CreatePhotoSlots(photos, capEnv()));
    host.cameras = std::pair{SourceKind::Twain, SourceKind::Twain};
    ASSERT_TRUE(OpenPhotoSources(photos, capEnv()));
    auto connection = connect();

    scanner.answer = QStringLiteral("test:1");
    // StoreInB stores the chosen device in source B only and leaves source A without one.
    EXPECT_EQ(SelectScannerSource(photos, *connection, SelectFlags::StoreInB), 1);
    EXPECT_TRUE(photos.sourceA->scannerName.isEmpty());
    EXPECT_EQ(photos.sourceB->scannerName, QStringLiteral("test:1"));
    EXPECT_TRUE(scanner.ends.empty());   // no acquisition without the flag
    EXPECT_TRUE(scanner.windowEnabled());
}

TEST_F(ScannerCaptureTest, ScanIntoSlotIsStoredWithTheRecord)
{
    loadCard({{30, 40}});
    (void)cardstore::ClearCard(s, env());
    // The same state is passed as both card and record. The device is named directly, so no
    // selection is asked for.
    ASSERT_TRUE(cli::ScanIntoSlot(s, s, env(), QStringLiteral("test:0"), {{{"mode", "Color"}}}));
    EXPECT_FALSE(s.photoAEmpty);
    const QSize scanned = s.photo(1)->image.image().size();
    ASSERT_FALSE(scanned.isEmpty());

    s.currentSerial = 7;
    ASSERT_TRUE(cardstore::SaveRecord(s, env()).ok()) << reporter.texts().join('\n').toStdString();
    // With createDirectories false, RecordFilePath only computes the path of slot 1's JPEG for
    // serial 7, without touching the disk.
    const QString file = cardstore::RecordFilePath(s, s, cardstore::CardRegistry(tmp.home()), 1, 7, ".JPG",
                                                   {.createDirectories = false})
                             .path;
    // The saved JPEG keeps the scanned size.
    EXPECT_EQ(capturetest::GmIdentify("%w %h", file), QStringLiteral("%1 %2").arg(scanned.width()).arg(scanned.height()));
}

TEST_F(ScannerCaptureTest, ScanIntoSlotFromAMissingDeviceLeavesThePhotoEmpty)
{
    loadCard({{30, 40}});
    (void)cardstore::ClearCard(s, env());
    const platform::Status scanned = cli::ScanIntoSlot(s, s, env(), QStringLiteral("test:7"));
    EXPECT_FALSE(scanned);
    // The error is prefixed with the device name, while the reporter gets only the general capture
    // message.
    EXPECT_TRUE(scanned.error().startsWith(QStringLiteral("test:7: ")));
    EXPECT_EQ(reporter.texts(), QStringList{"A TWAIN capture error has occurred."});
    // A failed scan leaves the slot marked empty.
    EXPECT_TRUE(s.photoAEmpty);
}

TEST_F(ScannerCaptureTest, CommandLineListsTheScannersAndSavesAScannedPhoto)
{
    const testsupport::CliRun listed = testsupport::Cli(tmp, {"scanners"});
    EXPECT_EQ(listed.status, 0) << listed.err.toStdString();
    EXPECT_EQ(listed.out, QStringLiteral("test:0\tNoname frontend-tester virtual device\n"
                                         "test:1\tNoname frontend-tester virtual device\n"));

    const QString card = QStringLiteral("Velkarion Lite Default");
    const testsupport::CliRun saved = testsupport::Cli(tmp, {"save", card, "--set", "Name=Ada", "--scan", "test:0"});
    ASSERT_EQ(saved.status, 0) << saved.err.toStdString();
    const testsupport::CliRun shown = testsupport::Cli(tmp, {"show", card, saved.out.trimmed()});
    const qsizetype at = shown.out.indexOf(QStringLiteral("Photo: "));
    ASSERT_GE(at, 0) << shown.out.toStdString();
    // 7 is the length of "Photo: ", so the path runs from there to the end of that line.
    const QString photo = shown.out.mid(at + 7).section(QLatin1Char('\n'), 0, 0);
    // The test device's default scan here: 20 × 30 mm at 50 dpi.
    EXPECT_EQ(capturetest::GmIdentify("%w %h", photo), QStringLiteral("39 59"));

    const testsupport::CliRun missing = testsupport::Cli(tmp, {"save", card, "--scan", "test:7"});
    EXPECT_EQ(missing.status, 1);
    // Standard error carries the reporter's message first, then the device error line.
    EXPECT_EQ(missing.err, QStringLiteral("A TWAIN capture error has occurred.\ntest:7: Invalid argument\n"));
}

} // namespace
