// Filter texts of data sets (they come with report files): parsed against three fields and
// matched against a row of each kind of value.
#include "platform/data/DataSet.h"
#include "platform/data/DataSetFilter.h"
#include <QDateTime>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const TDataSetFilter filter(text, {QStringLiteral("NAZWA"), QStringLiteral("ILOSC"), QStringLiteral("DATA")});
        (void)filter.Matches({QStringLiteral("Śruba M8"), 12.5, QDateTime(QDate(2024, 2, 29), QTime(13, 45))});
        (void)filter.Matches({QVariant(), QVariant(), QVariant()});
    } catch (const EDatabaseError&) {
    }
    return 0;
}
