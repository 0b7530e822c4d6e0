/*
 * Routes F1 to F12 from every window to the current function key target and reports lock key
 * states through the lockKeys callback. Installed on the application, it sees each event bound for
 * every object, so a key press arrives once for the window and again for each widget it passes
 * through. Lock states are kept in the three flags between events. m_inFilter stops presses sent
 * while the target handles a key from being taken again.
 */
#include "workstation/widgets/FunctionKeyFilter.h"

#include "workstation/FrameTexts.h"
#include "workstation/ScreenView.h"
#include "workstation/widgets/KeyboardLamps.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace workstation {

namespace {

// X11 key state bits of the lock keys.
constexpr quint32 X11LockMask = 0x02;
constexpr quint32 X11NumLockMask = 0x10;

} // namespace

FunctionKeyFilter::FunctionKeyFilter(TargetLookup target, LockKeys lockKeys, QObject* parent)
    : QObject(parent)
    , m_target(std::move(target))
    , m_lockKeys(std::move(lockKeys))
{
}

bool FunctionKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Activating the program re-reads all three lamps, since they may have changed while another
    // program had the keyboard. ReadLockLamps gives nothing off X11, so there the flags are left
    // as they were.
    if (event->type() == QEvent::ApplicationActivate && m_lockKeys) {
        if (const std::optional<LockLamps> lamps = ReadLockLamps()) {
            m_caps = lamps->caps;
            m_num = lamps->num;
            m_scroll = lamps->scroll;
            m_lockKeys(m_caps, m_num, m_scroll);
        }
    }
    // While a function key is being handled, every event passes untouched, including key presses
    // the target itself causes.
    if (event->type() != QEvent::KeyPress || m_inFilter)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Once per key press: when it reaches the window, before the widgets it
    // passes through.
    if (m_lockKeys && watched->isWindowType() && !key->isAutoRepeat()) {
        // Only on X11 do the native modifiers carry the lock bits. Elsewhere Caps Lock and Num
        // Lock keep their last value.
        const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
        if (x11) {
            m_caps = key->nativeModifiers() & X11LockMask;
            m_num = key->nativeModifiers() & X11NumLockMask;
        }
        if (key->key() == Qt::Key_ScrollLock) {
            const std::optional<LockLamps> lamps = x11 ? ReadLockLamps() : std::nullopt;
            // Without a lamp reading, each non-repeated Scroll Lock press flips the flag: false,
            // then true, then false.
            m_scroll = lamps ? lamps->scroll : !m_scroll;
        }
        m_lockKeys(m_caps, m_num, m_scroll);
    }
    if (key->key() < Qt::Key_F1 || key->key() > Qt::Key_F12)
        return QObject::eventFilter(watched, event);
    FunctionKeyTarget* target = m_target ? m_target() : nullptr;
    if (!target)
        return QObject::eventFilter(watched, event);
    m_inFilter = true;
    const Qt::KeyboardModifiers mods = key->modifiers();
    // The key number starts at 1: F1 gives 1 and F12 gives 12. The press is then consumed, so no
    // widget sees it.
    target->functionKey(key->key() - Qt::Key_F1 + 1,
                        FunctionKeyModifierCode(mods & Qt::ShiftModifier, mods & Qt::ControlModifier));
    m_inFilter = false;
    return true;
}

} // namespace workstation
