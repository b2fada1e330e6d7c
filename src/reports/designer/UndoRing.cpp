/*
 * Moves the undo ring's streams. Saving drops any states a repeat could bring back and trims the
 * oldest. An undo keeps the screen's state above the index. A repeat reads the stream two above
 * the index.
 */
#include "reports/designer/UndoRing.h"
#include "platform/Log.h"
#include "reports/Log.h"

void TUndoRing::DropOldest()
{
    // Shifts streams 2 to 16 down one place, so stream 1 is lost and 16 is emptied; the index
    // drops with them.
    for (int j = 1; j < StreamCount; ++j)
        At(j) = At(j + 1);
    At(StreamCount).clear();
    FNumberVersion = std::max(0, FNumberVersion - 1);
}

void TUndoRing::SaveSnapshot(const std::function<QByteArray()>& write)
{
    try {
        if (FNumberVersion < 0)
            FNumberVersion = 0;
        for (int k = FNumberVersion + 1; k <= StreamCount; ++k)
            At(k).clear();
        ++FNumberVersion;
        At(FNumberVersion) = write();
        if (FNumberVersion > KeptCount)
            DropOldest();
    } catch (...) {
        platform::LogDropped(lcReports, "undo snapshot not saved");
        FNumberVersion = 0;
    }
    if (FNumberVersion < 0)
        FNumberVersion = 0;
}

int TUndoRing::StepBack(const std::function<QByteArray()>& writeCurrent)
{
    if (FNumberVersion <= 0)
        return 0;
    // Only the first undo in a row stores the screen state; later ones find it already kept.
    if (At(FNumberVersion + 1).isEmpty()) {
        if (FNumberVersion >= KeptCount)
            DropOldest();
        try {
            At(FNumberVersion + 1) = writeCurrent();
        } catch (...) {
            platform::LogDropped(lcReports, "state kept for a repeat not saved; the undo goes on");
        }
    }
    return FNumberVersion--;
}

int TUndoRing::StepForward()
{
    // For example, at index 3 after an undo, stream 4 holds the screen and stream 5 the state to
    // repeat.
    const int next = FNumberVersion + 2;
    if (next > StreamCount || At(next).isEmpty())
        return 0;
    ++FNumberVersion;
    return next;
}
