#pragma once

#include "workstation/Toolbars.h"

#include <map>
#include <vector>

class QMainWindow;
class QToolBar;

namespace workstation {

class CommandActions;

// The frame's toolbars, made hidden at frame creation, each dockable on its
// own edge only; show() shows those of a screen. A data entry screen's main
// toolbar and its side bar share one row, the side bar on the right.
class FrameToolbars {
public:
    FrameToolbars(QMainWindow& frame, const CommandActions& actions);

    void show(const std::vector<Toolbar>& shown);
    // Keeps the side bar beside the main toolbar while both fit the width,
    // and moves it to a row of its own when they do not.
    void fitRow(int width);
    QToolBar* toolbar(Toolbar id) const;
    std::vector<Toolbar> visible() const;

private:
    QMainWindow& m_frame;
    std::map<Toolbar, QToolBar*> m_toolbars;
    std::vector<Toolbar> m_shown;
};

} // namespace workstation
