// Lines, fast lines and areas: drawn by Qt Charts on the flat chart, as ribbons and solids in
// the 3D view; stacked areas, stairs and the lines from an area's foot to its points.
#include "engine/chart/QRChartDrawing.h"
#include "engine/chart/QRChartScene.h"
#include <QPainter>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QLineSeries>

namespace chartdraw {

namespace {

// A visible pen gets round caps; Qt::NoPen is returned as it is.
QPen SeriesLinePen(const TChartPen& pen, TColor color)
{
    QPen q = PenOf(pen, color);
    if (q.style() != Qt::NoPen)
        q.setCapStyle(Qt::RoundCap);
    return q;
}

// The points of a line with stairs: level first, then up or down (or the other way round).
QList<QPointF> StairPoints(const QList<QPointF>& points, bool inverted)
{
    // With points (0,0),(1,5) this inserts (1,0), level then up; inverted, it inserts (0,5), up
    // then level. n points give 2n-1, and no points give none.
    QList<QPointF> out;
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (i > 0)
            out << (inverted ? QPointF(points[i - 1].x(), points[i].y()) : QPointF(points[i].x(), points[i - 1].y()));
        out << points[i];
    }
    return out;
}

// The points with stairs when the series has them.
QList<QPointF> WithStairs(const Shown& s, const QList<QPointF>& points)
{
    // qobject_cast yields null for series that are not TCustomSeries, so those keep straight
    // lines.
    if (const auto* custom = qobject_cast<const TCustomSeries*>(s.model); custom && custom->Stairs)
        return StairPoints(points, custom->InvertedStairs);
    return points;
}

} // namespace

// Stacks every area series by the MultiArea mode of the first area. Values are summed by point
// index, not by x. For each point, below keeps the sum beneath it and y becomes the running sum.
// Stacked 100, values 3 and 1: the totals give 4 and k is 25, so the first area goes 0 to 75 and
// the second 75 to 100.
void ChartScene::StackAreas()
{
    std::vector<Shown*> areas;
    for (Shown& s : FShown)
        if (s.kind == QRC::skArea)
            areas.push_back(&s);
    if (areas.empty())
        return;
    const QRC::TMultiArea mode = static_cast<const TAreaSeries*>(areas.front()->model)->MultiArea;
    if (mode == QRC::maNone)
        return;
    std::vector<double> sums, totals;
    for (const Shown* s : areas)
        for (size_t i = 0; i < s->points.size(); ++i) {
            if (totals.size() <= i)
                totals.resize(i + 1, 0);
            // Totals add absolute values; a total of 0 gives k 0, which flattens that index to 0.
            totals[i] += std::abs(s->points[i].y);
        }
    for (Shown* s : areas) {
        std::vector<TChartPoint>& points = s->Own();
        s->below.assign(points.size(), 0);
        for (size_t i = 0; i < points.size(); ++i) {
            if (sums.size() <= i)
                sums.resize(i + 1, 0);
            const double k = mode == QRC::maStacked100 ? (totals[i] == 0 ? 0 : 100 / totals[i]) : 1;
            s->below[i] = sums[i];
            sums[i] += points[i].y * k;
            points[i].y = sums[i];
        }
    }
}

QAbstractSeries* ChartScene::BuildLine(const Shown& s, const QList<QPointF>& points)
{
    auto* line = new QLineSeries;
    // Fast lines never get stairs.
    line->append(s.kind == QRC::skLine ? WithStairs(s, points) : points);
    const TChartPen& pen = s.kind == QRC::skLine ? *static_cast<const TCustomSeries*>(s.model)->LinePen()
                                                 : *static_cast<const TFastLineSeries*>(s.model)->LinePen();
    // In the 3D view a line's Qt pen is NoPen, because AddLineSolids draws it as a ribbon.
    line->setPen(FChart.View3D() && s.kind == QRC::skLine ? QPen(Qt::NoPen) : SeriesLinePen(pen, s.model->DrawColor()));
    return line;
}

QAbstractSeries* ChartScene::BuildArea(const Shown& s, const QList<QPointF>& points)
{
    const auto* area = static_cast<const TAreaSeries*>(s.model);
    auto* upper = new QLineSeries;
    upper->append(WithStairs(s, points));
    auto* lower = new QLineSeries;
    QList<QPointF> bottom;
    for (size_t i = 0; i < s.points.size(); ++i)
        bottom << Place(s, s.points[i].x, s.below.empty() ? BaseLine(s) : s.below[i]);
    if (area->Stairs)
        bottom = StairPoints(bottom, area->InvertedStairs);
    lower->append(bottom);
    auto* series = new QAreaSeries(upper, lower);
    // Parenting to the area series makes the QObject tree delete both edge lines along with it.
    upper->setParent(series);
    lower->setParent(series);
    // In the 3D view Qt draws nothing for the area; its solid comes from AddLineSolids.
    series->setBrush(FChart.View3D() ? QBrush(Qt::NoBrush)
                                     : QBrush(ColorOf(s.model->DrawColor()), BrushStyleOf(area->AreaBrush)));
    series->setPen(FChart.View3D() ? QPen(Qt::NoPen) : PenOf(*area->LinePen()));
    return series;
}

// Maps each point and its base (the stacked base or the base line), applies stairs to both edges
// alike, then adds a ribbon along the top for a line or an extruded outline for an area, spanning
// z0 to z1.
void ChartScene::AddLineSolids(ChartSolids& solids, const Shown& s)
{
    const TChartSeries& m = *s.model;
    QList<QPointF> upper, lower;
    for (size_t i = 0; i < s.points.size(); ++i) {
        upper << Map(s, s.points[i].x, s.points[i].y);
        lower << Map(s, s.points[i].x, s.below.empty() ? BaseLine(s) : s.below[i]);
    }
    const auto* custom = qobject_cast<const TCustomSeries*>(&m);
    if (custom && custom->Stairs) {
        upper = StairPoints(upper, custom->InvertedStairs);
        lower = StairPoints(lower, custom->InvertedStairs);
    }
    const QColor color = ColorOf(m.DrawColor());
    if (s.kind == QRC::skLine) {
        const TChartPen& line = *static_cast<const TCustomSeries&>(m).LinePen();
        if (line.Visible)
            solids.Ribbon(QPolygonF(upper), s.z0, s.z1, color, QPen(color.darker(140), 1));
    } else {
        const auto& area = static_cast<const TAreaSeries&>(m);
        QPolygonF outline(upper);
        // The lower edge is appended backwards so the outline runs around without crossing: upper
        // A,B,C and lower a,b,c give A,B,C,c,b,a.
        for (qsizetype i = lower.size() - 1; i >= 0; --i)
            outline << lower[i];
        solids.Extrude(outline, s.z0, s.z1, QBrush(color, BrushStyleOf(area.AreaBrush)), PenOf(*area.LinePen()));
    }
}

// Draws a line from each point's base up to the point, without stairs, only for area series whose
// area-lines pen is visible.
void ChartScene::DrawAreaLines(QPainter& p, const Shown& s)
{
    const auto* area = qobject_cast<const TAreaSeries*>(s.model);
    if (!area || !area->AreaLinesPen()->Visible)
        return;
    p.setPen(PenOf(*area->AreaLinesPen()));
    for (size_t i = 0; i < s.points.size(); ++i)
        p.drawLine(Map(s, s.points[i].x, s.below.empty() ? BaseLine(s) : s.below[i]),
                   Map(s, s.points[i].x, s.points[i].y));
}

} // namespace chartdraw
