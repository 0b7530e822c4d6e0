#pragma once

#include <QStatusBar>
#include <QTimer>

class QLabel;

namespace workstation {

// The frame's status bar: the message pane, the CAP, NUM and SCRL
// indicators, and the date and time panes, brought up to date every 10 s.
class FrameStatusBar : public QStatusBar {
    Q_OBJECT

public:
    static constexpr int ClockIntervalMs = 10000;

    explicit FrameStatusBar(QWidget* parent = nullptr);

    void setMessage(const QString& text);
    // Lock key states as the last key event reported them.
    void setLockKeys(bool caps, bool num, bool scroll);
    void updateClock();

private:
    QLabel* m_message;
    QLabel* m_caps;
    QLabel* m_num;
    QLabel* m_scroll;
    QLabel* m_date;
    QLabel* m_time;
    QTimer m_clock;
};

} // namespace workstation
