#include "workstation/widgets/FunctionKeyFilter.h"

#include "workstation/FrameTexts.h"
#include "workstation/ScreenView.h"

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
    if (event->type() != QEvent::KeyPress || m_inFilter)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (m_lockKeys && QGuiApplication::platformName() == QLatin1String("xcb"))
        m_lockKeys(key->nativeModifiers() & X11LockMask, key->nativeModifiers() & X11NumLockMask, false);
    if (key->key() < Qt::Key_F1 || key->key() > Qt::Key_F12)
        return QObject::eventFilter(watched, event);
    FunctionKeyTarget* target = m_target ? m_target() : nullptr;
    if (!target)
        return QObject::eventFilter(watched, event);
    m_inFilter = true;
    const Qt::KeyboardModifiers mods = key->modifiers();
    target->functionKey(key->key() - Qt::Key_F1 + 1,
                        FunctionKeyModifierCode(mods & Qt::ShiftModifier, mods & Qt::ControlModifier));
    m_inFilter = false;
    return true;
}

} // namespace workstation
