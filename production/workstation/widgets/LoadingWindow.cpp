/*
 * A frameless, always-on-top panel with the loading text, centred over the window that holds the
 * given widget. It is painted at once without taking focus, and it disappears when the object is
 * destroyed.
 */
#include "workstation/widgets/LoadingWindow.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace workstation {

QString LoadingWindow::Text() { return QStringLiteral("Loading.....\nPlease wait."); }

LoadingWindow::LoadingWindow(QWidget* over)
    : QFrame(over, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("loadingWindow"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    auto* text = new QLabel(Text(), this);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    adjustSize();
    // Without a widget to sit over, the panel stays at its default position.
    if (QWidget* top = over ? over->window() : nullptr)
        move(top->geometry().center() - rect().center());
    show();
    // Shown now: the load that follows does not return to the event loop.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace workstation
