#pragma once

#include "platform/scanner/ScannerManager.h"

#include <QLibrary>
#include <QMutex>

#include <atomic>
#include <memory>

namespace platform {

struct SaneOptions {
    // The SANE library, loaded at run time: without it the program runs on
    // with the scanner unavailable.
    QString library = QStringLiteral("sane");
    int version = 1;
    // Pictures larger than this many bytes of scan data are refused.
    qint64 maxPictureBytes = qint64(1) << 30;
};

// The source manager over SANE: the manager is the SANE library (sane_init
// and sane_exit; several managers of one process share one
// initialisation), a source is a SANE device, a transfer one scan read into
// a picture. Grey scans become 8-bit grey pictures (1-bit scans black and
// white, 16-bit ones cut to 8 bits), colour scans 24-bit pictures;
// three-pass scanners are put together into one.
class SaneManager : public ScannerManager {
public:
    explicit SaneManager(const SaneOptions& options = {});
    ~SaneManager() override;

    Status load() override;
    Status unload() override;
    Status open() override;
    Status close() override;
    Result<std::vector<ScannerDevice>> devices() override;
    Status openSource(const QString& name, const ScanSettings& settings) override;
    Status closeSource() override;
    Status enable() override;
    Status disable() override;
    TransferResult start() override;
    TransferResult read() override;
    Result<int> endTransfer() override;
    Status resetTransfers() override;
    void abort() override;
    QString condition() const override;

private:
    struct Api;

    Status setOption(const QString& name, const QString& value);
    TransferResult failed(const QString& condition);
    TransferResult fromStatus(int status);
    void setCondition(const QString& condition);

    SaneOptions m_options;
    QLibrary m_library;
    std::unique_ptr<Api> m_api;
    bool m_open = false;
    void* m_handle = nullptr;
    bool m_restart = false;   // the last read failed: start the picture again
    // Set by abort() from the window's thread: a cancel that lands between
    // two device calls would be cleared by the next start, so the scanning
    // thread checks this before each start and read.
    std::atomic<bool> m_aborted{false};
    mutable QMutex m_conditionLock;
    QString m_condition;
};

} // namespace platform
