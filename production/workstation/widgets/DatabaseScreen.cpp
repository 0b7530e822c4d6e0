/*
 * Puts a search bar (column choice, search text, Search and Display all) above a record grid whose
 * model and logic belong to the DatabaseScreenPresenter member. Commands arrive from screen
 * shortcuts, the grid's context menu or the frame, all through run(). run() hands them to the
 * presenter or to local print, print-view and import code. Any result that names another screen
 * goes through leave(), which saves the header layout before calling the screen switch. The saved
 * layout is kept per card and restored only while its column count matches the model.
 */
#include "workstation/widgets/DatabaseScreen.h"

#include "exchange/widgets/SpreadsheetImportDialog.h"
#include "platform/core/FilePaths.h"
#include "workstation/GridLayoutFile.h"
#include "workstation/WorkstationSession.h"
#include "workstation/widgets/BatchPrintWindow.h"
#include "workstation/widgets/DateSearchDialog.h"
#include "workstation/widgets/GridPrinting.h"
#include "workstation/widgets/LoadingWindow.h"
#include "workstation/widgets/PrintOptionsDialog.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace workstation {

namespace {

// One command of the context menu with its text and key. An empty key means the command appears in
// the menu only.
struct MenuCommand {
    Command command;
    const char* text;
    QKeySequence key;
};

// Made when asked: standard keys need the application.
std::vector<MenuCommand> MenuCommands()
{
    // This list drives three things: which commands get screen-wide shortcuts, the context menu's
    // entries, and handles(). Adding a row here adds the command to all three.
    return {
        {Command::ResetQuery, "&Reset", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {Command::PreviewCard, "&Preview card", QKeySequence(Qt::CTRL | Qt::Key_W)},
        {Command::LoadCard, "&Load card", QKeySequence(Qt::CTRL | Qt::Key_L)},
        {Command::DeleteCard, "&Delete card", QKeySequence(QKeySequence::Delete)},
        {Command::Print, "&Print", QKeySequence(QKeySequence::Print)},
        {Command::PrintView, "Print &view", QKeySequence()},
        {Command::ShowOnlySelected, "Show only selected", QKeySequence()},
        {Command::AdvancedScreen, "&Advanced screen", QKeySequence()},
    };
}

} // namespace

DatabaseScreen::DatabaseScreen(WorkstationSession& session, printing::PrinterSelector& printers,
                               ScreenSwitch switchTo, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_printers(printers)
    , m_switchTo(std::move(switchTo))
    , m_presenter(session)
{
    setObjectName(QStringLiteral("databaseScreen"));

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* inLabel = new QLabel(tr("Search &in"), this);
    m_searchIn = new QComboBox(this);
    m_searchIn->setObjectName(QStringLiteral("searchIn"));
    m_searchIn->addItems(m_presenter.searchInEntries());
    m_searchIn->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    inLabel->setBuddy(m_searchIn);
    auto* forLabel = new QLabel(tr("&for"), this);
    m_searchFor = new QLineEdit(this);
    m_searchFor->setObjectName(QStringLiteral("searchFor"));
    m_searchFor->setMaxLength(DatabaseScreenPresenter::MaxSearchText);
    m_searchFor->setToolTip(tr("The serial number, or the start of the value: * stands for any text, ? for any "
                               "one character"));
    forLabel->setBuddy(m_searchFor);
    auto* search = new QPushButton(tr("&Search"), this);
    search->setObjectName(QStringLiteral("search"));
    search->setDefault(true);
    auto* displayAll = new QPushButton(tr("Display a&ll"), this);
    displayAll->setObjectName(QStringLiteral("displayAll"));
    bar->addWidget(inLabel);
    bar->addWidget(m_searchIn);
    bar->addSpacing(12);
    bar->addWidget(forLabel);
    bar->addWidget(m_searchFor, 1);
    bar->addWidget(search);
    bar->addWidget(displayAll);
    layout->addLayout(bar);

    m_grid = MakeRecordGrid(m_presenter.model(), this);
    m_grid->setWordWrap(true);
    m_grid->horizontalHeader()->setSectionsMovable(true);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setResizeContentsPrecision(200);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_grid, 1);

    connect(search, &QPushButton::clicked, this, [this] { m_presenter.search(m_searchFor->text()); });
    connect(m_searchFor, &QLineEdit::returnPressed, search, &QPushButton::click);
    connect(displayAll, &QPushButton::clicked, this, [this] { m_presenter.displayAll(); });
    connect(m_searchIn, &QComboBox::activated, this, &DatabaseScreen::searchColumnChosen);
    // Clicking a header picks that column to search in, with a negative column falling back to
    // index 0. searchColumnChosen then applies the presenter's choice.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_searchIn->setCurrentIndex(column < 0 ? 0 : column);
        searchColumnChosen(column);
    });
    // Double-click loads that row. leave() ignores a Stay result.
    connect(m_grid, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { leave(m_presenter.loadRow(index.row())); });
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { commandMenu()->popup(m_grid->viewport()->mapToGlobal(at)); });
    // Columns are refitted after every model reset, but only when no saved layout was restored.
    connect(&m_presenter.model(), &QAbstractItemModel::modelReset, this, &DatabaseScreen::fitColumns);
    // A LoadingWindow exists while the presenter reports loading and is destroyed when it stops.
    connect(&m_presenter, &DatabaseScreenPresenter::loading, this, [this](bool on) {
        if (on)
            m_loading = std::make_unique<LoadingWindow>(this);
        else
            m_loading.reset();
    });
    // The keys are actions on the screen with WidgetWithChildrenShortcut, so they fire only while
    // focus is in this screen or its children.
    for (const MenuCommand& c : MenuCommands()) {
        if (c.key.isEmpty())
            continue;
        auto* shortcut = new QAction(this);
        shortcut->setShortcut(c.key);
        shortcut->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QAction::triggered, this, [this, command = c.command] { run(command); });
        addAction(shortcut);
    }

    // fitColumns, connected to modelReset, reads m_layoutRestored, so the flag is set before the
    // presenter's first reset.
    m_layoutRestored = restoreLayout();
    m_presenter.reset();
    m_searchIn->setCurrentIndex(m_presenter.searchColumn());
    // Without a saved layout, column 0 gets the width of nine zeros plus 16 pixels. With a saved
    // layout, it keeps its restored width.
    m_grid->setColumnWidth(0, m_layoutRestored ? m_grid->columnWidth(0)
                                               : m_grid->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 16);
    setTabOrder(m_searchIn, m_searchFor);
    setTabOrder(m_searchFor, search);
    setTabOrder(search, displayAll);
    setTabOrder(displayAll, m_grid);
}

DatabaseScreen::~DatabaseScreen() = default;

// The keys appear beside the entries as hints. Key handling itself comes from the screen-wide
// actions made in the constructor.
QMenu* DatabaseScreen::commandMenu()
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuCommand& c : MenuCommands()) {
        QAction* action = menu->addAction(tr(c.text), this, [this, command = c.command] { run(command); });
        action->setShortcut(c.key);
    }
    return menu;
}

std::vector<int> DatabaseScreen::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        rows.push_back(index.row());
    return rows;
}

// Choosing a column clears the search text. When chooseSearchColumn returns true, a
// DateSearchDialog runs, and an accepted choice becomes the search text as a pattern. Afterwards
// the combo shows the presenter's column, which can differ from the one clicked.
void DatabaseScreen::searchColumnChosen(int column)
{
    m_searchFor->clear();
    if (m_presenter.chooseSearchColumn(column)) {
        DateSearchDialog dialog(this);
        if (dialog.exec() == QDialog::Accepted)
            m_searchFor->setText(DateSearchPattern(dialog.choice()));
    }
    m_searchIn->setCurrentIndex(m_presenter.searchColumn());
    m_searchFor->setFocus();
}

void DatabaseScreen::fitColumns()
{
    // Auto-sizing happens only without a restored layout, and only when a search has a result with
    // at least one match.
    if (!m_layoutRestored && m_presenter.model().hasResult() && m_presenter.model().matchCount() > 0) {
        m_grid->resizeColumnsToContents();
        // Row heights change only for multi-line values; measuring every row
        // costs more than the search itself.
        const auto& multiLine = m_session.card().fields.multiLine;
        // Only the first userFieldCount flags are checked, clamped to 0..64. A count of 80 checks
        // 64 flags, and a negative count checks none.
        if (std::any_of(multiLine.begin(), multiLine.begin() + std::clamp(m_session.card().userFieldCount, 0, 64),
                        [](int on) { return on != 0; }))
            m_grid->resizeRowsToContents();
    }
}

bool DatabaseScreen::handles(Command command) const
{
    // The spreadsheet import command is handled here although it is not in the menu list.
    if (command == Command::LoadExcelSpreadsheet)
        return true;
    for (const MenuCommand& c : MenuCommands())
        if (c.command == command)
            return true;
    return false;
}

void DatabaseScreen::run(Command command)
{
    // While the presenter is busy, every command is dropped.
    if (m_presenter.busy())
        return;
    switch (command) {
    case Command::ResetQuery: m_presenter.reset(); return;
    case Command::PreviewCard: leave(m_presenter.previewSelected(selectedRows())); return;
    case Command::LoadCard: leave(m_presenter.loadSelected(selectedRows())); return;
    case Command::DeleteCard: m_presenter.deleteSelected(selectedRows()); return;
    case Command::Print: print(); return;
    case Command::PrintView: printView(); return;
    case Command::ShowOnlySelected: m_presenter.showOnlySelected(selectedRows()); return;
    case Command::AdvancedScreen: leave(DatabaseExit::Advanced); return;
    case Command::LoadExcelSpreadsheet: importSpreadsheet(); return;
    default: return;
    }
}

// Stay keeps this screen. Any other exit saves the layout, then switches: CardPreview goes to the
// preview screen and every other value goes to the advanced screen.
void DatabaseScreen::leave(DatabaseExit exit)
{
    if (exit == DatabaseExit::Stay)
        return;
    saveLayout();
    if (m_switchTo)
        m_switchTo(exit == DatabaseExit::CardPreview ? Screen::CardPreview : Screen::Advanced);
}

void DatabaseScreen::saveLayout()
{
    // The layout is stored with its column count so restoreLayout can reject it once the card's
    // columns change. A failed write is ignored.
    const GridLayout layout{m_presenter.model().columnCount(), m_grid->horizontalHeader()->saveState()};
    (void)SaveGridLayout(GridLayoutPath(m_session.home(), m_session.card().cardName), layout);
}

bool DatabaseScreen::restoreLayout()
{
    const auto layout = LoadGridLayout(GridLayoutPath(m_session.home(), m_session.card().cardName));
    // Returns false when there is no layout file, when the column count differs, or when
    // QHeaderView refuses the stored state.
    if (!layout || layout->columns != m_presenter.model().columnCount())
        return false;
    return m_grid->horizontalHeader()->restoreState(layout->header);
}

void DatabaseScreen::print()
{
    // The dialog gets the default options from the settings, the match fields from the card, and a
    // flag that is true when the selected rows yield at least one serial.
    PrintOptionsDialog dialog(DefaultPrintOptions(m_session.settings()), MatchFields(m_session.card(), m_session.card()),
                              !m_presenter.model().serialsOf(selectedRows()).empty(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    BatchPrintOptions options = dialog.options();
    (void)StorePrintOptions(m_session.settings(), options);

    // The window lives in this local unique_ptr. The lambda below captures it by reference, and
    // the connection is dropped once print() returns, so the capture never outlives the local. The
    // window is destroyed when this method returns.
    std::unique_ptr<BatchPrintWindow> window;
    const auto connection = connect(&m_presenter, &DatabaseScreenPresenter::runStarted, this, [&](BatchPrintRun* run) {
        window = std::make_unique<BatchPrintWindow>(*run, this);
        window->show();
    });
    (void)m_presenter.print(options, selectedRows(), &m_printers);
    disconnect(connection);
}

void DatabaseScreen::importSpreadsheet()
{
    // The import dialog gets the card, its environment and a path in the program directory. An
    // accepted import resets the presenter so the grid reads the records again.
    exchange::SpreadsheetImportDialog dialog(
        m_session.card(), m_session.env(), platform::JoinPath(m_session.home().directory(), QStringLiteral("dummy.jpg")),
        this);
    if (dialog.exec() == QDialog::Accepted)
        m_presenter.reset();
}

void DatabaseScreen::printView()
{
    // The grid is printed as shown, under the card name. Problems are reported through the
    // environment's reporter.
    PrintGridView(m_presenter.model(), m_grid, m_session.card().cardName, m_session.env().reporter);
}

} // namespace workstation
