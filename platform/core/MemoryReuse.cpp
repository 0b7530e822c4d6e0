/*
 * Tunes malloc through mallopt only where <malloc.h> defines both thresholds; elsewhere the
 * function compiles to an empty body.
 */
#include "platform/core/MemoryReuse.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace platform {

void KeepLargeBlocksForReuse()
{
#if defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
    constexpr int MapThresholdBytes = 16 * 1024 * 1024;
    constexpr int TrimThresholdBytes = 64 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, MapThresholdBytes);
    mallopt(M_TRIM_THRESHOLD, TrimThresholdBytes);
#endif
}

} // namespace platform
