#pragma once

#include "workstation/Screens.h"

class QWidget;

namespace printing {
class PrinterSelector;
}

namespace workstation {

class MainWindow;
class WorkstationSession;

// The view of a screen in the production window; screens without their own
// view yet show the placeholder.
QWidget* MakeScreenView(Screen screen, MainWindow& window, WorkstationSession& session,
                        printing::PrinterSelector& printers);

} // namespace workstation
