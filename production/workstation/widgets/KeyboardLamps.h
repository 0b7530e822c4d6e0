#pragma once

#include <optional>

namespace workstation {

// The lock key lamps of the keyboard as the display server keeps them.
struct LockLamps {
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

// Asks the X server (one round trip); nullopt when the program does not run
// on X11.
std::optional<LockLamps> ReadLockLamps();

} // namespace workstation
