#pragma once

#include "printing/BatchPrinting.h"
#include "workstation/BatchPrintOptions.h"
#include "workstation/InterfaceGridModel.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>
#include <vector>

namespace workstation {

class WorkstationSession;

// Where a command of the interface screen leaves the window.
enum class InterfaceExit {
    Stay,
    Advanced,   // a record was opened
    Database,   // the parked card was taken back
};

// The interface screen over its grid: polls the card's import file on a
// timer while the screen is shown, lists the records waiting for printing,
// prints the "Ready" ones and opens a record. Rows are the model's rows
// (from 0). Commands do nothing while Print badges runs.
class InterfaceScreenPresenter : public QObject, private printing::BatchPacing {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds FirstPoll{750};

    explicit InterfaceScreenPresenter(WorkstationSession& session, QObject* parent = nullptr);
    ~InterfaceScreenPresenter() override;

    InterfaceGridModel& model() { return m_model; }
    bool busy() const { return m_busy; }
    // Whether a poll is due, and in how long it was set.
    bool polling() const { return m_timer.isActive(); }
    std::chrono::milliseconds pollInterval() const { return m_timer.intervalAsDuration(); }

    // Screen start: on the first visit since the Data Interface command the
    // card in hand is parked in the scratch record and cleared; the first
    // poll follows after FirstPoll.
    void start();
    // The poll timer's work: the lines of the import file taken into the
    // grid, then the timer again after the card's Secs (never with -1).
    void poll();
    // Refresh: the records whose print status is above 0.
    void listPending();

    // Print badges. Without a selection every "Ready" row prints with no
    // options and no waits; options (the "Import print options" choice, as
    // stored) says whether only the selected rows print and what follows each
    // card: the pause message for an interval of 1 or -1, else the print
    // time's wait. Each printed card's print status becomes 0.
    printing::BatchOutcome printBadges(const std::vector<int>& selectedRows, const std::optional<BatchPrintOptions>& options,
                                       printing::PrinterSelector* selector, printing::PrintProgress* progress = nullptr);
    // Ends the wait after a card at once and the run after that card.
    void cancelPrinting();

    // Double click: the parked card is dropped and the row's record loaded
    // for the advanced screen (a record that does not load leaves an empty
    // card and the screen shown).
    InterfaceExit openRow(int row);
    // Database: the parked card taken back.
    InterfaceExit leaveToDatabase();

signals:
    // Between the cards of Print badges, so that the window may show it.
    void cardPrinted(long long serial);
    void printingCancelled();

private:
    void stopPolling();
    void pollAgain();
    bool beforeCard(long long serial) override;
    bool shouldPrint(const cardstore::CardState& card) override;
    bool afterCard(long long serial, int ordinal) override;
    void waitAfterCard(std::chrono::seconds seconds);

    WorkstationSession& m_session;
    InterfaceGridModel m_model;
    QTimer m_timer;
    bool m_busy = false;
    bool m_cancelled = false;
    std::optional<BatchPrintOptions> m_printOptions;
};

} // namespace workstation
