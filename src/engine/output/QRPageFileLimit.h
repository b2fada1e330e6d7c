// How large the page file of a generation may grow.
#pragma once
#include <QtGlobal>
#include <algorithm>

// The most a page file may take in a folder that had that much free space when it was made:
// half of it, so that an endless report leaves the folder to the system and other programs.
inline qint64 PageFileLimit(qint64 freeBytes)
{
    return std::max<qint64>(freeBytes, 0) / 2;
}

// The free space the page files' folder is taken to have when a page file is made (a setting;
// negative: what the folder reports, the default).
void SetPageFolderFree(qint64 bytes);
