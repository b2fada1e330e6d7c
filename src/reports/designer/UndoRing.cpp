#include "reports/designer/UndoRing.h"
#include "platform/Log.h"
#include "reports/Log.h"

void TUndoRing::SaveSnapshot(const std::function<QByteArray()>& write)
{
    try {
        if (FNumberVersion < 0)
            FNumberVersion = 0;
        for (int k = FNumberVersion + 1; k <= StreamCount; ++k)
            At(k).clear();
        ++FNumberVersion;
        At(FNumberVersion) = write();
        if (FNumberVersion > KeptCount) {
            for (int j = 1; j <= KeptCount; ++j)
                At(j) = At(j + 1);
            At(StreamCount).clear();
            FNumberVersion = KeptCount;
        }
    } catch (...) {
        platform::LogDropped(lcReports, "undo snapshot not saved");
        FNumberVersion = 0;
    }
    if (FNumberVersion < 0)
        FNumberVersion = 0;
}
