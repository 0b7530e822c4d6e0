/*
 * Runs a real ScannerConnection over the SANE manager against SANE's test backend and compares the
 * pictures with what scanimage produces from the same device and options. Each test builds its
 * connection over a temporary home, a recording host and a recording reporter. An acquisition ends
 * asynchronously, so the helpers run the event loop until the host records an end. The tests cover
 * device listing, several scan modes, padded lines, read errors, an empty feeder, sources that
 * cannot be opened and a library that cannot be loaded.
 */
#include "platform/scanner/SaneManager.h"
#include "platform/scanner/ScannerConnection.h"
#include "tests/platform/scanner/RecordingScannerHost.h"
#include "tests/platform/scanner/SaneTestBackend.h"
#include "tests/support/RecordingReporter.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <cstdlib>

using platform::AcquisitionEnd;
using platform::ScannerConnection;

namespace {

class SaneManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The backend configuration must be in place before anything initialises SANE, because
        // SANE reads its configuration directory once per process.
        ASSERT_FALSE(testsupport::UseSaneTestBackend().isEmpty());
    }

    std::unique_ptr<ScannerConnection> connect(const platform::SaneOptions& options = {})
    {
        // Each call makes a new connection owning its own SaneManager, but all of them share the
        // fixture's host, reporter and program ini.
        return std::make_unique<ScannerConnection>(std::make_unique<platform::SaneManager>(options), host, reporter,
                                                   tmp.home().programIni());
    }

    // One acquisition from device with the options; the host records it.
    void acquire(ScannerConnection& c, const QString& device, const platform::ScanSettings& settings)
    {
        c.setScanSettings(settings);
        // Cleared first so that the wait below reacts only to this acquisition's end.
        host.ends.clear();
        // A false return means the failure was already reported synchronously, so there is no end
        // to wait for; an ASSERT failure inside this helper returns only from the helper.
        if (c.AcquireTwain({.source = device})) {
            ASSERT_TRUE(testsupport::RunEventsUntil([this] { return !host.ends.empty(); }));
        }
    }

    testsupport::TempHome tmp;
    testsupport::RecordingScannerHost host;
    testsupport::RecordingReporter reporter;
};

// The same scan made by scanimage, an independent SANE front end.
QImage Scanimage(const QStringList& options)
{
    QProcess p;
    p.start(QStringLiteral("scanimage"), QStringList{"-d", "test:0", "--format=pnm"} + options);
    // A timeout after 60 s or a non-zero exit yields a null image, which the caller asserts
    // against.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QImage::fromData(p.readAllStandardOutput());
}

// Returns the largest per-byte difference after converting both pictures to 24-bit RGB, walking
// the first picture's rows and bytes; for example, pixels (10,20,30) and (11,20,28) give 2.
int MaxDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    int most = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int i = 0; i < 3 * x.width(); ++i)
            most = std::max(most, std::abs(int(x.constScanLine(row)[i]) - int(y.constScanLine(row)[i])));
    return most;
}

TEST_F(SaneManagerTest, ListsTheDevicesTheSelectionOffers)
{
    // No answer means the selection is cancelled, so it returns 0; the manager is not left loaded
    // afterwards.
    host.answer = std::nullopt;
    auto c = connect();
    EXPECT_EQ(c->SelectTwainSource({}, {}), 0);
    // Two devices, because the test configuration sets number_of_devices 2.
    ASSERT_EQ(host.offered.size(), 2u);
    EXPECT_EQ(host.offered[0].name, QStringLiteral("test:0"));
    EXPECT_EQ(host.offered[0].description(), QStringLiteral("Noname frontend-tester virtual device"));
    EXPECT_EQ(c->state(), ScannerConnection::ManagerNotLoaded);
}

struct ScanCase {
    const char* name;
    std::vector<std::pair<QString, QString>> options;
    bool grey;   // delivered as an 8-bit grey picture
    // Largest allowed per-byte difference from the scanimage picture; only the 16-bit cases allow
    // 1.
    int tolerance;
};

// Lets gtest print a case by its name.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class SaneScanTest : public SaneManagerTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(SaneScanTest, DeliversThePictureScanimageReads)
{
    const ScanCase& p = GetParam();
    // scanimage names the scan area by its corner, width and height.
    QStringList cli{"-l", "2", "-t", "3", "-x", "25", "-y", "30"};
    // Every other option is passed to scanimage as --name=value; the corner options are skipped
    // because the line above already covers them.
    for (const auto& [name, value] : p.options)
        if (!name.startsWith(QLatin1String("tl-")) && !name.startsWith(QLatin1String("br-")))
            cli << QStringLiteral("--%1=%2").arg(name, value);
    const QImage expected = Scanimage(cli);
    ASSERT_FALSE(expected.isNull()) << "scanimage failed";

    auto c = connect();
    acquire(*c, QStringLiteral("test:0"), {p.options});
    // On failure, prints the reporter's texts and the connection's condition to show why no
    // picture arrived.
    ASSERT_EQ(host.pictures.size(), 1u) << reporter.texts().join('\n').toStdString() << c->condition().toStdString();
    const QImage& picture = host.pictures[0];
    EXPECT_EQ(picture.size(), expected.size());
    EXPECT_EQ(picture.allGray(), p.grey);
    EXPECT_LE(MaxDifference(picture, expected), p.tolerance);
    // A successful acquisition leaves the manager open rather than unloading it.
    EXPECT_EQ(c->state(), ScannerConnection::ManagerOpen);
    EXPECT_TRUE(reporter.messages.empty());
}

const std::vector<std::pair<QString, QString>> Area{{"tl-x", "2"}, {"tl-y", "3"}, {"br-x", "27"}, {"br-y", "33"}};

// Takes the options by value and appends the shared scan area, so every case scans the same
// region.
std::vector<std::pair<QString, QString>> With(std::vector<std::pair<QString, QString>> options)
{
    options.insert(options.end(), Area.begin(), Area.end());
    return options;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SaneScanTest,
    ::testing::Values(
        ScanCase{"colour", With({{"mode", "Color"}, {"resolution", "75"}}), false, 0},
        ScanCase{"grey", With({{"mode", "Gray"}, {"resolution", "60"}}), true, 0},
        ScanCase{"lineart", With({{"mode", "Gray"}, {"depth", "1"}, {"test-picture", "Grid"}}), true, 0},
        ScanCase{"grey16", With({{"mode", "Gray"}, {"depth", "16"}}), true, 1},
        ScanCase{"colour16", With({{"mode", "Color"}, {"depth", "16"}}), false, 1},
        ScanCase{"threepass", With({{"mode", "Color"}, {"three-pass", "yes"}, {"three-pass-order", "GBR"}}), false, 0},
        ScanCase{"handscanner", With({{"mode", "Color"}, {"hand-scanner", "yes"}}), false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaneManagerTest, LinesLongerThanTheirPixelsAreCutToThePixels)
{
    // scanimage writes every byte of each line under a header that counts
    // only the pixels; its lines are cut here by that count.
    QProcess p;
    // This scanimage call gives no -l, so the area starts at the configured tl_x 0 and -x 25
    // matches br-x 25 below.
    p.start(QStringLiteral("scanimage"), {"-d", "test:0", "--format=pnm", "--mode=Gray", "--ppl-loss=7", "-x", "25"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QByteArray pgm = p.readAllStandardOutput();
    // Only the first four pieces are used: magic, comment line, "width height" and maximum value;
    // the binary data after them may contain newlines of its own.
    const QList<QByteArray> head = pgm.split('\n');
    ASSERT_GE(head.size(), 4);
    const QList<QByteArray> size = head[2].split(' ');
    const int width = size[0].toInt();
    const int height = size[1].toInt();
    // The pixel data starts after the four header lines and their four newline bytes.
    const QByteArray data = pgm.right(pgm.size() - (head[0].size() + head[1].size() + head[2].size() + head[3].size() + 4));
    ASSERT_GT(height, 0);
    // The height divides the data evenly into lines; each line must be longer than its pixel
    // count, or this test shows nothing.
    const int bytesPerLine = int(data.size() / height);
    ASSERT_GT(bytesPerLine, width);

    auto c = connect();
    acquire(*c, QStringLiteral("test:0"), {{{"mode", "Gray"}, {"ppl-loss", "7"}, {"br-x", "25"}}});
    ASSERT_EQ(host.pictures.size(), 1u);
    const QImage picture = host.pictures[0].convertToFormat(QImage::Format_Grayscale8);
    ASSERT_EQ(picture.size(), QSize(width, height));
    // Each delivered row must equal the first width bytes of the matching scanimage line, which
    // shows the padding was dropped.
    for (int y = 0; y < height; ++y)
        ASSERT_EQ(QByteArray(reinterpret_cast<const char*>(picture.constScanLine(y)), width),
                  data.mid(qsizetype(y) * bytesPerLine, width)) << "line " << y;
}

TEST_F(SaneManagerTest, ReadErrorsEndInTheCaptureErrorAfterTheLastAttempt)
{
    auto c = connect();
    // Every read returns an I/O error, so the connection gives up, reports the capture error,
    // keeps SANE's status text as its condition and unloads the manager.
    acquire(*c, QStringLiteral("test:0"), {{{"read-return-value", "SANE_STATUS_IO_ERROR"}}});
    EXPECT_EQ(host.ends, std::vector<AcquisitionEnd>{AcquisitionEnd::Failed});
    EXPECT_EQ(reporter.texts(), QStringList{"A TWAIN capture error has occurred."});
    EXPECT_EQ(c->lastError(), ScannerConnection::TransferError);
    EXPECT_EQ(c->condition(), QStringLiteral("Error during device I/O"));
    EXPECT_EQ(c->state(), ScannerConnection::ManagerNotLoaded);
    EXPECT_TRUE(host.pictures.empty());
}

TEST_F(SaneManagerTest, AnEmptyFeederEndsWithoutAMessage)
{
    auto c = connect();
    // An empty feeder ends with NoPicture, shows no message and keeps the manager open.
    acquire(*c, QStringLiteral("test:0"), {{{"read-return-value", "SANE_STATUS_NO_DOCS"}}});
    EXPECT_EQ(host.ends, std::vector<AcquisitionEnd>{AcquisitionEnd::NoPicture});
    EXPECT_TRUE(reporter.messages.empty());
    EXPECT_EQ(c->state(), ScannerConnection::ManagerOpen);
}

TEST_F(SaneManagerTest, ASourceThatCannotBeOpenedShowsTheCaptureError)
{
    const struct {
        const char* device;
        std::vector<std::pair<QString, QString>> options;
    } cases[] = {
        {"test:9", {}},
        {"test:0", {{"mode", "Sepia"}}},
        {"test:0", {{"resolution", "many"}}},
    };
    auto c = connect();
    for (const auto& k : cases) {
        // Cleared on each pass so that each case must report exactly one message itself.
        reporter.messages.clear();
        acquire(*c, k.device, {k.options});
        EXPECT_EQ(reporter.texts(), QStringList{"A TWAIN capture error has occurred."}) << k.device;
        EXPECT_EQ(c->lastError(), ScannerConnection::OpenSourceError);
        EXPECT_EQ(c->state(), ScannerConnection::ManagerNotLoaded);
    }
    // Options the device lacks are left alone.
    acquire(*c, QStringLiteral("test:0"), {{{"no-such-option", "1"}}});
    // Earlier cases delivered nothing, so this single picture comes from the unknown-option scan.
    EXPECT_EQ(host.pictures.size(), 1u);
}

TEST_F(SaneManagerTest, WithoutTheLibraryTheScannerIsUnavailable)
{
    // A library name that cannot be loaded; StartUp stays silent, and only the later acquisition
    // reports the error.
    auto c = connect({.library = QStringLiteral("velk-no-such-sane")});
    c->StartUp();
    EXPECT_EQ(c->available(), false);
    EXPECT_TRUE(reporter.messages.empty());
    EXPECT_FALSE(c->AcquireTwain());
    EXPECT_EQ(reporter.texts(), QStringList{"A TWAIN capture error has occurred."});
    EXPECT_EQ(c->state(), ScannerConnection::ManagerNotLoaded);
}

} // namespace
