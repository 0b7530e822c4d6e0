/*
 * Keeps the frame's screen state. switchScreen records the requested screen, asks replaceView for
 * a new view, then shows that screen's toolbars even when no new view was made. m_previous
 * remembers the command shown before the photo preview, so the back commands can return to it.
 */
#include "workstation/ScreenNavigator.h"

namespace workstation {

void ScreenNavigator::switchScreen(Screen screen)
{
    m_screen = screen;
    replaceView(screen, CommandOf(screen));
    m_host.showToolbars(ToolbarsOf(screen, m_host.toolbarSettings()));
}

bool ScreenNavigator::replaceView(Screen screen, Command command)
{
    // The command's view is already shown, so the view is kept and the photo-preview bookkeeping
    // is skipped.
    if (command == m_current)
        return false;
    if (screen == Screen::PhotoPreview)
        m_previous = m_current;
    // These screens have no view, so m_current keeps naming the view that stays on screen.
    if (screen == Screen::Outbox || screen == Screen::Inbox || screen == Screen::None)
        return false;
    if (!m_host.replaceView(screen))
        return false;
    m_current = command;
    return true;
}

bool ScreenNavigator::runScreenCommand(Command command)
{
    // ScreenOf has no entry for AdvancedScreen, so it runs as Advanced.
    if (command == Command::AdvancedScreen)
        command = Command::Advanced;
    const Screen screen = ScreenOf(command);
    if (screen == Screen::None)
        return false;
    switchScreen(screen);
    return true;
}

void ScreenNavigator::backToDataEntry()
{
    switchScreen(m_previous == Command::Simple ? Screen::Simple : Screen::Advanced);
}

void ScreenNavigator::backFromPreview()
{
    if (m_previous == Command::Inbox)
        switchScreen(Screen::Inbox);
    else
        backToDataEntry();
}

void ScreenNavigator::refreshAfterOptions()
{
    if (m_current == Command::Simple || m_current == Command::Advanced)
        m_host.showToolbars(ToolbarsOf(ScreenOf(m_current), m_host.toolbarSettings()));
    else
        switchScreen(Screen::Advanced);
}

bool ScreenNavigator::closeAllowed() const
{
    return m_current != Command::PreviewCard && m_current != Command::PhotoPreview;
}

} // namespace workstation
