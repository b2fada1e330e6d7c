// Snapshots of data sets (they come inside offline packages): checked whole, then every row read.
#include "platform/data/DataSnapshot.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const auto snapshot = TDataSnapshot::Read(
            QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
        QList<QVariant> row;
        for (int i = 0; i < snapshot->RowCount(); ++i)
            snapshot->ReadRow(i, row);
    } catch (const ESnapshotError&) {
    }
    return 0;
}
