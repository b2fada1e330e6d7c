// How the C library's allocator keeps freed memory, set once at start.
#pragma once

namespace platform {

// glibc gives the top of the main thread's heap back to the system as soon as more than its
// trim threshold lies free there, and maps blocks above its mmap threshold afresh each time;
// drawing a report page by page freed and asked again for the same few megabytes at every
// page, each time paying the system for fresh pages. The program keeps them instead.
void KeepFreedMemory();

} // namespace platform
