#pragma once

#include "platform/core/Result.h"

namespace workstation {

// Keeps the first failure of a sequence of steps that all run.
inline void KeepFirstFailure(platform::Status& first, platform::Status next)
{
    if (first.ok() && !next.ok())
        first = std::move(next);
}

} // namespace workstation
