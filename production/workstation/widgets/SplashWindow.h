#pragma once

#include <QPixmap>
#include <QWidget>

namespace workstation {

// The start-up picture: a borderless 280 x 210 window centred over its
// owner, white with SPLASH.BMP of the program directory (nothing when the
// file is missing), closing itself after 1750 ms.
class SplashWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int ShowMs = 1750;

    SplashWindow(const QString& programDirectory, QWidget* owner);
    void start();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
};

} // namespace workstation
