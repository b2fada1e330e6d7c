/*
 * Works out the values a chart draws and reads them in. A series either shows its own points (or
 * ones an override supplies) or combines the values of its source series, resolved recursively,
 * through its function. ChartFunctionValue reduces a list of y values, ChartValueOf turns field
 * values and date-times into numbers, and ReadDataSetPoints walks a data set's rows into points
 * and then puts the cursor back. ChartPageRange splits a point list into pages of a given size.
 */
#include "engine/model/QRChartValues.h"
#include <QDateTime>
#include <QVariant>
#include <algorithm>
#include <numeric>

namespace {

// Series that compute from series that compute ... stop here (a loop of sources).
constexpr int kMaxSourceDepth = 16;

// Returns an owned copy, because results from several levels of sources are combined here; the
// override is asked only about series that have no sources.
std::vector<TChartPoint> ValuesAt(const TChartSeries& series, const TChartPointOverride& override, int depth)
{
    // Once the depth limit is reached a series counts as having no sources, so a loop of series
    // naming each other ends on the own points at depth 16.
    const std::vector<TChartSeries*> sources = depth < kMaxSourceDepth ? series.Sources()
                                                                       : std::vector<TChartSeries*>{};
    if (sources.empty()) {
        if (override)
            if (const std::vector<TChartPoint>* replaced = override(series))
                return *replaced;
        return series.Points();
    }
    std::vector<std::vector<TChartPoint>> inputs;
    for (const TChartSeries* s : sources)
        inputs.push_back(ValuesAt(*s, override, depth + 1));
    if (series.FunctionType == QRC::tfNone)
        return inputs.front();
    std::vector<TChartPoint> result;
    if (inputs.size() == 1) {
        // One source: one value over all its points, in the middle of them.
        const std::vector<TChartPoint>& in = inputs.front();
        if (in.empty())
            return result;
        std::vector<double> ys;
        double xs = 0;
        for (const TChartPoint& p : in) {
            ys.push_back(p.y);
            xs += p.x;
        }
        TChartPoint p;
        // For example, the points (0, 2) and (2, 4) under tfAverage give one point at x = 1 with y
        // = 3.
        p.x = xs / static_cast<double>(in.size());
        p.y = ChartFunctionValue(series.FunctionType, ys);
        result.push_back(p);
        return result;
    }
    // Several sources: point by point, as far as the shortest goes.
    size_t n = inputs.front().size();
    for (const auto& in : inputs)
        n = std::min(n, in.size());
    for (size_t i = 0; i < n; ++i) {
        std::vector<double> ys;
        for (const auto& in : inputs)
            ys.push_back(in[i].y);
        // The result keeps the first source's x, label, z and v; the colour is reset so the
        // combined point takes the series colour. Sources of 5 and 3 points give 3 points.
        TChartPoint p = inputs.front()[i];
        p.y = ChartFunctionValue(series.FunctionType, ys);
        p.color = QR::clDefault;
        result.push_back(p);
    }
    return result;
}

} // namespace

std::vector<TChartPoint> SeriesValues(const TChartSeries& series, const TChartPointOverride& override)
{
    return ValuesAt(series, override, 0);
}

std::span<const TChartPoint> SeriesPoints(const TChartSeries& series, std::vector<TChartPoint>& computed,
                                          const TChartPointOverride& override)
{
    // With no sources, the span points straight into the series' own points or the override's
    // vector, with no copy; the span is valid only while that storage lives and is unchanged.
    if (series.Sources().empty()) {
        if (override)
            if (const std::vector<TChartPoint>* replaced = override(series))
                return *replaced;
        return series.Points();
    }
    computed = ValuesAt(series, override, 0);
    // Otherwise the values are built in the caller's vector, which must outlive the span returned.
    return computed;
}

double ChartFunctionValue(QRC::TChartFunction function, const std::vector<double>& values)
{
    if (values.empty())
        return 0;
    const double first = values.front();
    const auto rest = [&](auto op, double start) {
        // Folds from the second value onwards with the first as start; for example, tfSubtract on
        // {10, 3, 2} gives 5.
        return std::accumulate(values.begin() + 1, values.end(), start, op);
    };
    switch (function) {
    case QRC::tfAverage: return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    case QRC::tfLow: return *std::min_element(values.begin(), values.end());
    case QRC::tfHigh: return *std::max_element(values.begin(), values.end());
    case QRC::tfAdd: return std::accumulate(values.begin(), values.end(), 0.0);
    case QRC::tfSubtract: return rest(std::minus<double>(), first);
    case QRC::tfMultiply: return rest(std::multiplies<double>(), first);
    // A zero divisor makes the running value 0 and the fold carries on: {12, 3, 2} gives 2, while
    // {8, 0, 2} gives 0.
    case QRC::tfDivide: return rest([](double a, double b) { return b == 0 ? 0.0 : a / b; }, first);
    case QRC::tfNone: return first;
    }
    return first;
}

double ChartValueOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    static const QDateTime origin(QDate(1899, 12, 30), QTime(0, 0));
    switch (value.typeId()) {
    case QMetaType::QDate: return static_cast<double>(origin.date().daysTo(value.toDate()));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // Date-times become days plus a fraction of the day; for example, 1899-12-31 12:00 gives
        // 1.5.
        return static_cast<double>(origin.date().daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
    }
    case QMetaType::QTime: return value.toTime().msecsSinceStartOfDay() / 86400000.0;
    case QMetaType::QString: {
        QString text = value.toString().trimmed();
        // A decimal comma is read as a point, so "3,5" gives 3.5; text that still does not parse
        // gives 0.
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double v = text.toDouble(&ok);
        return ok ? v : 0;
    }
    default: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok ? v : 0;
    }
    }
}

std::vector<TChartPoint> ReadDataSetPoints(const TChartSeries& series, const std::function<void()>& poll, size_t limit)
{
    std::vector<TChartPoint> points;
    TDataSet* ds = series.DataSource();
    if (!ds || !ds->Active())
        return points;
    // An empty field name yields -1, meaning the value is not read; FieldByName is called only for
    // names that are set.
    const auto field = [ds](const QString& name) { return name.isEmpty() ? -1 : ds->FieldByName(name)->Index(); };
    const int label = field(series.XLabelsSource());
    const int x = field(series.XValuesSource());
    const int y = field(series.YValuesSource());
    const int z = field(series.ZValuesSource);
    const int v = field(series.VValuesSource);
    const auto valueAt = [ds](int index) { return index < 0 ? 0.0 : ChartValueOf(ds->FieldValue(index)); };
    // Remembered before reading moves the cursor, so the set can be left where it was found.
    const bool wasAtEnd = ds->Eof() && !ds->IsEmpty();
    const int recNo = ds->RecNo();
    // Every so many rows the caller may show progress or stop the reading.
    constexpr int kPollRows = 256;
    const auto pollAt = [&poll](int row) {
        // Fires on rows 255, 511 and so on, before each of those rows is read.
        if (poll && row % kPollRows == kPollRows - 1)
            poll();
    };
    ds->First();
    for (int row = 0; !ds->Eof() && points.size() < limit; ++row) {
        pollAt(row);
        TChartPoint p;
        // Without an x field, points are numbered by row: 0, 1, 2 and so on.
        p.x = x < 0 ? row : valueAt(x);
        p.y = valueAt(y);
        p.z = valueAt(z);
        p.v = valueAt(v);
        if (label >= 0)
            p.label = ds->FieldValue(label).toString();
        points.push_back(std::move(p));
        ds->Next();
    }
    // A set that was past its last row stays at the end; otherwise the cursor goes back to its old
    // row.
    if (!wasAtEnd) {
        ds->First();
        // A read of the first rows goes back no further than it read: a row beyond is left for the first.
        const int back = static_cast<size_t>(recNo) <= limit ? recNo : 1;
        // Reaching record recNo from the first row takes recNo - 1 steps; for example, record 5 is
        // four Next calls away.
        for (int i = 1; i < back && !ds->Eof(); ++i) {
            pollAt(i);
            ds->Next();
        }
    }
    return points;
}

std::pair<size_t, size_t> ChartPageRange(int maxPointsPerPage, int page, size_t count)
{
    // A limit of zero or less means one page holding every point.
    if (maxPointsPerPage <= 0)
        return {0, count};
    const size_t per = static_cast<size_t>(maxPointsPerPage);
    const size_t pages = std::max<size_t>(1, (count + per - 1) / per);
    // Pages are counted from 1, and out-of-range page numbers are clamped; for example, 10 per
    // page and 25 points give 3 pages, page 3 is [20, 25), and page 7 also gives [20, 25). With no
    // points the range is {0, 0}.
    const size_t index = static_cast<size_t>(std::clamp(page, 1, static_cast<int>(pages))) - 1;
    const size_t first = std::min(count, index * per);
    return {first, std::min(count, first + per)};
}
