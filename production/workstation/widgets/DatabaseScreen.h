#pragma once

#include "printing/CardPrinting.h"
#include "workstation/DatabaseScreenPresenter.h"
#include "workstation/ScreenView.h"

#include <QWidget>

#include <memory>

#include <functional>

class QComboBox;
class QLineEdit;
class QTableView;

namespace workstation {

class WorkstationSession;

// The database screen: the search bar over the grid of the card's records,
// with the commands of its toolbar and context menu.
class DatabaseScreen : public QWidget, public CommandTarget {
    Q_OBJECT

public:
    // Asks the frame for another screen (after this view has returned).
    using ScreenSwitch = std::function<void(Screen)>;

    DatabaseScreen(WorkstationSession& session, printing::PrinterSelector& printers, ScreenSwitch switchTo,
                   QWidget* parent = nullptr);
    ~DatabaseScreen() override;

    bool handles(Command command) const override;
    void run(Command command) override;

    DatabaseScreenPresenter& presenter() { return m_presenter; }
    QTableView* grid() const { return m_grid; }

private:
    std::vector<int> selectedRows() const;
    void searchColumnChosen(int column);
    void leave(DatabaseExit exit);
    void saveLayout();
    bool restoreLayout();
    void fitColumns();
    void print();
    void printView();
    void importSpreadsheet();
    QMenu* commandMenu();

    WorkstationSession& m_session;
    printing::PrinterSelector& m_printers;
    ScreenSwitch m_switchTo;
    DatabaseScreenPresenter m_presenter;
    std::unique_ptr<QWidget> m_loading;   // the loading window while a record loads
    QComboBox* m_searchIn;
    QLineEdit* m_searchFor;
    QTableView* m_grid;
    bool m_layoutRestored = false;
};

} // namespace workstation
