// A write past the process's file-size limit (ulimit -f) is a write failure like a full disk.
#pragma once
#include <csignal>

namespace platform {

// Without this the system ends the process at such a write (SIGXFSZ), losing unsaved work; with
// it the write fails with EFBIG and the writer reports it. Called first thing in every process.
inline void IgnoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace platform
