// Draws a chart model as the designer shows it and as it prints: the axes, grid, legend, lines,
// areas and pies through Qt Charts, and by our own hand the panel with its bevels, gradient and
// picture, the title and foot, the walls, marks and pointers, bars, Gantt bars, arrows, bubbles,
// shapes and stairs.
#pragma once
#include "engine/model/QRChartValues.h"
#include <QByteArray>
#include <QRectF>
#include <functional>

class QPainter;
class QPicture;
class TChartSeries;
class TDBChart;

// How a chart is drawn, besides its model.
struct TChartDrawOptions {
    // Replaces the points of series read from their data sets for a print.
    TChartPointOverride values;
    // Called now and then while large series are made ready; it may throw to stop the drawing.
    std::function<void()> poll;
    // Series of more points than their axis has pixels are drawn as their pixels show them (what
    // a pixel column shows of a line, the last point in each pixel, one bar covering a column's
    // bars); false draws every point, for comparisons.
    bool thin = true;
};

// Draws the chart into `rect` (report pixels; the painter may scale).
void DrawChart(const TDBChart& chart, QPainter& painter, const QRectF& rect, const TChartDrawOptions& options = {});
// The chart drawn at `size` report pixels from (0, 0) as a picture of paint commands.
QPicture ChartPicture(const TDBChart& chart, const QSizeF& size, const TChartDrawOptions& options = {});

// The radius in report pixels at which the pie series is drawn when the chart fills `size`: its
// custom radius as far as the plot holds it, else the one fitted to the plot; 0 when not drawn.
double PieRadiusInUse(const TDBChart& chart, const TChartSeries& pie, const QSizeF& size);

// Puts the chart's design painter and the chart control's output compiler into the control-kind
// table; safe to call again.
void RegisterChartKinds();
