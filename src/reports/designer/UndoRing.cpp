#include "reports/designer/UndoRing.h"

void TUndoRing::DropOldest()
{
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
        FNumberVersion = 0;
    }
    if (FNumberVersion < 0)
        FNumberVersion = 0;
}

int TUndoRing::StepBack(const std::function<QByteArray()>& writeCurrent)
{
    if (FNumberVersion <= 0)
        return 0;
    if (At(FNumberVersion + 1).isEmpty()) {
        if (FNumberVersion >= KeptCount)
            DropOldest();
        try {
            At(FNumberVersion + 1) = writeCurrent();
        } catch (...) {
            // the undo goes on; it cannot be repeated
        }
    }
    return FNumberVersion--;
}

int TUndoRing::StepForward()
{
    const int next = FNumberVersion + 2;
    if (next > StreamCount || At(next).isEmpty())
        return 0;
    ++FNumberVersion;
    return next;
}
