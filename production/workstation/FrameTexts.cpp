/*
 * Formats the status bar's date and time panes, the function-key modifier code and the base window
 * title from plain values, with no state of its own.
 */
#include "workstation/FrameTexts.h"

#include <QLocale>

namespace workstation {

QString StatusDateText(const QDateTime& now)
{
    // A fixed English (United States) locale keeps the day and month names the same whatever the
    // machine's locale is.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(now.date(), QStringLiteral("ddd, MMMM dd, yyyy "));
}

QString StatusTimeText(const QDateTime& now)
{
    const int hour = now.time().hour();
    // Hour 0 gives 12, 12 stays 12 and 13 gives 1.
    const int clock = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2  %3 ")
        .arg(clock)
        .arg(now.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

int FunctionKeyModifierCode(bool shift, bool ctrl) { return (shift ? 16 : 0) + (ctrl ? 17 : 0); }

QString BaseTitle(const QString& cardName)
{
    return cardName.isEmpty() ? QStringLiteral("Velkarion") : cardName + QStringLiteral(" - Velkarion");
}

} // namespace workstation
