#pragma once

#include "platform/core/Result.h"

#include <QImage>
#include <QString>

#include <utility>
#include <vector>

namespace platform {

// One device the manager can open as a picture source.
struct ScannerDevice {
    QString name;     // what opens it: "test:0"
    QString vendor;
    QString model;
    QString type;     // "flatbed scanner", "virtual device" …

    // "<vendor> <model> <type>", the parts that are present.
    QString description() const;
};

// Device options set when a source opens: option names and their values as
// text ("resolution" = "300", "mode" = "Color", "tl-x" = "0" in millimetres).
// An option the device does not offer, or offers inactive, is left alone; a
// value the device refuses fails the opening.
struct ScanSettings {
    std::vector<std::pair<QString, QString>> options;
};

// The outcome of a blocking step of an acquisition.
struct TransferResult {
    enum class Outcome { Done, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    QImage picture;   // Done after a read: the whole picture
};

// The source manager under the scanner connection: the library that finds
// devices and moves pictures. The connection calls it in the order of its
// states (1 not loaded … 7 transferring) and never twice at once: start()
// and read() run on the connection's worker thread, every other call on the
// connection's own thread, except abort(), which may come from that thread
// while the worker blocks.
class ScannerManager {
public:
    virtual ~ScannerManager() = default;

    virtual Status load() = 0;     // 1 → 2: the library is there with its entry points
    virtual Status unload() = 0;   // 2 → 1
    virtual Status open() = 0;     // 2 → 3
    virtual Status close() = 0;    // 3 → 2

    // The devices present; state 3 or higher.
    virtual Result<std::vector<ScannerDevice>> devices() = 0;

    // 3 → 4: opens the named device (empty: the first one) and sets the
    // settings' options.
    virtual Status openSource(const QString& name, const ScanSettings& settings) = 0;
    virtual Status closeSource() = 0;   // 4 → 3
    virtual Status enable() = 0;        // 4 → 5
    virtual Status disable() = 0;       // 5 → 4: ends a started acquisition

    // 5 → 6, blocking: waits until the source can deliver a picture. Done:
    // ready; Cancelled: the source gave up (no document, the operator
    // cancelled at the device); Failed: an error.
    virtual TransferResult start() = 0;
    // 6 → 7, blocking: reads one whole picture. Failed leaves the source
    // ready, and the next read starts that picture again.
    virtual TransferResult read() = 0;
    // 7 → 6 or 5: the number of pictures the source still holds.
    virtual Result<int> endTransfer() = 0;
    // 6 → 5: drops the pictures the source still holds.
    virtual Status resetTransfers() = 0;

    // Makes a blocking start() or read() return Cancelled soon.
    virtual void abort() = 0;

    // The condition of the last failed call, as the library words it.
    virtual QString condition() const = 0;
};

} // namespace platform
