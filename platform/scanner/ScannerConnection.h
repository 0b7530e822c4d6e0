#pragma once

#include "platform/core/ProfileFile.h"
#include "platform/scanner/ScannerHost.h"
#include "platform/scanner/ScannerManager.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace platform {

class Reporter;

// The program's one connection to the scanner source manager. It moves
// through the states below one step at a time and always in their order;
// every failure shows "A TWAIN capture error has occurred." and steps back
// to the state the operation began in.
//
// An acquisition runs without blocking the caller: the waits for the source
// and the reading of the picture happen on a worker thread, and their
// outcomes come back through the caller's event loop (a QCoreApplication must
// run on the thread that owns the connection). The picture is handed to the
// host; the source is closed by then, so one acquisition yields at most one
// picture.
//
// The remembered default source is "Default Source" of section "Twain" of
// the program ini.
class ScannerConnection {
public:
    enum State : int {
        ManagerNotLoaded = 1,
        ManagerLoaded = 2,
        ManagerOpen = 3,
        SourceOpen = 4,
        SourceEnabled = 5,
        TransferReady = 6,
        Transferring = 7,
    };

    // Errors of the shown message: 0 the manager cannot be loaded or opened,
    // 1 the source cannot be opened, 2 it cannot be enabled or does not get
    // ready, 3 the picture cannot be read.
    enum Error : int { NoError = -1, ManagerError = 0, OpenSourceError = 1, EnableError = 2, TransferError = 3 };

    // Failed reads of one picture before the acquisition gives up.
    static constexpr int MaxTransferAttempts = 3;

    static QString ErrorText();   // "A TWAIN capture error has occurred."

    ScannerConnection(std::unique_ptr<ScannerManager> manager, ScannerHost& host, Reporter& reporter,
                      const QString& programIni);
    // Stops a running acquisition, then CloseManager and UnloadManager.
    ~ScannerConnection();
    ScannerConnection(const ScannerConnection&) = delete;
    ScannerConnection& operator=(const ScannerConnection&) = delete;

    int state() const { return m_state; }
    // An acquisition runs (its source is enabled).
    bool busy() const { return m_acquiring; }
    // Known after the first LoadManager: whether the manager can be loaded.
    // Decided once for the connection.
    std::optional<bool> available() const { return m_available; }
    // The condition of the last failed manager call; never shown.
    const QString& condition() const { return m_condition; }
    // The last error shown, NoError before any.
    Error lastError() const { return m_lastError; }

    // Options set on every source opened.
    void setScanSettings(const ScanSettings& settings) { m_settings = settings; }

    QString defaultSource() const;   // at most 255 characters; empty when none
    Status setDefaultSource(const QString& name);

    // Start-up: opens the manager when it is available; a manager that is
    // there but cannot be opened shows the error.
    void StartUp();

    bool LoadManager();
    bool OpenManager();

    struct SelectOptions {
        bool acquire = false;   // acquire from the source afterwards
    };
    // The selection request: offers the devices through the host, remembers
    // the one chosen as the default source and returns to the earlier
    // state. When a default source is known afterwards (chosen now or
    // before), hands its name to storeName and, with acquire, acquires from
    // it; returns 1. Without one, enables the window and returns 0.
    int SelectTwainSource(const SelectOptions& options, const std::function<void(const QString&)>& storeName);

    struct AcquireOptions {
        // The device to open; empty: the remembered default source (the
        // first device when there is none).
        QString source;
    };
    // Opens the manager and the source as far as needed, enables it and
    // starts the acquisition. false when it cannot start (the error is
    // shown) or one already runs.
    bool AcquireTwain(const AcquireOptions& options = {});

    // From an open source back to state 3 (a pending picture is dropped). An
    // acquisition that runs ends without its picture.
    void CloseSource();
    // CloseSource, then from state 3 to 2.
    void CloseManager();
    // From state 2 to 1.
    void UnloadManager();

    // Steps down towards target one state at a time (7 end the transfer,
    // 6 drop pending pictures, 5 disable, 4 close the source, 3 close the
    // manager, 2 unload), stopping at the first step that fails. true when
    // target is reached.
    bool ReturnToState(int target);

private:
    void fail(Error error);
    void enableWindow(bool enabled);
    void closeSource();
    void noteFailure();
    void stopWorker();
    void runOnWorker(std::function<TransferResult()> job, std::function<void(TransferResult)> done);
    void joinWorker();
    void started(const TransferResult& result);
    void TransferImages();
    void transferred(TransferResult result);
    void DeliverImage(const QImage& picture);
    void endAcquisition(AcquisitionEnd end);

    std::unique_ptr<ScannerManager> m_manager;
    ScannerHost& m_host;
    Reporter& m_reporter;
    ProfileFile m_ini;
    ScanSettings m_settings;

    int m_state = ManagerNotLoaded;
    std::optional<bool> m_available;
    QString m_condition;
    Error m_lastError = NoError;

    bool m_quiet = false;   // while destroyed
    bool m_acquiring = false;
    int m_acquireFrom = ManagerNotLoaded;   // the state the acquisition began in
    int m_failedReads = 0;

    // Receives the worker's outcomes on this connection's thread; the
    // generation drops outcomes of an acquisition stopped meanwhile.
    std::unique_ptr<QObject> m_context;
    std::thread m_worker;
    quint64 m_generation = 0;
};

} // namespace platform
