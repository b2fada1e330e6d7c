// Shared by the chart renderer's files: the look of chart parts as Qt pens, brushes and fonts,
// the texts of marks and labels, and the figures drawn by our own hand.
#pragma once
#include "engine/model/QRChart.h"
#include <QBrush>
#include <QFont>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <vector>

class QPainter;

namespace chartdraw {

QColor ColorOf(TColor color);
// The font at its printed size (report pixels are 96 per inch), independent of the device.
QFont FontOf(const TFont& font);
// The pen; an invisible or clear pen gives Qt::NoPen. `color` other than clDefault replaces
// the pen's own colour.
QPen PenOf(const TChartPen& pen, TColor color = QR::clDefault);
Qt::BrushStyle BrushStyleOf(QR::TBrushStyle style);

// A value by the series' value format, in the system's Polish separators.
QString ValueText(const QString& mask, double value);
// A date-time value (days since 1899-12-30) as a date, with its time when it has one.
QString DateText(double days);
// The text of a point's mark in the marks style; `total` is the sum of the series' values.
QString MarkText(const TChartSeries& series, const TChartPoint& point, double total);

// Qt Charts lays out every text it is given as HTML: texts go in as HTML of what they say
// (QtChartsText) and are read back as written (WrittenText).
QString QtChartsText(const QString& text);
QString WrittenText(const QString& qtChartsText);

// The colour of the point'th point of a series.
QColor PointColor(const TChartSeries& series, const TChartPoint& point, size_t index);

// The panel: colour or gradient, the picture when it is not inside, and the bevels; returns the
// rectangle inside the bevels and border.
QRectF DrawPanel(const TDBChart& chart, QPainter& p, const QRectF& rect);
// The picture of the panel in `area` by its mode.
void DrawBackImage(const TDBChart& chart, QPainter& p, const QRectF& area);
// Height the title (or foot) takes with its gap; 0 when it does not show.
double TitleHeight(const TChartTitle& format, const QStringList& lines);
void DrawTitle(const TChartTitle& format, const QStringList& lines, QPainter& p, const QRectF& band);

// A pointer figure of the style, centred at `at`, half-sizes hx and hy.
void DrawPointer(QPainter& p, QRC::TSeriesPointerStyle style, const QPointF& at, double hx, double hy);
// The outline of a triangle, down-triangle or diamond pointer; empty for the other figures.
QPolygonF PointerPolygon(QRC::TSeriesPointerStyle style, const QPointF& at, double hx, double hy);
// A bar of the style between `bar`'s edges; `up` false when it grows downwards (or leftwards).
void DrawBar(QPainter& p, QRC::TBarStyle style, const QRectF& bar, bool vertical, bool up);
// The outline of a bar of the arrow style.
QPolygonF BarArrowOutline(const QRectF& bar, bool vertical, bool up);
// An arrow from `from` to `to` with a head `width` wide and `length` long.
void DrawArrow(QPainter& p, const QPointF& from, const QPointF& to, double width, double length);
// The figure of a chart shape in `box`.
void DrawShapeFigure(QPainter& p, QRC::TChartShapeStyle style, const QRectF& box);
// A mark: the text in its box above `anchor`, with the line to it.
void DrawMark(QPainter& p, const TSeriesMarks& marks, const QString& text, const QPointF& anchor);

} // namespace chartdraw
