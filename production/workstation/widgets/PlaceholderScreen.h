#pragma once

#include "workstation/Screens.h"

#include <QWidget>

namespace workstation {

class WorkstationSession;

// The view of a screen whose own view is not part of the program yet: its
// name, the card loaded and what the operator can do instead. A data entry
// placeholder ends the start-up state as the data entry screen's first timer
// does.
class PlaceholderScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int StartupDelayMs = 500;

    PlaceholderScreen(Screen screen, WorkstationSession& session, QWidget* parent = nullptr);
};

} // namespace workstation
