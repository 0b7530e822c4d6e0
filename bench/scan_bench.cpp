// A photo from the scanner at card size: from starting an acquisition on the
// SANE test device ("test:0", colour, 300 dpi, 54 × 86 mm) to the photo shown
// (the picture in the slot, its display images made and its crop fitted),
// and the parts of that time: the scan alone and the making of the display.
// SANE is pointed at a private configuration that offers only the test
// backend.

#include "capture/PhotoCapture.h"
#include "capture/ScannerRequests.h"
#include "cardstore/CardState.h"
#include "platform/scanner/SaneManager.h"
#include "platform/scanner/ScannerConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>

namespace {

// SANE option names and values for the test device: colour mode, the colour test pattern, 300 dpi
// and a scan area from (0, 0) to (54, 86).
const platform::ScanSettings CardScan{{{"mode", "Color"},
                                       {"test-picture", "Color pattern"},
                                       {"resolution", "300"},
                                       {"tl-x", "0"},
                                       {"tl-y", "0"},
                                       {"br-x", "54"},
                                       {"br-y", "86"}}};

// Prints each message to stderr and answers Ok, so no message waits for input.
class Silent : public platform::Reporter {
public:
    platform::Message::Answer show(const platform::Message& m) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(m.text));
        return platform::Message::Answer::Ok;
    }
};

// Every choice returns no selection, so no capture step waits on a dialog.
class NoDialogs : public capture::CaptureHost {
public:
    std::optional<int> chooseCamera(const capture::CameraList&) override { return std::nullopt; }
    std::optional<std::pair<int, int>> chooseCameras(const capture::CameraList&, const capture::CameraList&) override
    {
        return std::nullopt;
    }
    std::optional<QString> choosePictureFile(const QString&) override { return std::nullopt; }
};

// A card state with one 30 × 40 mm photo object and its slot, fed by a
// scanner source.
struct PhotoSetup {
    // Only a place for the ini path; nothing writes the ini file here.
    QTemporaryDir home;
    cardstore::CardState card;
    Silent reporter;
    NoDialogs dialogs;
    capture::PhotoState photos;

    // One photo slot, keyed 'a' and sized 30 × 40, is declared before the slots are created; the
    // creation status is ignored. Source A, a Twain-kind source, becomes the current one, and the
    // photo area is 240 × 320.
    PhotoSetup()
    {
        card.photoCount = 1;
        card.photoSlots[0] = {true, QLatin1Char('a'), true, QRect(0, 0, 30, 40), QStringLiteral("Face")};
        (void)capture::CreatePhotoSlots(photos, env());
        photos.sourceA = capture::MakePhotoSource(capture::SourceKind::Twain, env().programSettings);
        photos.current = photos.sourceA;
        photos.photoArea = QSize(240, 320);
    }
    // Each call builds a fresh CaptureEnv, with ProgramSettings read again from the ini path; the
    // card state is passed in two places.
    capture::CaptureEnv env() { return {card, card, settings::ProgramSettings(iniPath()), reporter, dialogs}; }
    QString iniPath() const { return home.filePath(QStringLiteral("Velkarion.ini")); }
};

// Shows the delivered picture and ends the wait.
class ShowingHost : public platform::ScannerHost {
public:
    // Keeps a reference, so the setup must outlive the host.
    explicit ShowingHost(PhotoSetup& setup) : m_setup(setup) {}
    void setWindowEnabled(bool) override {}
    std::optional<QString> chooseSource(const std::vector<platform::ScannerDevice>&, const QString&) override
    {
        return std::nullopt;
    }
    // The clock starts when the picture arrives, so showMs covers only ImportScannedPicture and
    // not the scan. The picture is kept for the label and for PhotoShownSteps.
    void deliverPicture(const QImage& picture) override
    {
        scanned.start();
        shown = capture::ImportScannedPicture(m_setup.photos, m_setup.env(), picture).ok();
        showMs = scanned.nsecsElapsed() / 1e6;
        last = picture;
    }
    // Quitting the loop returns from the exec call that waits in the benchmark.
    void acquisitionEnded(platform::AcquisitionEnd) override { loop.quit(); }

    QEventLoop loop;
    QElapsedTimer scanned;
    bool shown = false;
    double showMs = 0;
    QImage last;

private:
    PhotoSetup& m_setup;
};

// Setup, host and connection are made before the timed loop; each iteration times one acquisition
// until its end, which includes delivering and showing the picture.
void ScanToPhotoShown(benchmark::State& state)
{
    PhotoSetup setup;
    ShowingHost host(setup);
    platform::ScannerConnection connection(std::make_unique<platform::SaneManager>(), host, setup.reporter,
                                           setup.iniPath());
    connection.setScanSettings(CardScan);
    connection.StartUp();   // the manager is opened with the main window
    double showMs = 0;
    for (auto _ : state) {
        // Cleared each round, so a success left over from the round before cannot pass.
        host.shown = false;
        if (!connection.AcquireTwain({.source = QStringLiteral("test:0")})) {
            state.SkipWithError("the acquisition did not start");
            return;
        }
        // Blocks with no time limit until acquisitionEnded quits the loop.
        host.loop.exec();
        if (!host.shown) {
            state.SkipWithError("no photo was shown");
            return;
        }
        showMs += host.showMs;
    }
    // Mean display time per iteration: 10 rounds adding up to 85 ms give 8.5.
    state.counters["display_ms"] = showMs / double(state.iterations());
    state.counters["width"] = host.last.width();
    state.counters["height"] = host.last.height();
    // display(1) is read after the loop, so the label shows the display sizes left by the last
    // import.
    state.SetLabel(QStringLiteral("%1 x %2 picture, display %3 x %4")
                       .arg(host.last.width())
                       .arg(host.last.height())
                       .arg(setup.photos.display(1)->display8.width())
                       .arg(setup.photos.display(1)->display8.height())
                       .toStdString());
}

// The showing alone, in its steps, for the picture the card-size scan
// delivers: taking the picture into the slot, scaling it into the 24-bit
// display image, reducing that to the 8-bit one.
void PhotoShownSteps(benchmark::State& state)
{
    // A single scan is made before the timed loop; only the three showing steps are repeated.
    PhotoSetup setup;
    ShowingHost host(setup);
    {
        // The connection lives in its own scope and is gone before timing starts; StartUp is not
        // called here.
        platform::ScannerConnection connection(std::make_unique<platform::SaneManager>(), host, setup.reporter,
                                               setup.iniPath());
        connection.setScanSettings(CardScan);
        if (!connection.AcquireTwain({.source = QStringLiteral("test:0")})) {
            state.SkipWithError("the acquisition did not start");
            return;
        }
        host.loop.exec();
    }
    // A null picture means no acquisition delivered one, and there is nothing to time.
    if (host.last.isNull()) {
        state.SkipWithError("no picture");
        return;
    }
    cardstore::PhotoSlot& slot = *setup.card.photo(1);
    capture::PhotoDisplay& display = *setup.photos.display(1);
    // Each round scales to the current source's thumbnail size.
    const QSize thumb(setup.photos.current->thumbnail.width, setup.photos.current->thumbnail.height);
    double takeMs = 0, scaleMs = 0, reduceMs = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        // Releasing first makes every take start from an empty slot instead of replacing a held
        // picture.
        slot.image.release();
        (void)slot.image.assign(host.last);
        takeMs += t.nsecsElapsed() / 1e6;
        t.start();
        (void)display.display24.reallocate(thumb.width(), thumb.height(), 24);
        (void)slot.image.resizeInto(display.display24);
        scaleMs += t.nsecsElapsed() / 1e6;
        t.start();
        (void)display.display24.reduceToPalette(display.display8);
        reduceMs += t.nsecsElapsed() / 1e6;
    }
    // Each step's total is divided by the iteration count to give ms per round.
    const double n = double(state.iterations());
    state.counters["take_ms"] = takeMs / n;
    state.counters["scale_ms"] = scaleMs / n;
    state.counters["reduce_ms"] = reduceMs / n;
}

} // namespace

int main(int argc, char** argv)
{
    // A private SANE configuration: dll.conf holds the single line "test", and all 5 bytes must be
    // written.
    QTemporaryDir config;
    QFile dll(config.filePath(QStringLiteral("dll.conf")));
    if (!config.isValid() || !dll.open(QIODevice::WriteOnly) || dll.write("test\n") != 5)
        return 1;
    dll.close();
    // Set before the application starts and before any SANE use.
    qputenv("SANE_CONFIG_DIR", config.path().toLocal8Bit());

    QCoreApplication app(argc, argv);
    // Ten fixed rounds in wall time, since most of the time is spent waiting on the scan and not
    // on this thread.
    benchmark::RegisterBenchmark("ScanToPhotoShown/300dpi_54x86mm", ScanToPhotoShown)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(10);
    // The name reflects 54 mm and 86 mm at 300 dpi: 54 / 25.4 × 300 ≈ 637.8 and 86 / 25.4 × 300 ≈
    // 1015.7 pixels.
    benchmark::RegisterBenchmark("PhotoShownSteps/637x1015", PhotoShownSteps)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(10);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
