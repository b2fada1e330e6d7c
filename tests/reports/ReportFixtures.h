// Reports built for the tests, and a property-by-property comparison of two reports.
#pragma once
#include "reports/QuickRepExt.h"
#include <functional>
#include <memory>

// A report holding one control of every class a report may hold, data sets with a
// master/detail link, a chart with a series and the script memo.
std::unique_ptr<TQuickRepExt> MakeFullReport();

// A report with a title band and `count` labels spread over detail bands.
std::unique_ptr<TQuickRepExt> MakeLargeReport(int count);

// Saves a report with two bands, two labels on the first, to path; returns path.
QString WriteTwoBandReport(const QString& path);

// Adds a test failure for every difference between the two reports: components,
// classes, parents and every published property (references by name).
void ExpectSameReport(const TQuickRepExt& expected, const TQuickRepExt& actual);

// Runs `open`, which shows the modal preview, and returns the text dump of the pages it shows
// (without geometry); the preview is closed at once. Empty when no preview came up.
QString ShownPreview(const std::function<void()>& open);
