#pragma once

#include "printing/BatchPrinting.h"

#include <QObject>

#include <chrono>
#include <utility>
#include <vector>

namespace workstation {

class WorkstationSession;

struct BatchPrintSetup {
    std::chrono::milliseconds wait{45000};   // after each printed card
    int pauseAfter = 100;                    // -1: after every card
    bool skipBlackPhotos = false;            // PrtBlackPhoto 0
};

// A grid row of the database screen (data rows from 1) and its serial.
struct PrintRow {
    int row = 0;
    long long serial = 0;
};

// One batch print of the database screen. The card in hand is parked in the
// scratch record for the run and taken back afterwards; the waits between
// cards keep the event loop running, and cancel() ends a wait at once and
// stops the run after the card being printed. Texts for the "Printing card"
// window come through textChanged.
class BatchPrintRun : public QObject, private printing::BatchPacing {
    Q_OBJECT

public:
    BatchPrintRun(WorkstationSession& session, printing::PrinterSelector* selector, BatchPrintSetup setup,
                  QObject* parent = nullptr);

    // Every record with a serial from `from` to `to`; print statuses 1 and 2
    // become 0.
    printing::BatchOutcome printRange(long long from, long long to);
    // The records whose slot value starts with text; statuses as printRange.
    printing::BatchOutcome printMatching(int slot, const QString& text);
    // The selected grid rows in row order; pauses count grid rows.
    printing::BatchOutcome printRows(std::vector<PrintRow> rows);

    void cancel();
    bool cancelled() const { return m_cancelled; }

signals:
    void textChanged(const QString& text);
    void cancelRequested();

private:
    template <class Print>
    printing::BatchOutcome run(Print print);
    bool beforeCard(long long serial) override;
    bool shouldPrint(const cardstore::CardState& card) override;
    bool afterCard(long long serial, int ordinal) override;
    void waitAfterCard();

    WorkstationSession& m_session;
    printing::PrinterSelector* m_selector;
    BatchPrintSetup m_setup;
    bool m_cancelled = false;
    bool m_byRows = false;
    std::vector<PrintRow> m_rows;
    size_t m_nextRow = 0;
    long long m_currentRow = 0;
};

// The texts of the "Printing card" window.
QString BatchPrintWindowText();        // "Printing card\n\nPlease wait ...."
QString BatchPrintPreparingText();     // "\n\nPreparing batch printing !"
QString BatchPrintCardText(long long serial);   // "Printing card Serial#\n\n%08lu"
QString BatchPrintFinishedText();      // "\n\nFinished batch printing !"
QString BatchPrintCancelledText();     // "\n\nBatch printing cancelled !"
QString BatchPrintPausedText();        // "Batch printing paused.\n\nPress OK to continue"

} // namespace workstation
