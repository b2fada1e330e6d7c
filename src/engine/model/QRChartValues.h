// What a chart's series show: values computed by a function from source series, copied from
// them or read from a data set, and the part of them the chart's page shows.
#pragma once
#include "engine/model/QRChartSeries.h"
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

class QVariant;

// Points to show for a series in place of its own (the values a print read from its data set);
// nullptr keeps its own.
using TChartPointOverride = std::function<const std::vector<TChartPoint>*(const TChartSeries&)>;

// The points the series shows: with source series, the function's results over their values
// (or a copy of the first one's when it has no function); else its own points or the override's.
std::vector<TChartPoint> SeriesValues(const TChartSeries& series, const TChartPointOverride& override = {});
// The same without a copy: the series' own points or the override's when it computes nothing,
// else the results, kept in `computed`.
std::span<const TChartPoint> SeriesPoints(const TChartSeries& series, std::vector<TChartPoint>& computed,
                                          const TChartPointOverride& override = {});

// The function over values: average, lowest, highest, the first divided by, multiplied by,
// less the others, or their sum. A division by zero gives 0; no values give 0.
double ChartFunctionValue(QRC::TChartFunction function, const std::vector<double>& values);

// The rows of the series' open data source as points: labels from XLabelsSource and the values
// from the value sources (x: the row's index when XValuesSource is empty). The data set is
// back at the row it was on afterwards. Throws EDatabaseError; a closed data set gives none.
// `poll` is called every few rows; what it throws stops the reading. No more than `limit` rows
// are read, and a data set on a row beyond them is left on its first row.
std::vector<TChartPoint> ReadDataSetPoints(const TChartSeries& series, const std::function<void()>& poll = {},
                                           size_t limit = SIZE_MAX);
// A field value as a chart value: numbers, dates as days since 1899-12-30, texts that hold a
// number (either decimal separator); anything else 0.
double ChartValueOf(const QVariant& value);

// The points [first, last) of `count` that the chart's current page shows.
std::pair<size_t, size_t> ChartPageRange(int maxPointsPerPage, int page, size_t count);
