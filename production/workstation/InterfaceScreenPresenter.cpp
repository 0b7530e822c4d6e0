/*
 * Drives the interface screen. A single-shot timer polls the card's import file into the grid
 * model and rearms itself after the card's polling period. Listing, printing and opening a row
 * each stop the timer first, and restart it afterwards where the screen stays. m_busy makes the
 * other commands return at once while printing or opening runs. The session's parked card is set
 * by the first start and later either deleted by openRow or taken back by leaveToDatabase. During
 * printing the presenter is the batch pacing and checks the cancel flag around each card.
 */
#include "workstation/InterfaceScreenPresenter.h"

#include "cardstore/RecordStore.h"
#include "exchange/PendingRecords.h"
#include "exchange/UniversalInterface.h"
#include "printing/PrintSettings.h"
#include "workstation/BatchPrintRun.h"
#include "workstation/BusyGuard.h"
#include "workstation/EventWait.h"
#include "workstation/WorkstationSession.h"

#include <QCoreApplication>

namespace workstation {

namespace {

// Seconds between polls as the card's settings give them; nullopt: no
// periodic polling. A setting of 0 polls every second rather than without
// pause.
std::optional<std::chrono::milliseconds> PollPeriod(const cardstore::LoadedDesign& card)
{
    // A negative secs from the effective interface settings turns periodic polling off.
    const int secs = exchange::EffectiveInterface(card.interfaceSettings).secs;
    if (secs < 0)
        return std::nullopt;
    // For example, secs 0 gives a 1 s period and secs 30 gives 30 s.
    return std::chrono::seconds(std::max(secs, 1));
}

} // namespace

InterfaceScreenPresenter::InterfaceScreenPresenter(WorkstationSession& session, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_model(exchange::InterfaceGrid::SlotCaptions(session.card(), session.card()))
{
    // The timer is single-shot and poll rearms it only when its work is done, so polls never pile
    // up behind a slow one.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &InterfaceScreenPresenter::poll);
}

InterfaceScreenPresenter::~InterfaceScreenPresenter() = default;

void InterfaceScreenPresenter::start()
{
    // Each start clears the busy flag, so the screen's commands work again.
    m_busy = false;
    cardstore::CardState& card = m_session.card();
    InterfaceVisit& visit = m_session.interfaceVisit();
    // Parking happens only on the first visit and only when the card holds data; later starts keep
    // the card that is already parked.
    if (visit.firstVisit && card.isStarted()) {
        visit.parked = cardstore::ParkCard(card, m_session.env());
        (void)cardstore::ClearCard(card, m_session.env());   // shows its own failure
        visit.firstVisit = false;
    }
    // The first poll comes FirstPoll (750 ms) after start, whatever the card's own period is.
    m_timer.start(FirstPoll);
}

void InterfaceScreenPresenter::stopPolling() { m_timer.stop(); }

void InterfaceScreenPresenter::pollAgain()
{
    if (const auto period = PollPeriod(m_session.card()))
        m_timer.start(*period);
}

void InterfaceScreenPresenter::poll()
{
    // The timer is stopped first, so a call that does not come from the timer leaves no second
    // poll pending.
    stopPolling();
    // While busy, the timer is not rearmed here; printBadges rearms it when its run ends.
    if (m_busy)
        return;
    cardstore::CardState& card = m_session.card();
    if (card.isStarted()) {
        exchange::UniversalInterface face(card, m_session.env());
        // The grid is changed between beginChange and endChange, so the view resets once per poll.
        m_model.beginChange();
        (void)face.PollImportFile(m_model.grid());   // reports what it could not take
        m_model.endChange();
    }
    // The timer is rearmed whether or not the card was started.
    pollAgain();
}

void InterfaceScreenPresenter::listPending()
{
    if (m_busy)
        return;
    stopPolling();
    exchange::ExchangeRecords records(m_session.card(), m_session.env());
    // Without ready records the grid keeps its rows and nothing is reported.
    if (records.ready()) {
        m_model.beginChange();
        const auto listed = exchange::ListPendingRecords(records, m_model.grid());
        m_model.endChange();
        // A listing failure is shown with its error text after the grid reset has already been
        // made.
        if (!listed)
            m_session.env().reporter.show(
                {platform::ProgramCaption(), listed.error(), platform::Message::Icon::Exclamation});
    }
    pollAgain();
}

printing::BatchOutcome InterfaceScreenPresenter::printBadges(const std::vector<int>& selectedRows,
                                                             const std::optional<BatchPrintOptions>& options,
                                                             printing::PrinterSelector* selector,
                                                             printing::PrintProgress* progress)
{
    // A call that arrives during a run, for example through the events beforeCard handles, gets an
    // empty outcome.
    if (m_busy)
        return {};
    BusyGuard busy(m_busy);
    stopPolling();
    // The cancel flag from an earlier run is cleared before this run starts.
    m_cancelled = false;
    // afterCard reads the options through this member; it is reset once the run ends.
    m_printOptions = options;

    // Selected model rows become grid rows by adding 1; for example, model rows 0 and 2 become
    // grid rows 1 and 3.
    QSet<int> selected;
    for (const int row : selectedRows)
        selected.insert(row + 1);
    // Without options, or with options not set to Selected, every ready row is taken and the
    // selection is ignored.
    const bool selectedOnly = options && options->cards == BatchPrintOptions::Cards::Selected;
    const std::vector<long long> serials = exchange::ReadySerials(m_model.grid(), selected, selectedOnly);

    cardstore::CardState& card = m_session.card();
    const printing::CardJob job{
        .card = card,
        .env = m_session.env(),
        .selector = selector,
        .progress = progress,
        .sides = render::Sides::ByPrintSide,
        .flags = printing::ReadPrintFlags(m_session.env().registry),
        .screens = {},
    };
    // The presenter passes itself as the pacing, so the run calls beforeCard, shouldPrint and
    // afterCard on it.
    printing::BatchOutcome outcome = printing::PrintSerialList(m_session.print(), job, serials, this);
    // A non-empty stopped text is shown under the fixed print-problem line.
    if (!outcome.stopped.isEmpty())
        m_session.env().reporter.show({platform::ProgramCaption(),
                                       QStringLiteral("Problem attempting to print this card.\n\n") + outcome.stopped,
                                       platform::Message::Icon::Exclamation});
    m_printOptions.reset();
    pollAgain();
    return outcome;
}

void InterfaceScreenPresenter::cancelPrinting()
{
    // Only the first cancel of a run emits printingCancelled, which also ends a wait running in
    // waitAfterCard.
    if (m_busy && !m_cancelled) {
        m_cancelled = true;
        emit printingCancelled();
    }
}

bool InterfaceScreenPresenter::beforeCard(long long)
{
    // Lets the window show its text and a Cancel arrive.
    QCoreApplication::processEvents();
    // A Cancel handled by processEvents just above makes this return false.
    return !m_cancelled;
}

bool InterfaceScreenPresenter::shouldPrint(const cardstore::CardState&) { return true; }

bool InterfaceScreenPresenter::afterCard(long long serial, int)
{
    if (m_printOptions && !m_cancelled) {
        // A pause interval of 1 or -1 shows the paused message; any other value waits printTime
        // seconds, which Cancel can cut short.
        if (m_printOptions->pauseAfter == 1 || m_printOptions->pauseAfter == -1)
            m_session.env().reporter.show(
                {platform::ProgramCaption(), BatchPrintPausedText(), platform::Message::Icon::Information});
        else
            waitAfterCard(std::chrono::seconds(m_printOptions->printTime));
    }
    cardstore::CardState& card = m_session.card();
    // The printed serial becomes the card's current and loaded record, with print status 0, before
    // MarkPrinted is called on it.
    card.printStatus = 0;
    card.currentSerial = serial;
    card.loadedRecord = serial;
    exchange::ExchangeRecords records(card, m_session.env());
    // A MarkPrinted failure is shown but does not stop the run.
    if (auto set = exchange::MarkPrinted(records, serial); !set)
        m_session.env().reporter.show({platform::ProgramCaption(), set.error(), platform::Message::Icon::Exclamation});
    emit cardPrinted(serial);
    return !m_cancelled;
}

void InterfaceScreenPresenter::waitAfterCard(std::chrono::seconds seconds)
{
    // A print time of 0 or less means no wait.
    if (seconds.count() <= 0)
        return;
    // Events are handled during the wait, so a Cancel can arrive and end it through
    // printingCancelled.
    WaitHandlingEvents(seconds, this, &InterfaceScreenPresenter::printingCancelled);
}

InterfaceExit InterfaceScreenPresenter::openRow(int row)
{
    if (m_busy)
        return InterfaceExit::Stay;
    cardstore::CardState& card = m_session.card();
    const cardstore::CardEnv& env = m_session.env();
    InterfaceVisit& visit = m_session.interfaceVisit();
    // The parked card is dropped before the row is checked, so even a row with no valid serial
    // discards it: the scratch record is deleted and the parked serial becomes current again.
    if (visit.parked) {
        (void)cardstore::DeleteRecord(card, env, cardstore::ScratchSerial);
        card.currentSerial = visit.parked->serial;
        visit.parked.reset();
    }
    bool ok = false;
    // For example, a serial cell of " 42 " loads record 42, while an empty cell or "0" keeps the
    // operator on the screen.
    const long long serial = m_model.grid().cell(row + 1, exchange::InterfaceGrid::SerialColumn).trimmed().toLongLong(&ok);
    if (!ok || serial <= 0)
        return InterfaceExit::Stay;

    BusyGuard busy(m_busy);
    stopPolling();
    card.currentSerial = serial;
    const bool loaded = cardstore::LoadRecordBySerial(card, env, serial).ok();
    if (loaded) {
        m_session.entry().cardEmpty = false;
    } else {
        // A failed load leaves no current record (serial 0, loaded record -1) and an empty card.
        card.currentSerial = 0;
        card.loadedRecord = -1;
        (void)cardstore::ClearCard(card, env);
    }
    // Batch mode and the entry batch end whether or not the load worked.
    m_session.setBatchMode(false);
    m_session.entry().batch.end();
    if (!loaded)
        pollAgain();   // the operator stays on the screen
    return loaded ? InterfaceExit::Advanced : InterfaceExit::Stay;
}

InterfaceExit InterfaceScreenPresenter::leaveToDatabase()
{
    if (m_busy)
        return InterfaceExit::Stay;
    stopPolling();
    InterfaceVisit& visit = m_session.interfaceVisit();
    // Without a parked card, the card in hand is kept as it is.
    if (visit.parked) {
        cardstore::TakeBackCard(m_session.card(), m_session.env(), *visit.parked);
        visit.parked.reset();
    }
    m_session.entry().cardEmpty = false;
    return InterfaceExit::Database;
}

} // namespace workstation
