#pragma once

#include "platform/core/Reporter.h"
#include "settings/ProgramSettings.h"
#include "workstation/ScreenNavigator.h"
#include "workstation/ScreenView.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

namespace printing {
class PrinterSelector;
}

namespace workstation {

class CommandActions;
class FrameScanner;
class FrameStatusBar;
class FrameToolbars;
class FunctionKeyFilter;
class ConnectionScanner;
class WorkstationSession;

// The production window: one screen's view at a time in the client area,
// the toolbars of that screen, the status bar and the menu. Screens talk to
// it through the public requests below.
class MainWindow : public QMainWindow, public ScreenHost {
    Q_OBJECT

public:
    // Makes a screen's view; nullptr when it cannot be made.
    using ScreenFactory = std::function<QWidget*(Screen screen, QWidget* parent)>;

    MainWindow(WorkstationSession& session, platform::Reporter& reporter, printing::PrinterSelector& printers,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // Until set, the screens show their own views (MakeScreenView).
    void setScreenFactory(ScreenFactory factory) { m_factory = std::move(factory); }

    // A picture the scanner delivered, to the data entry screen shown (else
    // dropped).
    void deliverPicture(const QImage& picture);

    // Requests of the screens.
    void runCommand(Command command);
    void backToDataEntry();
    void backFromPreview();
    void openSession();
    void setStatusText(const QString& text);
    // The window text: the base title with the batch mode and unsaved marks
    // unless titleOnly.
    void updateFrameTitle(bool titleOnly = false);
    // Opens the program directory's help when there is one.
    void showHelp();
    void showSplash();

    // The placement WNDSTATUS gives; applied the first time the window shows.
    void applyPlacement(const settings::WindowPlacement& placement);
    settings::WindowPlacement placement() const;

    ScreenNavigator& navigator() { return m_navigator; }
    FunctionKeyTarget* functionKeyTarget() const;
    QWidget* view() const { return centralWidget(); }
    const CommandActions& actions() const { return *m_actions; }
    const FrameToolbars& toolbars() const { return *m_toolbars; }
    // The scanner connection the data entry screens send their requests to.
    FrameScanner& scanner() { return *m_scanner; }

    // ScreenHost
    bool replaceView(Screen screen) override;
    void showToolbars(const std::vector<Toolbar>& shown) override;
    ToolbarSettings toolbarSettings() const override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenu();
    QWidget* makeView(Screen screen);
    void updateCommandStates();
    bool confirmClose();

    WorkstationSession& m_session;
    platform::Reporter& m_reporter;
    printing::PrinterSelector& m_printers;
    CommandActions* m_actions;
    std::unique_ptr<FrameToolbars> m_toolbars;
    std::unique_ptr<FrameScanner> m_scanner;
    std::unique_ptr<ConnectionScanner> m_photoScanner;   // the entry screens' side of m_scanner
    FrameStatusBar* m_status;
    FunctionKeyFilter* m_keyFilter;
    ScreenNavigator m_navigator;
    ScreenFactory m_factory;
    bool m_placed = false;
    bool m_scannerStarting = false;
    bool m_closing = false;
};

} // namespace workstation
