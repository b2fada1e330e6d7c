// A library that leaves a file when anything loads it (the path in TOLVIDAR_MARKER_FILE): tests name
// it where a hostile file would name a library, and check that the file never appears.
#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void Loaded()
{
    if (const char* path = std::getenv("TOLVIDAR_MARKER_FILE"))
        if (std::FILE* f = std::fopen(path, "w"))
            std::fclose(f);
}

} // namespace
