#include "workstation/widgets/KeyboardLamps.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace workstation {

namespace {

// The keyboard's lamps in the X server's led mask: lamp 1 Caps Lock, 2 Num
// Lock, 3 Scroll Lock.
constexpr quint32 CapsLamp = 0x1;
constexpr quint32 NumLamp = 0x2;
constexpr quint32 ScrollLamp = 0x4;

} // namespace

std::optional<LockLamps> ReadLockLamps()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const std::unique_ptr<xcb_get_keyboard_control_reply_t, decltype(&std::free)> reply(
        xcb_get_keyboard_control_reply(connection, xcb_get_keyboard_control(connection), nullptr), &std::free);
    if (!reply)
        return std::nullopt;
    return LockLamps{(reply->led_mask & CapsLamp) != 0, (reply->led_mask & NumLamp) != 0,
                     (reply->led_mask & ScrollLamp) != 0};
}

} // namespace workstation
