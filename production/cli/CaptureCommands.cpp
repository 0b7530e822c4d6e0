/*
 * Lists scanner devices and takes one scan into photo slot A with no dialogs. ScannersCommand
 * loads and opens the scanner library, then prints each device it reports. ScanIntoSlot builds a
 * capture environment whose host cancels every question, creates the photo slots, points slot A at
 * the named device and starts an acquisition through a ScannerConnection. The picture arrives in
 * ScanHost::deliverPicture while a local event loop runs, and acquisitionEnded quits that loop.
 * Slot A is marked as holding a photo only after the import of the delivered picture succeeded.
 */
#include "cli/CaptureCommands.h"

#include "cli/CliOptions.h"
#include "capture/PhotoCapture.h"
#include "capture/ScannerRequests.h"
#include "platform/scanner/SaneManager.h"
#include "platform/scanner/ScannerConnection.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <optional>

namespace cli {

namespace {

// No dialogs on the command line: every question is answered "cancel".
class SilentCaptureHost : public capture::CaptureHost {
public:
    std::optional<int> chooseCamera(const capture::CameraList&) override { return std::nullopt; }
    std::optional<std::pair<int, int>> chooseCameras(const capture::CameraList&, const capture::CameraList&) override
    {
        return std::nullopt;
    }
    std::optional<QString> choosePictureFile(const QString&) override { return std::nullopt; }
};

// Hands the delivered picture to the photo state and ends the wait.
class ScanHost : public platform::ScannerHost {
public:
    // Holds references only, so photos, env and loop must outlive the host; in ScanIntoSlot all
    // three are locals declared before it.
    ScanHost(capture::PhotoState& photos, const capture::CaptureEnv& env, QEventLoop& loop)
        : m_photos(photos), m_env(env), m_loop(loop)
    {
    }

    void setWindowEnabled(bool) override {}
    std::optional<QString> chooseSource(const std::vector<platform::ScannerDevice>&, const QString&) override
    {
        return std::nullopt;
    }
    // Each delivery overwrites imported, so the status of the last picture delivered is the one
    // ScanIntoSlot reports.
    void deliverPicture(const QImage& picture) override { imported = capture::ImportScannedPicture(m_photos, m_env, picture); }
    void acquisitionEnded(platform::AcquisitionEnd how) override
    {
        end = how;
        m_loop.quit();
    }

    // Starts as a failure, so an acquisition that ends without delivering any picture reports this
    // text.
    platform::Status imported = platform::Fail(QStringLiteral("The scanner delivered no picture."));
    // Stays empty until acquisitionEnded runs; ScanIntoSlot checks it to decide whether the event
    // loop still has to run.
    std::optional<platform::AcquisitionEnd> end;

private:
    capture::PhotoState& m_photos;
    const capture::CaptureEnv& m_env;
    QEventLoop& m_loop;
};

} // namespace

int ScannersCommand(CliContext& ctx)
{
    const auto opts = CliOptions::Parse(ctx.args, {});
    if (!opts || !opts->positional().isEmpty())
        return ctx.usageError();
    platform::SaneManager manager;
    // The library is loaded before it is opened; either failure stops with status 1 and the
    // library's own error text.
    if (const platform::Status loaded = manager.load(); !loaded) {
        ctx.err << "The scanner library cannot be loaded: " << loaded.error() << Qt::endl;
        return 1;
    }
    if (const platform::Status opened = manager.open(); !opened) {
        ctx.err << "The scanner library cannot be opened: " << opened.error() << Qt::endl;
        return 1;
    }
    const auto devices = manager.devices();
    if (!devices) {
        ctx.err << "The scanners cannot be listed: " << devices.error() << Qt::endl;
        return 1;
    }
    for (const platform::ScannerDevice& device : devices.value())
        ctx.out << device.name << '\t' << device.description() << '\n';
    ctx.out.flush();
    return 0;
}

platform::Status ScanIntoSlot(const cardstore::LoadedDesign& design, cardstore::PhotoSlots& photoSlots,
                              const cardstore::CardEnv& env, const QString& device, const platform::ScanSettings& settings)
{
    // The scanned picture is handed over through the event loop, so without an application
    // instance nothing could be delivered.
    if (!QCoreApplication::instance())
        return platform::Fail(QStringLiteral("Scanning needs the program's event loop."));
    if (design.photoObjects() < 1)
        return platform::Fail(QStringLiteral("Card \"%1\" has no photo.").arg(design.cardName));

    const QString programIni = env.registry.home().programIni();
    SilentCaptureHost dialogs;
    const capture::CaptureEnv captureEnv{design, photoSlots, settings::ProgramSettings(programIni), env.reporter, dialogs};
    capture::PhotoState photos;
    if (platform::Status made = capture::CreatePhotoSlots(photos, captureEnv); !made)
        return made;
    // Slot A fed by the device, without touching the operator's camera
    // choice or remembered source.
    photos.sourceA = capture::MakePhotoSource(capture::SourceKind::Twain, captureEnv.programSettings);
    photos.sourceA->scannerName = device;
    // Slot B, if it was created, gets the no-camera source, so only slot A takes the scan.
    if (photos.sourceB)
        photos.sourceB = capture::MakePhotoSource(capture::SourceKind::NoCamera, captureEnv.programSettings);
    photos.current = photos.sourceA;   // slot A is current after CreatePhotoSlots

    QEventLoop loop;
    ScanHost host(photos, captureEnv, loop);
    {
        platform::ScannerConnection connection(std::make_unique<platform::SaneManager>(), host, env.reporter, programIni);
        connection.setScanSettings(settings);
        if (!connection.AcquireTwain({.source = device}))
            return platform::Fail(QStringLiteral("%1: %2").arg(device, connection.condition()));
        // If acquisitionEnded already ran during AcquireTwain, the loop is skipped, since nothing
        // would call quit again.
        if (!host.end)
            loop.exec();
        // Any end other than Failed falls through to the import status; a scan that delivered
        // nothing returns the preset failure text.
        if (host.end == platform::AcquisitionEnd::Failed)
            return platform::Fail(QStringLiteral("%1: %2").arg(device, connection.condition()));
    }
    if (!host.imported)
        return host.imported;
    // Reached only after a successful import.
    photoSlots.photoAEmpty = false;
    return {};
}

} // namespace cli
