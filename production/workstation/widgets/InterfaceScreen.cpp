/*
 * Shows the interface presenter's model as a record grid and hands the frame's toolbar commands to
 * the presenter. Double-clicking a row asks the presenter to open that record. Print Badges asks
 * for options and shows a progress window. Commands that leave the screen go through the
 * presenter, and the switchTo callback runs only when the presenter's answer says so. Every
 * command, and opening a row, is ignored while the presenter is busy. Column widths are refitted
 * from the model each time the model resets.
 */
#include "workstation/widgets/InterfaceScreen.h"

#include "exchange/InterfaceGrid.h"
#include "workstation/WorkstationSession.h"
#include "workstation/widgets/BatchPrintWindow.h"
#include "workstation/widgets/GridPrinting.h"
#include "workstation/widgets/LoadingWindow.h"
#include "workstation/widgets/PrintOptionsDialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace workstation {

namespace {

// The print window as the progress of Print badges: one window for the run.
class WindowProgress final : public printing::PrintProgress {
public:
    // Turns the presenter's progress text into the batch print window. The window is created on
    // the stack of printBadges and is gone when that function returns, so close() has nothing to
    // do.
    explicit WindowProgress(BatchPrintWindow& window) : m_window(window) {}
    void show(const QString& text) override
    {
        m_window.setText(text);
        m_window.show();
    }
    void close() override {}

private:
    BatchPrintWindow& m_window;
};

} // namespace

InterfaceScreen::InterfaceScreen(WorkstationSession& session, printing::PrinterSelector& printers,
                                 ScreenSwitch switchTo, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_printers(printers)
    , m_switchTo(std::move(switchTo))
    , m_presenter(session)
{
    setObjectName(QStringLiteral("interfaceScreen"));
    auto* layout = new QVBoxLayout(this);
    m_grid = MakeRecordGrid(m_presenter.model(), this);
    m_grid->setWordWrap(false);
    m_grid->setToolTip(tr("Double-click a record to open it on the advanced screen"));
    layout->addWidget(m_grid, 1);

    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { openRow(index.row()); });
    // The columns are fitted before the presenter starts, and the connection is already in place,
    // so any reset that start() causes refits them again.
    connect(&m_presenter.model(), &QAbstractItemModel::modelReset, this, &InterfaceScreen::fitColumns);
    fitColumns();
    m_presenter.start();
}

InterfaceScreen::~InterfaceScreen() = default;

void InterfaceScreen::fitColumns()
{
    // Widths in characters of the grid's font, as the grid lays them out.
    const double character = m_grid->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const InterfaceGridModel& model = m_presenter.model();
    for (int c = 0; c < model.columnCount(); ++c)
        m_grid->setColumnWidth(c, static_cast<int>(std::lround(model.columnWidth(c) * character)) + 12);
}

bool InterfaceScreen::handles(Command command) const
{
    switch (command) {
    // The frame asks handles() before acting itself, so Database and DatabaseScreen are decided
    // here and not by the frame's own navigation.
    case Command::PrintBadges: case Command::PrintSpreadsheet: case Command::Refresh: case Command::Database:
    case Command::DatabaseScreen:
        return true;
    default:
        return false;
    }
}

// While the presenter is busy, every command this screen handles is shown disabled.
bool InterfaceScreen::enabled(Command) const { return !m_presenter.busy(); }

void InterfaceScreen::run(Command command)
{
    if (m_presenter.busy())
        return;
    switch (command) {
    case Command::PrintBadges: printBadges(); return;
    case Command::PrintSpreadsheet:
        PrintGridView(m_presenter.model(), m_grid, m_session.card().cardName, m_session.env().reporter);
        return;
    case Command::Refresh: m_presenter.listPending(); return;
    case Command::Database:
    case Command::DatabaseScreen:
        // The presenter decides whether to leave. Only the answer Database switches screens. Any
        // other answer keeps this screen shown.
        if (m_presenter.leaveToDatabase() == InterfaceExit::Database && m_switchTo)
            m_switchTo(Screen::Database);
        return;
    default: return;
    }
}

void InterfaceScreen::refresh()
{
    const cardstore::CardState& card = m_session.card();
    // Caption changes, for example after the options sheet, reach the grid through the model's
    // captions.
    m_presenter.model().setCaptions(exchange::InterfaceGrid::SlotCaptions(card, card));
}

std::vector<int> InterfaceScreen::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Selected rows come in the order they were picked. Sorting gives the presenter grid order:
    // picking row 7 and then row 2 gives {2, 7}.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void InterfaceScreen::printBadges()
{
    const std::vector<int> rows = selectedRows();
    std::optional<BatchPrintOptions> options;
    // With no selected rows, no dialog appears and options stays empty. The presenter then gets an
    // empty row list and no options.
    if (!rows.empty()) {
        PrintOptionsDialog dialog(DefaultPrintOptions(m_session.settings()), {}, true, this,
                                  PrintOptionsDialog::Kind::Interface);
        if (dialog.exec() != QDialog::Accepted)
            return;
        options = dialog.options();
        (void)StorePrintOptions(m_session.settings(), *options);
    }
    BatchPrintWindow window([this] { m_presenter.cancelPrinting(); }, this);
    WindowProgress progress(window);
    // The wait cursor covers the whole run, because printBadges returns only when printing has
    // finished or been cancelled through the window.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    (void)m_presenter.printBadges(rows, options, &m_printers, &progress);
    QApplication::restoreOverrideCursor();
}

void InterfaceScreen::openRow(int row)
{
    if (m_presenter.busy())
        return;
    InterfaceExit exit = InterfaceExit::Stay;
    {
        // The inner scope destroys the loading window once the record has loaded, before any
        // switch to the advanced screen.
        LoadingWindow loading(this);
        exit = m_presenter.openRow(row);
    }
    if (exit == InterfaceExit::Advanced && m_switchTo)
        m_switchTo(Screen::Advanced);
}

} // namespace workstation
