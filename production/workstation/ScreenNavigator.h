#pragma once

#include "workstation/Screens.h"
#include "workstation/Toolbars.h"

#include <vector>

namespace workstation {

// What the navigator asks of the window that shows the screens.
class ScreenHost {
public:
    virtual ~ScreenHost() = default;
    // Makes the screen's view, shows it and drops the one shown before;
    // false when it cannot be made (the old view stays).
    virtual bool replaceView(Screen screen) = 0;
    // Shows exactly these toolbars and hides the others.
    virtual void showToolbars(const std::vector<Toolbar>& shown) = 0;
    // The settings the data entry screens' toolbar choice reads, afresh.
    virtual ToolbarSettings toolbarSettings() const = 0;
};

// Which screen the frame shows and how it changes: one view at a time, the
// screen requested and the command whose view is shown, and the screen to go
// back to from the photo preview.
class ScreenNavigator {
public:
    explicit ScreenNavigator(ScreenHost& host) : m_host(host) {}

    // Records the screen, replaces the view and shows the screen's toolbars.
    void switchScreen(Screen screen);
    // Replaces the view unless the command's view is shown already. A screen
    // without a view (the bureau boxes) changes nothing; a view that cannot
    // be made leaves everything as it was. true when a new view is shown.
    bool replaceView(Screen screen, Command command);

    // Runs a screen command of the frame (Simple, Advanced, Advanced screen,
    // Database, Bureau OutBox, Bureau InBox, previews). false: not one.
    bool runScreenCommand(Command command);

    // Back to the data entry screen the photo preview was opened from.
    void backToDataEntry();
    // Back from a preview: the bureau inbox, the simple or the advanced screen.
    void backFromPreview();
    // After the options sheet's OK: the shown data entry screen's toolbars
    // chosen again with the new settings (another screen gives way to the
    // advanced screen).
    void refreshAfterOptions();

    // The previews must be left before the program closes.
    bool closeAllowed() const;

    Screen screen() const { return m_screen; }
    Command currentCommand() const { return m_current; }
    Command previousCommand() const { return m_previous; }

private:
    ScreenHost& m_host;
    Screen m_screen = Screen::None;
    Command m_current = Command::None;
    Command m_previous = Command::None;
};

} // namespace workstation
