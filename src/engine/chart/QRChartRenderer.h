// Draws a chart model as the designer shows it and as it prints: the axes, grid, legend, lines,
// areas and pies through Qt Charts, and by our own hand the panel with its bevels, gradient and
// picture, the title and foot, the walls, marks and pointers, bars, Gantt bars, arrows, bubbles,
// shapes and stairs.
#pragma once
#include "engine/model/QRChartValues.h"
#include <QByteArray>
#include <QRectF>

class QPainter;
class QPicture;
class TChartSeries;
class TDBChart;

// Draws the chart into `rect` (report pixels; the painter may scale). `values` replaces the
// points of series read from their data sets for a print.
void DrawChart(const TDBChart& chart, QPainter& painter, const QRectF& rect, const TChartPointOverride& values = {});
// The chart drawn at `size` report pixels from (0, 0) as a picture of paint commands.
QPicture ChartPicture(const TDBChart& chart, const QSizeF& size, const TChartPointOverride& values = {});

// The radius in report pixels at which the pie series is drawn when the chart fills `size`: its
// custom radius as far as the plot holds it, else the one fitted to the plot; 0 when not drawn.
double PieRadiusInUse(const TDBChart& chart, const TChartSeries& pie, const QSizeF& size);

// Puts the chart's design painter and the chart control's output compiler into the control-kind
// table; safe to call again.
void RegisterChartKinds();
