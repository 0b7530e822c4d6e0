/*
 * Builds the frame's status bar: a stretching message pane, then permanent CAP, NUM and SCRL
 * indicators and date and time panes. An indicator is greyed out when its key is off, and
 * setLockKeys switches the indicators. A repeating timer calls updateClock every ClockIntervalMs,
 * and the constructor calls it once so the date and time appear immediately.
 */
#include "workstation/widgets/FrameStatusBar.h"

#include "workstation/FrameTexts.h"

#include <QDateTime>
#include <QLabel>

namespace workstation {

namespace {

QLabel* Indicator(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    // All three indicators get the width of "SCRL" plus 12 px, so they are equally wide.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 12);
    // Indicators start greyed out until setLockKeys reports a lock key as on.
    label->setEnabled(false);
    return label;
}

} // namespace

FrameStatusBar::FrameStatusBar(QWidget* parent)
    : QStatusBar(parent)
    , m_message(new QLabel(this))
    , m_caps(Indicator(QStringLiteral("CAP"), this))
    , m_num(Indicator(QStringLiteral("NUM"), this))
    , m_scroll(Indicator(QStringLiteral("SCRL"), this))
    , m_date(new QLabel(this))
    , m_time(new QLabel(this))
{
    setObjectName(QStringLiteral("statusBar"));
    m_message->setObjectName(QStringLiteral("messagePane"));
    m_date->setObjectName(QStringLiteral("datePane"));
    m_time->setObjectName(QStringLiteral("timePane"));
    m_scroll->setObjectName(QStringLiteral("scrollPane"));
    addWidget(m_message, 1);
    for (QLabel* pane : {m_caps, m_num, m_scroll, m_date, m_time})
        addPermanentWidget(pane);
    // Hover prompts of menus and buttons go to the message pane.
    connect(this, &QStatusBar::messageChanged, this, [this](const QString& prompt) {
        // The message pane is hidden while a temporary message such as a hover prompt is showing,
        // and reappears once the message is cleared to empty.
        m_message->setVisible(prompt.isEmpty());
    });
    m_clock.setInterval(ClockIntervalMs);
    connect(&m_clock, &QTimer::timeout, this, &FrameStatusBar::updateClock);
    m_clock.start();
    updateClock();
}

void FrameStatusBar::setMessage(const QString& text) { m_message->setText(text); }

void FrameStatusBar::setLockKeys(bool caps, bool num, bool scroll)
{
    m_caps->setEnabled(caps);
    m_num->setEnabled(num);
    m_scroll->setEnabled(scroll);
}

void FrameStatusBar::updateClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    m_date->setText(StatusDateText(now));
    m_time->setText(StatusTimeText(now));
    // Each pane as wide as its text.
    for (QLabel* pane : {m_date, m_time})
        pane->setFixedWidth(pane->fontMetrics().horizontalAdvance(pane->text()) + 8);
}

} // namespace workstation
