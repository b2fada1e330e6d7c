// The chart as a Qt Charts scene, shared by the renderer's files: the scene and its steps
// (QRChartRenderer.cpp), axes (QRChartAxes.cpp), legend (QRChartLegend.cpp), the thinning of
// series of more points than pixels (QRChartThinning.cpp) and one file for each family of series
// kinds, as the chart model has them: lines and areas, bars, points and the kinds with a pointer,
// shapes, pies.
#pragma once
#include "engine/chart/QRChartRenderer.h"
#include "engine/chart/QRChartView3D.h"
#include "engine/model/QRChart.h"
#include "engine/model/QRChartValues.h"
#include <QBrush>
#include <QColor>
#include <QGraphicsScene>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cmath>
#include <limits>
#include <span>
#include <utility>
#include <vector>

class QAbstractAxis;
class QAbstractSeries;
class QChart;
class QPainter;

namespace chartdraw {

enum AxisSlot { kLeft, kRight, kTop, kBottom };
// Labels stand this far beyond the outer ticks; Qt keeps room for them this far from the axis.
constexpr int kLabelGap = 3, kQtLabelGap = 8;

struct Axis {
    const TChartAxis* model = nullptr;
    bool vertical = false;
    Qt::Alignment side = Qt::AlignBottom;
    bool used = false;
    bool dateTime = false;
    int mirrorOf = -1; // an axis that only repeats the other side's scale
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    std::vector<std::pair<double, QString>> texts; // point labels along the axis
    double pad = 0;                                // pixels kept free at both ends for pointers
    QAbstractAxis* qt = nullptr;
    double min = 0, max = 1;
    double step = 0;        // the step of value labels; 0 with point labels or a log scale
    bool fixedStep = false; // the step is the axis's own increment

    void Add(double v)
    {
        if (std::isfinite(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
};

// A series as it is shown.
struct Shown {
    const TChartSeries* model = nullptr;
    QRC::TSeriesKind kind = QRC::skLine;
    bool swap = false; // its values run along the horizontal axis
    // The points shown: some of the series' own (or a print's), not copied, or of `owned` once
    // they were computed, stacked or thinned.
    std::span<const TChartPoint> points;
    std::vector<TChartPoint> owned;
    size_t first = 0; // index of points[0] among all the series' points
    QAbstractSeries* qt = nullptr;
    int h = kBottom, v = kLeft;
    // Bars: the place among the side-by-side bars, and the bottoms and scale of stacked bars.
    int slot = 0, slotCount = 1;
    std::vector<double> base;
    std::vector<double> scale;
    // Stacked areas: the line below.
    std::vector<double> below;
    // Pies: the legend's text and the brush of each slice shown.
    std::vector<QString> legendTexts;
    std::vector<QBrush> sliceBrushes;
    // Its place in the depth of the 3D view.
    double z0 = 0, z1 = 0;
    // A thinned series: the index among the points shown of each point kept. A bar kept reaches
    // over the bars of its pixel column that grow its way (from the first x to the last, and from
    // the lowest foot to the furthest end); the bars' width follows the spacing of all the points.
    struct BarSpan {
        double x0 = 0, x1 = 0, from = 0, to = 0;
    };
    std::vector<size_t> kept;
    std::vector<BarSpan> barSpans;
    double barSpacing = 0;
    // A series of more points than the plot has pixels that could not be thinned: how many.
    size_t tooMany = 0;

    // The index of the i'th point shown among all the series' points.
    size_t Index(size_t i) const { return first + (kept.empty() ? i : kept[i]); }

    // The points shown, to change.
    std::vector<TChartPoint>& Own()
    {
        if (points.data() != owned.data() || points.size() != owned.size()) {
            std::vector<TChartPoint> copy(points.begin(), points.end());
            owned = std::move(copy);
            points = owned;
        }
        return owned;
    }
    bool IsBar() const { return kind == QRC::skBar || kind == QRC::skHBar; }
    bool IsPie() const { return kind == QRC::skPie; }
    double Total() const
    {
        double total = 0;
        for (const TChartPoint& p : points)
            total += std::abs(p.y);
        return total;
    }
};

// Value labels thin out until Qt Charts no longer shortens them; true when they changed.
bool FitLabels(Axis& a, const QRectF& plot);
// The smallest distance along x between neighbouring points; 1 for fewer than two.
double PointSpacing(std::span<const TChartPoint> points);

class ChartScene {
public:
    ChartScene(const TDBChart& chart, const TChartDrawOptions& options) : FChart(chart), FOptions(options) {}
    void Draw(QPainter& p, const QRectF& rect);
    // After Draw: the radius the pie series was drawn with, 0 when it was not drawn.
    double PieRadius(const TChartSeries& model) const;

private:
    // Pies with a custom radius take it (as far as the plot holds it) in the plot as laid out.
    void FitCustomPies();
    void Collect();
    void Stack();
    void Ranges(const QSizeF& plot);
    void Scale(Axis& a, double pixels);
    // Thins the series of more points than their axis has pixels in `area` (QRChartThinning.cpp).
    void Thin(const QSizeF& area);
    void BuildAxes(const QSizeF& size);
    // Places the legend by its alignment and top position; returns the rectangle left for the chart.
    QRectF PlaceLegend(const QRectF& area);
    void BuildSeries();
    // The legend's entries: series, or the slices of pies.
    void StyleLegend();
    void DrawLegend(QPainter& p);
    QPointF Place(const Shown& s, double x, double y) const { return s.swap ? QPointF(y, x) : QPointF(x, y); }
    // Where a value of the series lands in the chart.
    QPointF Map(const Shown& s, double x, double y) const;
    double BaseLine(const Shown& s) const;
    void DrawWalls(QPainter& p, const QRectF& plot);
    // Gives each series its share of the 3D view's depth: side-by-side or stacked bars share one.
    void PlaceInDepth();
    // The solids of the 3D view: bars, lines, areas, points and Gantt bars; pies apart, before
    // the axes' labels and the pies' marks.
    void AddSolids(ChartSolids& solids, const Shown& s);
    void RenderScene(QPainter& p, const QSizeF& size);
    // The axis lines with their outer, inner and minor ticks, and the minor grid.
    void DrawAxes(QPainter& p, const QRectF& plot);
    // The axes' labels beyond their ticks and the titles beyond them, upright (also where they
    // land under perspective).
    void DrawAxisTexts(QPainter& p, const QRectF& plot);
    // The view turns with perspective: texts are not drawn through it.
    bool Perspective() const { return FChart.View3D() && !FChart.View3DOptions()->Orthogonal; }
    void DrawOverlay(QPainter& p, const QRectF& plot);
    void DrawMarks(QPainter& p, const Shown& s);
    // Says in the plot which series have too many points to draw.
    void DrawTooMany(QPainter& p, const QRectF& plot);

    // Lines, fast lines and areas (QRChartLineSeries.cpp).
    void StackAreas();
    QAbstractSeries* BuildLine(const Shown& s, const QList<QPointF>& points);
    QAbstractSeries* BuildArea(const Shown& s, const QList<QPointF>& points);
    void AddLineSolids(ChartSolids& solids, const Shown& s);
    // The lines from an area's foot to its points.
    void DrawAreaLines(QPainter& p, const Shown& s);

    // Bars, upright and lying (QRChartBarSeries.cpp).
    void StackBars();
    struct BarBox {
        QRectF rect;
        QColor color;
        bool up = true;
    };
    // Each bar's rectangle on the flat plot, its colour and whether it grows up (or right).
    std::vector<BarBox> BarBoxes(const Shown& s) const;
    void DrawBars(QPainter& p, const Shown& s);
    void AddBarSolids(ChartSolids& solids, const Shown& s);

    // Points and the kinds drawn with their pointer: Gantt bars, arrows, bubbles
    // (QRChartPointSeries.cpp).
    void DrawPointers(QPainter& p, const Shown& s);
    void AddPointerSolids(ChartSolids& solids, const Shown& s);
    void DrawGantt(QPainter& p, const Shown& s);
    void AddGanttSolids(ChartSolids& solids, const Shown& s);
    void DrawArrows(QPainter& p, const Shown& s);
    void DrawBubbles(QPainter& p, const Shown& s);

    // Shapes (QRChartShapeSeries.cpp); `flat` is the painter's transform off the 3D planes.
    void DrawShape(QPainter& p, const Shown& s, const QTransform& flat);

    // Pies (QRChartPieSeries.cpp).
    void BuildPie(Shown& s);
    void DrawPies3D(QPainter& p);
    // Under perspective the marks stand upright at the middle of their slices' rims.
    void DrawPieMarks(QPainter& p, const Shown& s);

    const TDBChart& FChart;
    const TChartDrawOptions& FOptions;
    std::vector<Shown> FShown;
    Axis FAxes[4];
    QGraphicsScene FScene;
    QChart* FQChart = nullptr;
    struct LegendEntry {
        QString text;
        QBrush brush;
    };
    static constexpr double kLegendPad = 4, kLegendGap = 4;
    std::vector<LegendEntry> FLegend;
    QRectF FLegendBox;
    // Width of the colours, height of a row and width of an entry.
    double FLegendColor = 0, FLegendRow = 0, FLegendEntry = 0;
    // The 3D view's depth in pixels, and where it puts the plot box.
    double FDepth = 0;
    ChartProjection FView;
};

} // namespace chartdraw
