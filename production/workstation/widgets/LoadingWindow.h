#pragma once

#include <QFrame>

namespace workstation {

// "Loading.....\nPlease wait.": a small window over the production window
// while a record loads. It is painted before the load begins, since the load
// keeps the event loop waiting.
class LoadingWindow : public QFrame {
    Q_OBJECT

public:
    explicit LoadingWindow(QWidget* over);

    static QString Text();   // "Loading.....\nPlease wait."
};

} // namespace workstation
