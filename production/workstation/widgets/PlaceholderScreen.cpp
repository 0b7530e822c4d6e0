/*
 * Builds a fixed-width panel with the screen's name, the loaded card design, the next serial
 * number and a note that this screen has no view of its own. For the two data entry screens it
 * also ends the session's start-up state after a delay.
 */
#include "workstation/widgets/PlaceholderScreen.h"

#include "workstation/WorkstationSession.h"

#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace workstation {

PlaceholderScreen::PlaceholderScreen(Screen screen, WorkstationSession& session, QWidget* parent)
    : QWidget(parent)
{
    // The object name carries the screen's enum value as a number.
    setObjectName(QStringLiteral("screen%1").arg(static_cast<int>(screen)));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFixedWidth(460);
    auto* layout = new QVBoxLayout(panel);
    layout->setSpacing(10);

    auto* title = new QLabel(ScreenName(screen), panel);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    title->setFont(big);
    layout->addWidget(title);

    const auto& card = session.card();
    // The label renders rich text for the bold tags, so the card name is escaped first.
    auto* cardLine = new QLabel(tr("Card design: <b>%1</b>").arg(card.cardName.toHtmlEscaped()), panel);
    cardLine->setObjectName(QStringLiteral("cardName"));
    layout->addWidget(cardLine);
    // The serial is padded to eight digits: 42 shows as 00000042.
    layout->addWidget(new QLabel(tr("Next serial number: <b>%1</b>")
                                     .arg(card.currentSerial, 8, 10, QLatin1Char('0')), panel));
    auto* note = new QLabel(tr("This screen is not available in this version. Use the buttons below "
                               "or the Screens menu to go on; Session changes the card design and the "
                               "printing settings."), panel);
    note->setWordWrap(true);
    note->setEnabled(false);
    // Reserves the wrapped note's height at the panel's fixed 460-pixel width less 40.
    note->setMinimumHeight(note->heightForWidth(panel->width() - 40));
    layout->addWidget(note);

    // Stretches of 1 above and 2 below put the panel a third of the way down the free space.
    outer->addStretch(1);
    outer->addWidget(panel, 0, Qt::AlignHCenter);
    outer->addStretch(2);

    if (screen == Screen::Simple || screen == Screen::Advanced) {
        // The timer is bound to this widget, so it does not fire once the placeholder is gone.
        QTimer::singleShot(StartupDelayMs, this, [&session] { session.endStartup(); });
    }
}

} // namespace workstation
