#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

namespace workstation {

class FunctionKeyTarget;

// Sends F1 to F12 pressed anywhere in the program to the data entry view
// with their modifier code, and keeps them from going further; other keys
// pass. Lock key states go to the status bar: Caps Lock and Num Lock from
// each key press, Scroll Lock from the keyboard's lamp on X11 (read when the
// program becomes active and when Scroll Lock is pressed), elsewhere toggled
// by each Scroll Lock press.
class FunctionKeyFilter : public QObject {
    Q_OBJECT

public:
    using TargetLookup = std::function<FunctionKeyTarget*()>;
    using LockKeys = std::function<void(bool caps, bool num, bool scroll)>;

    FunctionKeyFilter(TargetLookup target, LockKeys lockKeys, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TargetLookup m_target;
    LockKeys m_lockKeys;
    bool m_inFilter = false;
    bool m_caps = false;
    bool m_num = false;
    bool m_scroll = false;
};

} // namespace workstation
