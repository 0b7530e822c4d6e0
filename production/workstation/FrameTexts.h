#pragma once

#include <QDateTime>
#include <QString>

// Texts the frame shows besides the screens.
namespace workstation {

// The status bar's date pane: "Sun, December 13, 2026 ".
QString StatusDateText(const QDateTime& now);
// The status bar's time pane: the hour on a 12-hour clock (0 shown as 12),
// the minutes and AM or PM: "1:05  AM ".
QString StatusTimeText(const QDateTime& now);

// The code a data entry screen gets with a function key: 16 with Shift, 17
// with Ctrl, 33 with both, 0 with neither.
int FunctionKeyModifierCode(bool shift, bool ctrl);

// The window title of a loaded card before its flags: "<card> - Velkarion".
QString BaseTitle(const QString& cardName);

} // namespace workstation
