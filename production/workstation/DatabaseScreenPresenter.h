#pragma once

#include "workstation/BatchPrintOptions.h"
#include "workstation/BatchPrintRun.h"
#include "workstation/DatabaseGridModel.h"

#include <QObject>

#include <vector>

namespace workstation {

class WorkstationSession;

// Where a command of the database screen leaves the window.
enum class DatabaseExit {
    Stay,
    Advanced,      // a record was loaded (or the operator asked for it)
    CardPreview,   // the card preview list was filled
};

// The commands of the database screen over its grid. Rows are the grid's
// row numbers (from 0) as the view's selection gives them. Commands are
// ignored while one runs (a batch print waits in the event loop).
class DatabaseScreenPresenter : public QObject {
    Q_OBJECT

public:
    // Selected rows taken by Load card and Preview card.
    static constexpr int MaxSelection = 1000;
    // Characters of the "for" field that a search reads.
    static constexpr int MaxSearchText = 100;

    explicit DatabaseScreenPresenter(WorkstationSession& session, QObject* parent = nullptr);

    DatabaseGridModel& model() { return m_model; }
    bool busy() const { return m_busy; }

    // "Serial #" and the slot captions.
    QStringList searchInEntries() const { return m_model.columnTitles(); }
    // LastDbSettings, 0 when it is not one of the entries.
    int storedSearchColumn() const;
    // The "Search in" choice (a header click gives its column, a negative one
    // counting as 0), stored in LastDbSettings. true: the card date was
    // chosen, the date search dialog opens.
    bool chooseSearchColumn(int column);
    int searchColumn() const { return m_searchColumn; }

    void search(const QString& text);
    void displayAll();
    void reset();

    // The first 1000 selected records become the batch upload list and the
    // first of them is loaded; several start batch mode.
    DatabaseExit loadSelected(const std::vector<int>& rows);
    // The record of a double-clicked row.
    DatabaseExit loadRow(int row);
    // The selected serials become the card preview list.
    DatabaseExit previewSelected(const std::vector<int>& rows);
    // After the question, the records of the rows are deleted.
    void deleteSelected(const std::vector<int>& rows);
    void showOnlySelected(const std::vector<int>& rows);

    // A batch print as the print options dialog chose it. runStarted lets the
    // window show the run's texts and offer Cancel.
    printing::BatchOutcome print(const BatchPrintOptions& options, const std::vector<int>& rows,
                                 printing::PrinterSelector* selector);

signals:
    void runStarted(workstation::BatchPrintRun* run);
    // A record of Load card or a double click is being loaded (true) or
    // has been (false).
    void loading(bool on);

private:
    void show(const QString& text, platform::Message::Icon icon);
    platform::Status loadFirst(const std::vector<long long>& serials);

    WorkstationSession& m_session;
    DatabaseGridModel m_model;
    int m_searchColumn = 0;
    bool m_busy = false;
};

// "Only %d selected records can be upload at any one time."
QString SelectionLimitText(int limit);
// "Are you sure you want to delete these cards?"
QString DeleteQuestionText();

} // namespace workstation
