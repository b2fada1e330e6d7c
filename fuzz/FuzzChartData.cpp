// The points of a chart series as report files keep them (the series' Data property): read,
// written again and read back the same.
#include "engine/model/QRChartSeries.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TLineSeries series;
    series.SetData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QByteArray written = series.Data();
    TLineSeries again;
    again.SetData(written);
    if (again.Data() != written || again.Points().size() != series.Points().size())
        std::abort();
    return 0;
}
