/*
 * Shows the start-up picture: the constructor loads SPLASH.BMP from the program directory,
 * matching its name in any case; start() centres, shows and schedules the close; paintEvent
 * stretches the picture over white.
 */
#include "workstation/widgets/SplashWindow.h"

#include "platform/core/FilePaths.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace workstation {

SplashWindow::SplashWindow(const QString& programDirectory, QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    // The timed close also deletes the window, so a caller must not use the pointer after ShowMs.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(280, 210);
    const QString file = platform::FindPathIgnoringCase(platform::JoinPath(programDirectory, QStringLiteral("SPLASH.BMP")));
    m_picture.load(file);
}

void SplashWindow::start()
{
    // Centred over the owner's frame when the owner is shown, otherwise over the primary screen's
    // free area.
    const QRect area = parentWidget() && parentWidget()->isVisible() ? parentWidget()->frameGeometry()
                                                                     : QGuiApplication::primaryScreen()->availableGeometry();
    move(area.center() - rect().center());
    show();
    QTimer::singleShot(ShowMs, this, &QWidget::close);
}

void SplashWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_picture.isNull())
        painter.drawPixmap(rect(), m_picture);
}

} // namespace workstation
