#pragma once

#include "printing/CardPrinting.h"
#include "workstation/InterfaceScreenPresenter.h"
#include "workstation/ScreenView.h"

#include <QWidget>

#include <functional>

class QTableView;

namespace workstation {

class WorkstationSession;

// The interface screen: the grid of the records the universal interface took
// in or that wait for printing, with the commands of its toolbar. It polls
// the card's import file while it is shown.
class InterfaceScreen : public QWidget, public CommandTarget {
    Q_OBJECT

public:
    using ScreenSwitch = std::function<void(Screen)>;

    InterfaceScreen(WorkstationSession& session, printing::PrinterSelector& printers, ScreenSwitch switchTo,
                    QWidget* parent = nullptr);
    ~InterfaceScreen() override;

    bool handles(Command command) const override;
    bool enabled(Command command) const override;
    void run(Command command) override;
    void refresh() override;

    InterfaceScreenPresenter& presenter() { return m_presenter; }
    QTableView* grid() const { return m_grid; }

private:
    std::vector<int> selectedRows() const;
    void fitColumns();
    void printBadges();
    void openRow(int row);

    WorkstationSession& m_session;
    printing::PrinterSelector& m_printers;
    ScreenSwitch m_switchTo;
    InterfaceScreenPresenter m_presenter;
    QTableView* m_grid;
};

} // namespace workstation
