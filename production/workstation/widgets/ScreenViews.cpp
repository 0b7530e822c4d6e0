/*
 * Builds the widget for each production screen, parented to the frame window, and gives the views
 * callbacks that switch screens or leave the photo preview. A callback never acts at once: it
 * queues its step on the event loop, so the step runs only after the calling slot has returned.
 */
#include "workstation/widgets/ScreenViews.h"

#include "workstation/widgets/CardPreviewScreen.h"
#include "workstation/widgets/DatabaseScreen.h"
#include "workstation/widgets/InterfaceScreen.h"
#include "workstation/widgets/MainWindow.h"
#include "workstation/widgets/PlaceholderScreen.h"
#include "workstation/widgets/PrintPreviewView.h"

#include <QPointer>
#include <QTimer>

#include <functional>

namespace workstation {

QWidget* MakeScreenView(Screen screen, MainWindow& window, WorkstationSession& session,
                        printing::PrinterSelector& printers)
{
    // A view asks for the next screen from inside its own slots: the frame
    // acts once they have returned.
    const auto later = [frame = QPointer<MainWindow>(&window)](std::function<void(MainWindow&)> step) {
        // A zero-delay timer with the frame as context: the step is dropped if the frame is
        // destroyed before the event loop reaches it.
        QTimer::singleShot(0, frame, [frame, step = std::move(step)] {
            if (frame)
                step(*frame);
        });
    };
    const auto switchTo = [later](Screen next) { later([next](MainWindow& w) { w.navigator().switchScreen(next); }); };
    switch (screen) {
    case Screen::Database: return new DatabaseScreen(session, printers, switchTo, &window);
    case Screen::PhotoPreview:
        return new PrintPreviewView(
            session, &printers, [later] { later([](MainWindow& w) { w.backFromPreview(); }); }, &window);
    case Screen::Interface: return new InterfaceScreen(session, printers, switchTo, &window);
    case Screen::CardPreview:
        return new CardPreviewScreen(session, [switchTo] { switchTo(Screen::Database); }, &window);
    // Every other screen, the simple one included, gets the placeholder.
    default: return new PlaceholderScreen(screen, session, &window);
    }
}

} // namespace workstation
