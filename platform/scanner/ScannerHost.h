#pragma once

#include "platform/scanner/ScannerManager.h"

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

namespace platform {

// How an acquisition ended.
enum class AcquisitionEnd {
    Delivered,   // a picture went to deliverPicture
    NoPicture,   // the source gave up or was cancelled; nothing shown
    Failed,      // the capture error was shown
};

// The window side of the scanner connection. Every call comes on the
// connection's own thread.
class ScannerHost {
public:
    virtual ~ScannerHost() = default;

    // The main window is disabled (false) while a selection or an acquisition
    // runs, so that no command starts another one.
    virtual void setWindowEnabled(bool enabled) = 0;
    // The source manager's selection dialog: the devices found and the
    // remembered default source. The device chosen; nullopt when cancelled.
    virtual std::optional<QString> chooseSource(const std::vector<ScannerDevice>& devices, const QString& current) = 0;
    // The picture of an acquisition. The source is closed by now.
    virtual void deliverPicture(const QImage& picture) = 0;
    // Once per acquisition that started, after its picture was delivered or
    // its error shown.
    virtual void acquisitionEnded(AcquisitionEnd end) { (void)end; }
    // The source was disabled: the parent window comes to the top.
    virtual void raiseWindow() {}
};

} // namespace platform
