#pragma once

namespace platform {

// Asks the C library to keep freed blocks of up to 16 MB in the heap and up
// to 64 MB free at the heap's top, instead of handing each large block back
// to the system when it is freed. A run that decodes, converts and scales a
// picture per card then reuses the same pages for every card rather than
// having fresh ones mapped and faulted in each time (most of a card's
// processor time in a virtual machine). Process-wide and lasting; nothing
// where the C library has no such settings.
void KeepLargeBlocksForReuse();

} // namespace platform
