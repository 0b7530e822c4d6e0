/*
 * Drives the scanner manager through its numbered states for the window. The public calls open the
 * manager and the source step by step; an acquisition hands start() and then read() to a worker
 * thread, and each outcome comes back queued to this thread through started() and transferred().
 * Every failure records the manager's condition, shows the fixed error and walks back with
 * ReturnToState to the state the operation began in. m_state, m_acquiring and m_generation are
 * shared between the public calls, these callbacks and the destructor, and only one worker exists
 * at a time.
 */
#include "platform/scanner/ScannerConnection.h"

#include "platform/core/Reporter.h"

#include <QMetaObject>

#include <utility>

namespace platform {

namespace {

const QString TwainSection = QStringLiteral("Twain");
const QString DefaultSourceKey = QStringLiteral("Default Source");
constexpr int MaxSourceName = 255;

} // namespace

QString ScannerConnection::ErrorText() { return QStringLiteral("A TWAIN capture error has occurred."); }

ScannerConnection::ScannerConnection(std::unique_ptr<ScannerManager> manager, ScannerHost& host, Reporter& reporter,
                                     const QString& programIni)
    : m_manager(std::move(manager)), m_host(host), m_reporter(reporter), m_ini(programIni),
      m_context(std::make_unique<QObject>())
{
}

ScannerConnection::~ScannerConnection()
{
    // The host may be half gone by now: it hears nothing more.
    m_quiet = true;
    stopWorker();
    // Cleared after the worker stops, so that CloseManager's CloseSource only steps back to state
    // 3 instead of ending the acquisition a second time.
    m_acquiring = false;
    CloseManager();
    UnloadManager();
    // Outcomes still queued for the context are dropped with it.
    m_context.reset();
}

void ScannerConnection::enableWindow(bool enabled)
{
    if (!m_quiet)
        m_host.setWindowEnabled(enabled);
}

QString ScannerConnection::defaultSource() const
{
    // A missing key gives the empty string, which callers treat as no default source.
    return m_ini.readString(TwainSection, DefaultSourceKey, QString(), MaxSourceName);
}

Status ScannerConnection::setDefaultSource(const QString& name)
{
    // Longer names are cut to 255 characters, so they read back unchanged through defaultSource().
    return m_ini.writeString(TwainSection, DefaultSourceKey, name.left(MaxSourceName));
}

void ScannerConnection::noteFailure()
{
    m_condition = m_manager->condition();
}

// Records the error for lastError() and re-enables the window so the user can act again; only the
// fixed text is shown, while the manager's wording stays in m_condition.
void ScannerConnection::fail(Error error)
{
    m_lastError = error;
    enableWindow(true);
    Message message;
    message.caption = ProgramCaption();
    message.text = ErrorText();
    message.icon = Message::Icon::Information;
    m_reporter.show(message);
}

void ScannerConnection::StartUp()
{
    // A manager that cannot be loaded ends start-up without a message, leaving available() false;
    // only a loaded manager that will not open shows the error.
    if (!LoadManager())
        return;
    if (!OpenManager())
        fail(ManagerError);
}

bool ScannerConnection::LoadManager()
{
    if (m_state >= ManagerLoaded)
        return true;
    // A load that failed once is never tried again, because m_available is set only here.
    if (m_available == false)
        return false;
    const Status loaded = m_manager->load();
    m_available = loaded.ok();
    if (!loaded) {
        m_condition = loaded.error();
        return false;
    }
    m_state = ManagerLoaded;
    return true;
}

bool ScannerConnection::OpenManager()
{
    if (!LoadManager())
        return false;
    if (m_state >= ManagerOpen)
        return true;
    if (!m_manager->open()) {
        noteFailure();
        return false;
    }
    m_state = ManagerOpen;
    return true;
}

int ScannerConnection::SelectTwainSource(const SelectOptions& options,
                                         const std::function<void(const QString&)>& storeName)
{
    // Refused while an acquisition runs, returning 0 and leaving the window as it is.
    if (m_acquiring)
        return 0;
    enableWindow(false);
    // The state to walk back to, so a selection that had to open the manager also closes it again.
    const int remembered = m_state;
    if (!OpenManager()) {
        fail(ManagerError);
        ReturnToState(remembered);
        return 0;
    }
    const QString current = defaultSource();
    Result<std::vector<ScannerDevice>> devices = m_manager->devices();
    // A failed device listing still shows the dialog, with an empty list, and keeps the condition.
    if (!devices)
        noteFailure();
    const std::optional<QString> chosen =
        m_host.chooseSource(devices ? devices.value() : std::vector<ScannerDevice>(), current);
    // Cancelling, choosing nothing or choosing the current source writes nothing; a failed write
    // keeps the earlier default and records why.
    if (chosen && !chosen->isEmpty() && *chosen != current) {
        if (const Status written = setDefaultSource(*chosen); !written)
            m_condition = written.error();
    }
    ReturnToState(remembered);

    // Read back rather than taken from chosen, so a cancel or a failed write falls back to the
    // default remembered before.
    const QString name = defaultSource();
    if (name.isEmpty()) {
        enableWindow(true);
        return 0;
    }
    if (storeName)
        storeName(name);
    // AcquireTwain starts from the state just restored and shows its own failures; the result is 1
    // either way.
    if (options.acquire)
        AcquireTwain();
    else
        enableWindow(true);
    return 1;
}

bool ScannerConnection::AcquireTwain(const AcquireOptions& options)
{
    if (m_acquiring)
        return false;
    enableWindow(false);
    const int remembered = m_state;
    // Each stage runs only while the state is still below it, so a source left open or enabled is
    // reused as it is.
    if (m_state < ManagerOpen && !OpenManager()) {
        fail(ManagerError);
        ReturnToState(remembered);
        return false;
    }
    if (m_state < SourceOpen) {
        const QString source = options.source.isEmpty() ? defaultSource() : options.source;
        if (!m_manager->openSource(source, m_settings)) {
            noteFailure();
            fail(OpenSourceError);
            ReturnToState(remembered);
            return false;
        }
        m_state = SourceOpen;
    }
    if (m_state < SourceEnabled) {
        if (!m_manager->enable()) {
            noteFailure();
            fail(EnableError);
            ReturnToState(remembered);
            return false;
        }
        m_state = SourceEnabled;
    }
    m_acquiring = true;
    // started() and transferred() walk back to this state when the acquisition fails.
    m_acquireFrom = remembered;
    m_failedReads = 0;
    ScannerManager* manager = m_manager.get();
    // Only the manager pointer goes to the worker; started() runs on this thread once start()
    // returns.
    runOnWorker([manager] { return manager->start(); }, [this](TransferResult result) { started(result); });
    return true;
}

void ScannerConnection::started(const TransferResult& result)
{
    switch (result.outcome) {
    case TransferResult::Outcome::Done:
        m_state = TransferReady;
        TransferImages();
        return;
    case TransferResult::Outcome::Cancelled:
        // The source asks to be closed.
        closeSource();
        enableWindow(true);
        endAcquisition(AcquisitionEnd::NoPicture);
        return;
    case TransferResult::Outcome::Failed:
        noteFailure();
        // A start that fails counts as a source that did not get ready, hence EnableError.
        fail(EnableError);
        ReturnToState(m_acquireFrom);
        endAcquisition(AcquisitionEnd::Failed);
        return;
    }
}

void ScannerConnection::TransferImages()
{
    if (m_state != TransferReady)
        return;
    ScannerManager* manager = m_manager.get();
    runOnWorker([manager] { return manager->read(); }, [this](TransferResult result) { transferred(std::move(result)); });
}

void ScannerConnection::transferred(TransferResult result)
{
    if (result.outcome == TransferResult::Outcome::Failed) {
        // The source stays ready; ask again, a bounded number of times.
        noteFailure();
        // With MaxTransferAttempts 3, the first and second failures read again and the third gives
        // up, so at most three reads are made.
        if (++m_failedReads < MaxTransferAttempts) {
            TransferImages();
            return;
        }
        fail(TransferError);
        ReturnToState(m_acquireFrom);
        endAcquisition(AcquisitionEnd::Failed);
        return;
    }
    // The read moved the source to 7, and endTransfer then tells where it stands: 2 pending gives
    // state 6, 0 pending gives 5. A failed endTransfer leaves state 7, so the later closeSource
    // tries it again.
    m_state = Transferring;
    if (const Result<int> pending = m_manager->endTransfer(); pending)
        m_state = pending.value() > 0 ? TransferReady : SourceEnabled;
    else
        noteFailure();

    // Done with an empty picture and Cancelled both end as NoPicture after the source is closed.
    if (result.outcome == TransferResult::Outcome::Done && !result.picture.isNull()) {
        DeliverImage(result.picture);
        return;
    }
    closeSource();
    enableWindow(true);
    endAcquisition(AcquisitionEnd::NoPicture);
}

void ScannerConnection::DeliverImage(const QImage& picture)
{
    // Closing first drops any further pending pictures through resetTransfers, so the host
    // receives the picture with the source already back at state 3.
    closeSource();
    enableWindow(true);
    m_host.deliverPicture(picture);
    endAcquisition(AcquisitionEnd::Delivered);
}

void ScannerConnection::endAcquisition(AcquisitionEnd end)
{
    m_acquiring = false;
    if (!m_quiet)
        m_host.acquisitionEnded(end);
}

void ScannerConnection::CloseSource()
{
    // A worker still blocked in start() or read() is aborted and joined; stopWorker's new
    // generation drops any outcome it already queued.
    if (m_acquiring) {
        // An acquisition cut short: its outcome is dropped.
        stopWorker();
        ReturnToState(ManagerOpen);
        enableWindow(true);
        endAcquisition(AcquisitionEnd::NoPicture);
        return;
    }
    ReturnToState(ManagerOpen);
}

void ScannerConnection::closeSource()
{
    // Called from the worker callbacks, where the worker has already finished, so nothing needs
    // stopping.
    ReturnToState(ManagerOpen);
}

void ScannerConnection::CloseManager()
{
    CloseSource();
    // Stays at whatever state CloseSource reached if one of its steps failed.
    if (m_state == ManagerOpen)
        ReturnToState(ManagerLoaded);
}

void ScannerConnection::UnloadManager()
{
    if (m_state == ManagerLoaded)
        ReturnToState(ManagerNotLoaded);
}

bool ScannerConnection::ReturnToState(int target)
{
    // Example: from 7 to 3 with endTransfer reporting 0 pending goes 7 → 5 (6 is skipped), disable
    // → 4 with raiseWindow, closeSource → 3.
    while (m_state > target) {
        Status step;
        int next = m_state - 1;
        switch (m_state) {
        case Transferring: {
            const Result<int> pending = m_manager->endTransfer();
            if (pending)
                next = pending.value() > 0 ? TransferReady : SourceEnabled;
            else
                step = Fail(pending.error());
            break;
        }
        case TransferReady:
            step = m_manager->resetTransfers();
            break;
        case SourceEnabled:
            step = m_manager->disable();
            break;
        case SourceOpen:
            step = m_manager->closeSource();
            break;
        case ManagerOpen:
            step = m_manager->close();
            break;
        case ManagerLoaded:
            step = m_manager->unload();
            break;
        default:
            return false;
        }
        // m_state is left at the step that failed, so the connection can stop above target.
        if (!step) {
            noteFailure();
            return false;
        }
        m_state = next;
        // Once the source is disabled the window comes to the top again, unless the connection is
        // being destroyed.
        if (next == SourceOpen && !m_quiet)
            m_host.raiseWindow();
    }
    return true;
}

void ScannerConnection::runOnWorker(std::function<TransferResult()> job, std::function<void(TransferResult)> done)
{
    // Waits for the previous worker, so only one thread ever calls the manager's blocking steps.
    joinWorker();
    // Captured now, so an increment by stopWorker after this point marks this outcome as stale.
    const quint64 generation = m_generation;
    QObject* context = m_context.get();
    m_worker = std::thread([this, context, generation, job = std::move(job), done = std::move(done)]() mutable {
        TransferResult result = job();
        // Queued to context, which lives on the connection's thread, so done runs there from its
        // event loop.
        QMetaObject::invokeMethod(
            context,
            [this, generation, done = std::move(done), result = std::move(result)]() mutable {
                if (generation != m_generation)
                    return;
                // The worker has returned from job and is about to exit, so this join is short and
                // frees m_worker for the next step.
                joinWorker();
                done(std::move(result));
            },
            Qt::QueuedConnection);
    });
}

void ScannerConnection::joinWorker()
{
    if (m_worker.joinable())
        m_worker.join();
}

void ScannerConnection::stopWorker()
{
    if (!m_worker.joinable())
        return;
    // Incremented before abort, so the Cancelled outcome that abort provokes is dropped rather
    // than handled.
    ++m_generation;
    m_manager->abort();
    joinWorker();
}

} // namespace platform
