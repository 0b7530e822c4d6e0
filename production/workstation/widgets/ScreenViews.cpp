#include "workstation/widgets/ScreenViews.h"

#include "workstation/widgets/CardPreviewScreen.h"
#include "workstation/widgets/DatabaseScreen.h"
#include "workstation/widgets/InterfaceScreen.h"
#include "workstation/widgets/MainWindow.h"
#include "workstation/widgets/PlaceholderScreen.h"

#include <QPointer>
#include <QTimer>

namespace workstation {

QWidget* MakeScreenView(Screen screen, MainWindow& window, WorkstationSession& session,
                        printing::PrinterSelector& printers)
{
    // A view asks for the next screen from inside its own slots: the switch
    // runs once they have returned.
    const auto switchTo = [frame = QPointer<MainWindow>(&window)](Screen next) {
        QTimer::singleShot(0, frame, [frame, next] {
            if (frame)
                frame->navigator().switchScreen(next);
        });
    };
    switch (screen) {
    case Screen::Database: return new DatabaseScreen(session, printers, switchTo, &window);
    case Screen::Interface: return new InterfaceScreen(session, printers, switchTo, &window);
    case Screen::CardPreview:
        return new CardPreviewScreen(session, [switchTo] { switchTo(Screen::Database); }, &window);
    default: return new PlaceholderScreen(screen, session, &window);
    }
}

} // namespace workstation
