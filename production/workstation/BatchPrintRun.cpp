/*
 * Runs one database-screen batch print and paces it. Each public method sets how pauses are
 * counted and hands run() a callable for the matching printing routine, passing this object as its
 * BatchPacing. run() parks the card, builds the job, prints, takes the card back and reports
 * skipped black photos or a stop reason. The pacing overrides update the window text, apply the
 * black-photo rule, wait and pause. m_cancelled is the one shared stop flag: cancel() sets it, the
 * overrides check it, and cancelRequested ends a wait in progress.
 */
#include "workstation/BatchPrintRun.h"

#include "cardstore/PhotoReadAhead.h"
#include "cardstore/RecordStore.h"
#include "printing/PrintSettings.h"
#include "workstation/EventWait.h"
#include "workstation/WorkstationSession.h"

#include <QCoreApplication>
#include <QTimer>

#include <limits>

namespace workstation {

QString BatchPrintWindowText() { return QStringLiteral("Printing card\n\nPlease wait ...."); }
QString BatchPrintPreparingText() { return QStringLiteral("\n\nPreparing batch printing !"); }
// The serial is zero-padded to eight digits, e.g. 42 gives "Printing card Serial#\n\n00000042".
QString BatchPrintCardText(long long serial) { return QString::asprintf("Printing card Serial#\n\n%08lld", serial); }
QString BatchPrintFinishedText() { return QStringLiteral("\n\nFinished batch printing !"); }
QString BatchPrintCancelledText() { return QStringLiteral("\n\nBatch printing cancelled !"); }
QString BatchPrintPausedText() { return QStringLiteral("Batch printing paused.\n\nPress OK to continue"); }

namespace {

// Cards skipped for a black photo, named at the end of the run.
QString BlackPhotoText(const std::vector<long long>& serials)
{
    QStringList names;
    for (const long long serial : serials)
        names << QString::asprintf("%08lld", serial);
    return QStringLiteral("These cards were not printed because their photo is black:\n\n%1\n\n"
                          "Take their photos again, or allow black photos in the options.")
        .arg(names.join(QStringLiteral(", ")));
}

// A zero interval never pauses. With -1 every number is a multiple, so a pause follows every card.
bool IsMultiple(long long number, int interval) { return interval != 0 && number % interval == 0; }

} // namespace

BatchPrintRun::BatchPrintRun(WorkstationSession& session, printing::PrinterSelector* selector, BatchPrintSetup setup,
                             QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_selector(selector)
    , m_setup(setup)
{
}

void BatchPrintRun::cancel()
{
    // Repeated cancels are ignored, so the cancelled text and cancelRequested go out once.
    if (m_cancelled)
        return;
    m_cancelled = true;
    emit textChanged(BatchPrintCancelledText());
    emit cancelRequested();
}

template <class Print>
printing::BatchOutcome BatchPrintRun::run(Print print)
{
    cardstore::CardState& card = m_session.card();
    const cardstore::CardEnv& env = m_session.env();
    printing::PrintState& state = m_session.print();
    emit textChanged(BatchPrintPreparingText());

    // The card is parked before the job is built and taken back right after print returns, before
    // any message is shown.
    const cardstore::ParkedCard parked = cardstore::ParkCard(card, env);
    const printing::CardJob job{
        .card = card,
        .env = env,
        .selector = m_selector,
        .progress = nullptr,
        .sides = render::Sides::ByPrintSide,
        .flags = printing::ReadPrintFlags(env.registry),
        .screens = {.databaseScreen = true},
    };
    printing::BatchOutcome outcome = print(state, job);
    cardstore::TakeBackCard(card, env, parked);

    if (!outcome.skipped.empty())
        env.reporter.show({platform::ProgramCaption(), BlackPhotoText(outcome.skipped),
                           platform::Message::Icon::Exclamation});
    if (!outcome.stopped.isEmpty())
        env.reporter.show({platform::ProgramCaption(),
                           QStringLiteral("Problem attempting to print this card.\n\n") + outcome.stopped,
                           platform::Message::Icon::Exclamation});
    // After a cancel the window keeps the cancelled text instead of the finished one.
    if (!m_cancelled)
        emit textChanged(BatchPrintFinishedText());
    return outcome;
}

printing::BatchOutcome BatchPrintRun::printRange(long long from, long long to)
{
    m_byRows = false;
    return run([&](printing::PrintState& state, const printing::CardJob& job) {
        return printing::PrintSerialRange(state, job, from, to, this);
    });
}

printing::BatchOutcome BatchPrintRun::printMatching(int slot, const QString& text)
{
    m_byRows = false;
    const cardstore::RecordQuery query{slot + 1, text, std::numeric_limits<int>::max()};
    return run([&](printing::PrintState& state, const printing::CardJob& job) {
        return printing::PrintMatching(state, job, query, this);
    });
}

printing::BatchOutcome BatchPrintRun::printRows(std::vector<PrintRow> rows)
{
    m_byRows = true;
    // The rows are kept so beforeCard can step through them in the same order as serials;
    // m_nextRow restarts at 0 for each run.
    m_rows = std::move(rows);
    m_nextRow = 0;
    std::vector<long long> serials;
    serials.reserve(m_rows.size());
    for (const PrintRow& row : m_rows)
        serials.push_back(row.serial);
    return run([&](printing::PrintState& state, const printing::CardJob& job) {
        // The lambda holds serials by reference; it stays valid because run returns only after
        // printing.
        return printing::PrintSerialList(state, job, serials, this);
    });
}

bool BatchPrintRun::beforeCard(long long serial)
{
    // Lets the window show the text and a Cancel press arrive.
    QCoreApplication::processEvents();
    if (m_cancelled)
        return false;
    // When printing by rows, each card advances to the next stored row so afterCard counts grid
    // rows. If more cards arrive than rows, m_currentRow keeps its last value.
    if (m_byRows && m_nextRow < m_rows.size())
        m_currentRow = m_rows[m_nextRow++].row;
    emit textChanged(BatchPrintCardText(serial));
    return true;
}

bool BatchPrintRun::shouldPrint(const cardstore::CardState& card)
{
    // A card prints when skipping is off or it has no photo objects. Otherwise only the first
    // photo is tested, and a missing slot or null picture also counts as printable.
    if (!m_setup.skipBlackPhotos || card.photoObjects() == 0)
        return true;
    const cardstore::PhotoSlot* photo = card.photos[0].get();
    return !photo || photo->picture().isNull() || !cardstore::IsBlackPhoto(*photo);
}

bool BatchPrintRun::afterCard(long long serial, int)
{
    waitAfterCard();
    if (m_cancelled)
        return false;
    // Example: with pauseAfter 100 and grid rows 3, 100 and 250 selected, the pause follows row
    // 100, whatever its serial.
    const long long counted = m_byRows ? m_currentRow : serial;
    if (IsMultiple(counted, m_setup.pauseAfter))
        m_session.env().reporter.show(
            {platform::ProgramCaption(), BatchPrintPausedText(), platform::Message::Icon::Information});
    // A cancel that arrives while the paused message is shown still stops the run here.
    return !m_cancelled;
}

void BatchPrintRun::waitAfterCard()
{
    // No wait when cancelled or when the wait is zero or negative. cancelRequested is passed as
    // the signal that ends the wait early.
    if (m_cancelled || m_setup.wait.count() <= 0)
        return;
    WaitHandlingEvents(m_setup.wait, this, &BatchPrintRun::cancelRequested);
}

} // namespace workstation
