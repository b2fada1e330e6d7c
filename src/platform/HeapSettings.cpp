#include "platform/HeapSettings.h"
#include <malloc.h>

namespace platform {

void KeepFreedMemory()
{
    // Blocks up to 32 MB (the most glibc takes) come from the heap and go back to it.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    // Up to 256 MB may lie free on top of the heap before any is given back.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

} // namespace platform
