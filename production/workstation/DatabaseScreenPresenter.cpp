/*
 * Carries out the database screen's commands against its grid model and the workstation session.
 * Searches and listings go straight to the model. Loading, preview, deletion and printing first
 * turn grid rows into serials through the model, then load records into the card, fill the batch
 * upload or preview list, or drive a batch print run. m_busy stops a command from starting while
 * another is in progress; a batch print waits in the event loop, so this matters. The chosen
 * search column is read from the stored settings and written back to them.
 */
#include "workstation/DatabaseScreenPresenter.h"

#include "cardstore/RecordStore.h"
#include "workstation/BusyGuard.h"
#include "workstation/WorkstationSession.h"

#include <algorithm>
#include <utility>

namespace workstation {

QString SelectionLimitText(int limit)
{
    return QStringLiteral("Only %1 selected records can be upload at any one time.").arg(limit);
}

QString DeleteQuestionText() { return QStringLiteral("Are you sure you want to delete these cards?"); }

DatabaseScreenPresenter::DatabaseScreenPresenter(WorkstationSession& session, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_model(session.card(), session.env())
{
    // Read after m_model is built, since the range check needs its column count.
    m_searchColumn = storedSearchColumn();
}

void DatabaseScreenPresenter::show(const QString& text, platform::Message::Icon icon)
{
    m_session.env().reporter.show({platform::ProgramCaption(), text, icon});
}

int DatabaseScreenPresenter::storedSearchColumn() const
{
    const int stored = m_session.settings().lastSearchColumn();
    // A stored column that is negative or beyond the current card's columns falls back to the
    // serial column.
    return stored >= 0 && stored < m_model.columnCount() ? stored : 0;
}

bool DatabaseScreenPresenter::chooseSearchColumn(int column)
{
    m_searchColumn = column < 0 || column >= m_model.columnCount() ? 0 : column;
    (void)m_session.settings().writeLastSearchColumn(m_searchColumn);
    // Column 1 is slot 0, the card date, whose search goes through the date dialog.
    return m_searchColumn == 1;
}

void DatabaseScreenPresenter::search(const QString& text)
{
    if (m_busy)
        return;
    // Only the first MaxSearchText characters are searched; a failing query leaves the grid as it
    // was and shows the error.
    if (auto found = m_model.search(m_searchColumn, text.left(MaxSearchText)); !found)
        show(found.error(), platform::Message::Icon::Exclamation);
}

void DatabaseScreenPresenter::displayAll()
{
    if (m_busy)
        return;
    if (auto found = m_model.displayAll(); !found)
        show(found.error(), platform::Message::Icon::Exclamation);
}

void DatabaseScreenPresenter::reset()
{
    if (!m_busy)
        m_model.resetQuery();
}

// Needs a non-empty list: the first serial is made current and loaded, with loading signals
// emitted around the call.
platform::Status DatabaseScreenPresenter::loadFirst(const std::vector<long long>& serials)
{
    cardstore::CardState& card = m_session.card();
    card.currentSerial = serials.front();
    emit loading(true);
    platform::Status loaded = cardstore::LoadCurrentRow(card, m_session.env(), serials.front(), true);
    emit loading(false);
    return loaded;
}

DatabaseExit DatabaseScreenPresenter::loadSelected(const std::vector<int>& rows)
{
    if (m_busy)
        return DatabaseExit::Stay;
    BusyGuard busy(m_busy);
    m_session.setBatchMode(false);
    BatchUpload& batch = m_session.entry().batch;
    // The previous batch is forgotten first, so an empty selection also leaves no batch behind.
    batch.load({});

    std::vector<long long> serials = m_model.serialsOf(rows);
    if (serials.empty())
        return DatabaseExit::Stay;
    // For example, 1500 selected rows keep the first 1000 in row order, and the operator is told.
    if (serials.size() > static_cast<size_t>(MaxSelection)) {
        serials.resize(MaxSelection);
        show(SelectionLimitText(MaxSelection), platform::Message::Icon::Information);
    }
    batch.load(serials);
    // Taking the first entry here means the batch's next fetch starts at the second serial.
    batch.take();   // the first is loaded now

    cardstore::CardState& card = m_session.card();
    if (loadFirst(serials)) {
        m_session.entry().cardEmpty = false;
        // With one record there is nothing left to upload, so the batch ends and batch mode stays
        // off.
        if (serials.size() == 1)
            batch.end();
        m_session.setBatchMode(serials.size() > 1);
    } else {
        // A failed load clears the card and ends the batch; the screen still advances.
        show(QStringLiteral("Batch upload aborting."), platform::Message::Icon::None);
        (void)cardstore::ClearCard(card, m_session.env());
        card.currentSerial = 0;
        card.loadedRecord = -1;
        batch.end();
    }
    return DatabaseExit::Advanced;
}

DatabaseExit DatabaseScreenPresenter::loadRow(int row)
{
    if (m_busy)
        return DatabaseExit::Stay;
    const auto serial = m_model.serialAt(row);
    if (!serial)
        return DatabaseExit::Stay;
    BusyGuard busy(m_busy);
    // Batch mode and the batch are ended whether the load succeeds or not.
    if (loadFirst({*serial})) {
        m_session.entry().cardEmpty = false;
    } else {
        cardstore::CardState& card = m_session.card();
        (void)cardstore::ClearCard(card, m_session.env());
        card.currentSerial = 0;
        card.loadedRecord = -1;
    }
    m_session.setBatchMode(false);
    m_session.entry().batch.end();
    return DatabaseExit::Advanced;
}

DatabaseExit DatabaseScreenPresenter::previewSelected(const std::vector<int>& rows)
{
    if (m_busy)
        return DatabaseExit::Stay;
    std::vector<long long> serials = m_model.serialsOf(rows);
    if (serials.size() > static_cast<size_t>(MaxSelection)) {
        serials.resize(MaxSelection);
        show(SelectionLimitText(MaxSelection), platform::Message::Icon::Information);
    }
    // Assigned even when empty, so an empty selection clears the previous preview list and the
    // screen stays.
    m_session.cardPreviewList() = serials;
    return serials.empty() ? DatabaseExit::Stay : DatabaseExit::CardPreview;
}

void DatabaseScreenPresenter::deleteSelected(const std::vector<int>& rows)
{
    // No question is asked when none of the rows holds a record.
    if (m_busy || m_model.serialsOf(rows).empty())
        return;
    BusyGuard busy(m_busy);
    platform::Message question{platform::InternalCaption(), DeleteQuestionText(), platform::Message::Icon::Stop,
                               platform::Message::Buttons::YesNo, platform::Message::Answer::No};
    if (m_session.env().reporter.show(question) != platform::Message::Answer::Yes)
        return;
    // deleteRows reads the serials from the rows again, so rows without records are skipped.
    m_model.deleteRows(rows);
}

void DatabaseScreenPresenter::showOnlySelected(const std::vector<int>& rows)
{
    if (!m_busy)
        m_model.keepOnly(rows);
}

printing::BatchOutcome DatabaseScreenPresenter::print(const BatchPrintOptions& options, const std::vector<int>& rows,
                                                      printing::PrinterSelector* selector)
{
    if (m_busy)
        return {};
    BusyGuard busy(m_busy);
    BatchPrintSetup setup;
    // printTime is taken in seconds.
    setup.wait = std::chrono::seconds(options.printTime);
    setup.pauseAfter = options.pauseAfter;
    setup.skipBlackPhotos = !m_session.settings().printBlackPhotos();
    BatchPrintRun run(m_session, selector, setup);
    // run lives on this stack frame, so the pointer handed out is valid only until print returns.
    emit runStarted(&run);

    using Cards = BatchPrintOptions::Cards;
    switch (options.cards) {
    case Cards::All:
        // All cards means the whole serial range, starting at 1.
        return run.printRange(1, cardstore::MaxSerial);
    case Cards::Between:
        return run.printRange(options.from, options.to);
    case Cards::Matching:
        return run.printMatching(options.matchSlot, options.matchText);
    case Cards::Selected:
        break;
    }
    // Selected cards: each distinct row with a record, in row order, paired with its row number
    // counted from 1.
    std::vector<PrintRow> printRows;
    std::vector<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (const int row : sorted)
        if (const auto serial = m_model.serialAt(row))
            printRows.push_back({row + 1, *serial});
    return run.printRows(std::move(printRows));
}

} // namespace workstation
