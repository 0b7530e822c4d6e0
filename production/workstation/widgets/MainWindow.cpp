/*
 * The main frame of the program. The central widget is always the current screen view. Each
 * command goes first to a view that handles it, and otherwise to the frame or to the navigator.
 * Command states are recomputed on card load, after each view change, when a scan ends and when a
 * view reports a change. The application-wide function key filter, the scanner, window placement,
 * help and the confirmed close with its saved settings are also handled here.
 */
#include "workstation/widgets/MainWindow.h"

#include "capture/widgets/ScannerSourceDialog.h"
#include "platform/core/FilePaths.h"
#include "platform/scanner/SaneManager.h"
#include "settings/widgets/CurrentSettingsDialog.h"
#include "settings/widgets/OptionsSheet.h"
#include "workstation/ConnectionScanner.h"
#include "workstation/FrameScanner.h"
#include "workstation/FrameTexts.h"
#include "workstation/WorkstationSession.h"
#include "workstation/widgets/AboutDialog.h"
#include "workstation/widgets/CommandActions.h"
#include "workstation/widgets/EntryScreenView.h"
#include "workstation/widgets/FrameStatusBar.h"
#include "workstation/widgets/FrameToolbars.h"
#include "workstation/widgets/FunctionKeyFilter.h"
#include "workstation/widgets/ScreenViews.h"
#include "workstation/widgets/SplashWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenuBar>
#include <QTimer>
#include <QUrl>

namespace workstation {

namespace {

// After the window first shows, when the scanner's source manager is opened.
constexpr int ScannerStartDelayMs = 300;

// Commands the frame runs itself, whatever view is shown.
bool FrameCommand(Command c)
{
    switch (c) {
    case Command::Simple: case Command::Advanced: case Command::AdvancedScreen: case Command::Database:
    case Command::DatabaseScreen: case Command::DataInterface: case Command::Outbox: case Command::Inbox:
    case Command::PreviewCard: case Command::PhotoPreview: case Command::Session: case Command::Exit:
    case Command::Help: case Command::About:
        return true;
    default:
        return false;
    }
}

// Commands no part of the program handles: always shown disabled.
bool UnhandledUtility(Command c)
{
    switch (c) {
    case Command::ExportExcel: case Command::ExportText: case Command::ExportDatabase:
    case Command::PhotoGallery: case Command::AwardCertificate: case Command::KeyCreditStatus:
        return true;
    default:
        return false;
    }
}

} // namespace

MainWindow::MainWindow(WorkstationSession& session, platform::Reporter& reporter, printing::PrinterSelector& printers,
                       QWidget* parent)
    : QMainWindow(parent)
    , m_session(session)
    , m_reporter(reporter)
    , m_printers(printers)
    , m_actions(new CommandActions(this))
    , m_status(new FrameStatusBar(this))
    , m_navigator(*this)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Velkarion"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("contact-new")));
    setStatusBar(m_status);
    setDockOptions(QMainWindow::AnimatedDocks);
    // The toolbars are built from m_actions, so they must come after it. buildMenu uses the same
    // actions.
    m_toolbars = std::make_unique<FrameToolbars>(*this, *m_actions);
    buildMenu();
    // The start-up view is a plain QWidget and not a CommandTarget. At the end of the constructor
    // only frame commands and GotoDatabase are enabled.
    setCentralWidget(new QWidget(this));   // the empty start-up view
    connect(m_actions, &CommandActions::triggered, this, &MainWindow::runCommand);
    connect(&m_session, &WorkstationSession::titleChanged, this, [this] { updateFrameTitle(); });
    connect(&m_session, &WorkstationSession::cardLoaded, this, &MainWindow::updateCommandStates);

    m_keyFilter = new FunctionKeyFilter([this] { return functionKeyTarget(); },
                                        [this](bool caps, bool num, bool scroll) { m_status->setLockKeys(caps, num, scroll); },
                                        this);
    // Installed on the application, so function keys pressed in any window, dialogs included,
    // reach the current data entry view.
    qApp->installEventFilter(m_keyFilter);

    FrameScanner::Window scannerWindow{
        .setEnabled = [this](bool enabled) { setEnabled(enabled); },
        .raise = [this] { raise(); activateWindow(); },
        .chooseSource = [this](const std::vector<platform::ScannerDevice>& devices, const QString& current) {
            return capture::ChooseScannerSource(this, devices, current);
        },
        .acquisitionEnded = [this] { updateCommandStates(); },
    };
    m_scanner = std::make_unique<FrameScanner>(std::make_unique<platform::SaneManager>(), m_reporter,
                                               m_session.home().programIni(), std::move(scannerWindow));
    // The photo scanner shares the frame scanner's connection, and data entry views get it through
    // makeView. The frame scanner must therefore exist first.
    m_photoScanner = std::make_unique<ConnectionScanner>(m_scanner->connection());
    m_scanner->setReceiver([this](const QImage& picture) { deliverPicture(picture); });
    updateCommandStates();
}

MainWindow::~MainWindow()
{
    // The filter's callbacks call into this window. Removing the filter first means no event
    // reaches them while the members are destroyed.
    qApp->removeEventFilter(m_keyFilter);
    // Clears the callback, so a scan that finishes during teardown is not delivered into the
    // window.
    m_scanner->setReceiver({});
}

void MainWindow::buildMenu()
{
    // Each entry is the command's single action from m_actions, so the enabled and visible flags
    // set by updateCommandStates also show in the menus.
    const auto add = [this](QMenu* menu, Command c) { menu->addAction(m_actions->action(c)); };
    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    add(edit, Command::CopyPicture);
    add(edit, Command::PastePicture);
    QMenu* screens = menuBar()->addMenu(tr("&Screens"));
    for (Command c : {Command::Simple, Command::Advanced, Command::Database, Command::DatabaseScreen,
                      Command::PreviewCard, Command::PhotoPreview, Command::DataInterface, Command::Outbox,
                      Command::Inbox})
        add(screens, c);
    screens->addSeparator();
    for (Command c : {Command::OtherScreenOptions, Command::LoadExcelSpreadsheet})
        add(screens, c);
    screens->addSeparator();
    add(screens, Command::Session);
    add(screens, Command::Exit);
    QMenu* utilities = menuBar()->addMenu(tr("&Utilities"));
    for (Command c : {Command::ExportExcel, Command::ExportText, Command::ExportDatabase, Command::PhotoGallery,
                      Command::AwardCertificate, Command::KeyCreditStatus})
        add(utilities, c);
    QMenu* help = menuBar()->addMenu(tr("&Help"));
    add(help, Command::Help);
    add(help, Command::About);
}

void MainWindow::updateCommandStates()
{
    auto* target = dynamic_cast<CommandTarget*>(centralWidget());
    for (const auto& [command, action] : m_actions->all()) {
        // A view command is enabled only when the current view both handles it and allows it. For
        // example, the interface screen disables all its commands while its presenter is busy.
        const bool byView = target && target->handles(command) && target->enabled(command);
        // Unhandled utilities stay disabled even when a view claims them. GotoDatabase is enabled
        // on every screen.
        action->setEnabled(!UnhandledUtility(command) && (FrameCommand(command) || byView
                                                         || command == Command::GotoDatabase));
    }
    // The interface screen is offered only while the card's interface is active.
    QAction* dataInterface = m_actions->action(Command::DataInterface);
    // This is set after the loop, so these two settings override whatever the loop gave
    // DataInterface. The command is shown and enabled only while the card's interface setting
    // active is 1.
    const bool interfaceActive = m_session.card().interfaceSettings.active == 1;
    dataInterface->setVisible(interfaceActive);
    dataInterface->setEnabled(interfaceActive);
}

void MainWindow::runCommand(Command command)
{
    // The view comes first. When the interface screen is shown, for instance, DatabaseScreen goes
    // to it and not to the navigator below.
    if (auto* target = dynamic_cast<CommandTarget*>(centralWidget()); target && target->handles(command)) {
        target->run(command);
        return;
    }
    switch (command) {
    case Command::Session: openSession(); return;
    case Command::Exit:
        // Exit does nothing while start-up work is still running.
        if (!m_session.startupBusy())
            close();
        return;
    case Command::Help: showHelp(); return;
    case Command::About: {
        AboutDialog about(m_session.settings().dealer(), this);
        about.exec();
        return;
    }
    case Command::DatabaseScreen:
    case Command::GotoDatabase: m_navigator.switchScreen(Screen::Database); return;
    case Command::DataInterface:
        if (m_session.card().interfaceSettings.active == 1) {
            // firstVisit is set before the switch, so the new interface screen can see it.
            m_session.interfaceVisit().firstVisit = true;
            m_navigator.switchScreen(Screen::Interface);
        }
        return;
    // Every other command, screen changes included, goes to the navigator.
    default: m_navigator.runScreenCommand(command); return;
    }
}

void MainWindow::deliverPicture(const QImage& picture)
{
    // A picture reaches only a view that accepts pictures. With any other view, the picture is
    // dropped.
    if (auto* target = dynamic_cast<PictureTarget*>(centralWidget()))
        target->scannedPicture(picture);
    updateCommandStates();
}

void MainWindow::backToDataEntry() { m_navigator.backToDataEntry(); }
void MainWindow::backFromPreview() { m_navigator.backFromPreview(); }
void MainWindow::setStatusText(const QString& text) { m_status->setMessage(text); }

void MainWindow::openSession()
{
    settings::OptionsSheet sheet(m_session, m_printers, this);
    const bool accepted = sheet.exec() == QDialog::Accepted;
    // Apply errors are reported, but the card change and the steps below still run.
    if (accepted)
        if (platform::Status applied = sheet.apply(); !applied)
            m_reporter.show(platform::Message{platform::ProgramCaption(), applied.error(),
                                              platform::Message::Icon::Exclamation});
    // The card chosen in the sheet is applied even if the sheet was cancelled. The current
    // settings dialog appears only when the card really changed.
    if (m_session.changeCard(sheet.chosenCard()) == CardChange::Switched) {
        settings::CurrentSettingsDialog current(m_session, this);
        current.exec();
    }
    if (!accepted)
        return;
    m_navigator.refreshAfterOptions();
    m_session.setBaseTitle(BaseTitle(m_session.card().cardName));
    updateFrameTitle();
    // A current view that is not a CommandTarget is left alone. Only a missing central widget is
    // reported.
    if (auto* target = dynamic_cast<CommandTarget*>(centralWidget()))
        target->refresh();
    else if (!centralWidget())
        m_reporter.show(platform::Message{platform::InternalCaption(),
                                          QStringLiteral("Panic: internal error! - Cannot update current screen."),
                                          platform::Message::Icon::Stop});
}

void MainWindow::updateFrameTitle(bool titleOnly)
{
    // Before a base title is set, for example before the first simple screen, the window keeps its
    // fixed title.
    if (!m_session.baseTitle().isEmpty())
        setWindowTitle(m_session.frameTitle(titleOnly));
}

void MainWindow::showHelp()
{
    const QString dir = m_session.home().directory();
    // The files are tried in this order, and names are matched ignoring case. The first file found
    // is opened with the desktop's handler. If neither exists, nothing happens.
    for (const char* name : {"Help/index.html", "velLite.hlp"}) {
        const QString path = platform::FindPathIgnoringCase(platform::JoinPath(dir, QString::fromLatin1(name)));
        if (QFileInfo(path).isFile()) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
            return;
        }
    }
}

void MainWindow::showSplash() { (new SplashWindow(m_session.home().directory(), this))->start(); }

bool MainWindow::replaceView(Screen screen)
{
    // A factory set on the frame takes the place of makeView.
    QWidget* view = m_factory ? m_factory(screen, this) : makeView(screen);
    if (!view)
        return false;
    setCentralWidget(view);   // the old view goes
    view->show();
    // Only the simple screen shown straight after the print preview finishes
    // the card the preview was opened for.
    if (screen != Screen::Simple && screen != Screen::PhotoPreview)
        m_session.entry().continueAfterPreview = false;
    // The first simple screen shown sets the base title from the card name. After that the base
    // title is left to openSession.
    if (screen == Screen::Simple && m_session.baseTitle().isEmpty()) {
        m_session.setBaseTitle(BaseTitle(m_session.card().cardName));
        updateFrameTitle();
    }
    updateCommandStates();
    return true;
}

QWidget* MainWindow::makeView(Screen screen)
{
    if (screen != Screen::Simple && screen != Screen::Advanced)
        return MakeScreenView(screen, *this, m_session, m_printers);
    // Only the simple and advanced screens get the entry services. Every other screen comes from
    // MakeScreenView.
    EntryServices services{m_reporter, &m_printers, m_photoScanner.get(), {}, [this](Command command) {
                               // After the command that asked has returned: the switch replaces its view.
                               QTimer::singleShot(0, this, [this, command] {
                                   // Session opens the options sheet. A command tied to a screen
                                   // switches to that screen. Anything else goes to the navigator.
                                   if (command == Command::Session)
                                       openSession();
                                   else if (const Screen to = ScreenOf(command); to != Screen::None)
                                       m_navigator.switchScreen(to);
                                   else
                                       m_navigator.runScreenCommand(command);
                               });
                           }};
    auto* view = new EntryScreenView(screen == Screen::Simple ? EntryScreen::Simple : EntryScreen::Advanced, m_session,
                                     std::move(services), this);
    // An entry view tells the frame when its command states change, so the actions follow without
    // waiting for a frame event.
    connect(view, &EntryScreenView::commandsChanged, this, &MainWindow::updateCommandStates);
    return view;
}

void MainWindow::showToolbars(const std::vector<Toolbar>& shown) { m_toolbars->show(shown); }

ToolbarSettings MainWindow::toolbarSettings() const { return m_session.toolbarSettings(); }

FunctionKeyTarget* MainWindow::functionKeyTarget() const
{
    const Command c = m_navigator.currentCommand();
    // Only while the simple or advanced screen is current are function keys taken. Otherwise the
    // filter gets null and lets the keys through.
    if (c != Command::Simple && c != Command::Advanced)
        return nullptr;
    return dynamic_cast<FunctionKeyTarget*>(centralWidget());
}

void MainWindow::applyPlacement(const settings::WindowPlacement& p)
{
    // Once a placement has been applied, showEvent no longer applies the stored one.
    m_placed = true;
    // The window's outer corner and its inner size, so that a stored
    // placement comes back where it was taken.
    move(p.left, p.top);
    // A zero or negative span becomes 1 pixel. For example, left 100 and right 100 give a width of
    // 1.
    resize(std::max(p.right - p.left, 1), std::max(p.bottom - p.top, 1));
    // showCommand 3 maximizes, and 2, 6 or 7 minimize. Any other value leaves the normal state.
    if (p.showCommand == 3)
        setWindowState(Qt::WindowMaximized);
    else if (p.showCommand == 2 || p.showCommand == 6 || p.showCommand == 7)
        setWindowState(Qt::WindowMinimized);
}

settings::WindowPlacement MainWindow::placement() const
{
    // normalGeometry is the size the window returns to when restored, so a maximized window still
    // stores that size. It falls back to the current geometry when normalGeometry is not valid.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    const QPoint frameOffset = geometry().topLeft() - pos();
    settings::WindowPlacement p;
    // This stores the outer corner. With pos (100, 50) and a client corner at (108, 80), the
    // offset is (8, 30), so a client left of 108 is stored as 100, matching the move() in
    // applyPlacement.
    p.left = normal.left() - frameOffset.x();
    p.top = normal.top() - frameOffset.y();
    p.right = p.left + normal.width();
    p.bottom = p.top + normal.height();
    p.flag = 0;
    // The stored value is 3 when maximized, 2 when minimized and 5 otherwise, all values that
    // applyPlacement reads back.
    p.showCommand = isMaximized() ? 3 : isMinimized() ? 2 : 5;
    return p;
}

void MainWindow::showEvent(QShowEvent* event)
{
    // The stored placement is applied only on the first show, unless applyPlacement was already
    // called.
    if (!m_placed)
        applyPlacement(m_session.settings().windowPlacement());
    // The flag makes the scanner start only once, even if the window is shown again later.
    if (!m_scannerStarting) {
        // Opened once the first screen is up: loading the source manager
        // takes time the first paint should not wait for.
        m_scannerStarting = true;
        QTimer::singleShot(ScannerStartDelayMs, this, [this] { m_scanner->startUp(); });
    }
    QMainWindow::showEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // This runs after the base class handler, so width() is already the new width when the side
    // bar's row is refitted.
    m_toolbars->fitRow(width());
}

bool MainWindow::confirmClose()
{
    // The navigator and the current view can each refuse, and then the question is never asked.
    if (!m_navigator.closeAllowed())
        return false;
    if (auto* target = dynamic_cast<CommandTarget*>(centralWidget()); target && !target->leaveAllowed())
        return false;
    const platform::Message question{platform::ProgramCaption(), QStringLiteral("Are you sure you want to finish?"),
                                     platform::Message::Icon::Question, platform::Message::Buttons::YesNo,
                                     platform::Message::Answer::Yes};
    if (m_reporter.show(question) != platform::Message::Answer::Yes)
        return false;
    platform::Status saved = m_session.saveShutdownState();
    // The first error is the one reported. The placement error is kept only when the shutdown
    // state saved without error.
    if (platform::Status placed = m_session.settings().writeWindowPlacement(placement()); saved && !placed)
        saved = placed;
    if (!saved)
        m_reporter.show(platform::Message{platform::ProgramCaption(),
                                          tr("The settings could not be saved:\n%1").arg(saved.error()),
                                          platform::Message::Icon::Exclamation});
    // Once the operator has confirmed, the window closes even if saving failed.
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // After one confirmed close, later close events are accepted without asking again.
    if (m_closing || confirmClose()) {
        m_closing = true;
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace workstation
