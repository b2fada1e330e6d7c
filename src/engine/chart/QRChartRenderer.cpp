// The chart as a Qt Charts scene: grid, lines, areas and pies; series Qt Charts does not draw
// (bars with their origin and styles, Gantt, arrows, bubbles, shapes) stand in it as invisible
// series that place them, and are drawn over the plot area with the marks and pointers. Axis
// lines, ticks and the legend are drawn by us, Qt's own hidden.
#include "engine/chart/QRChartRenderer.h"
#include "engine/chart/QRChartDrawing.h"
#include "engine/chart/QRChartView3D.h"
#include "engine/model/QRChart.h"
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>
#include <QPicture>
#include <QSet>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <cmath>
#include <limits>
#include <numbers>

using namespace chartdraw;

namespace {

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
    std::vector<TChartPoint> points;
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

bool IsHorizontalKind(const TChartSeries& s)
{
    return s.SeriesKind() == QRC::skHBar || qobject_cast<const THorizLineSeries*>(&s)
           || qobject_cast<const THorizAreaSeries*>(&s);
}

// A tick step of 1, 2 or 5 times a power of ten giving about `count` steps over `range`.
double NiceStep(double range, int count)
{
    if (range <= 0 || !std::isfinite(range))
        return 1;
    const double raw = range / std::max(1, count);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * power)
            return m * power;
    return 10 * power;
}

// About how many labels fit along an axis of `pixels`.

int TickCount(const Axis& a, double pixels)
{
    return std::clamp(static_cast<int>(pixels / (a.vertical ? 30 : 80)), 2, 20);
}

class ChartScene {
public:
    ChartScene(const TDBChart& chart, const TChartPointOverride& values) : FChart(chart), FValues(values) {}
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
    void BuildAxes(const QSizeF& size);
    // Places the legend by its alignment and top position; returns the rectangle left for the chart.
    QRectF PlaceLegend(const QRectF& area);
    void BuildSeries();
    // The legend's entries: series, or the slices of pies.
    void StyleLegend();
    void DrawLegend(QPainter& p);
    QPointF Place(const Shown& s, double x, double y) const { return s.swap ? QPointF(y, x) : QPointF(x, y); }
    QPointF Map(const Shown& s, double x, double y) const
    {
        return FQChart->mapToPosition(Place(s, x, y), s.qt) + FQChart->pos();
    }
    double BaseLine(const Shown& s) const;
    void DrawWalls(QPainter& p, const QRectF& plot);
    // Gives each series its share of the 3D view's depth: side-by-side or stacked bars share one.
    void PlaceInDepth();
    // The solids of the 3D view: bars, lines, areas, points and Gantt bars; pies apart, before
    // the axes' labels and the pies' marks.
    void AddSolids(ChartSolids& solids, const Shown& s);
    void AddBarSolids(ChartSolids& solids, const Shown& s);
    void AddPointerSolids(ChartSolids& solids, const Shown& s);
    void DrawPies3D(QPainter& p);
    void RenderScene(QPainter& p, const QSizeF& size);
    // The axis lines with their outer, inner and minor ticks, and the minor grid.
    void DrawAxes(QPainter& p, const QRectF& plot);
    // The axes' labels beyond their ticks and the titles beyond them, upright (also where they
    // land under perspective).
    void DrawAxisTexts(QPainter& p, const QRectF& plot);
    // The view turns with perspective: texts are not drawn through it.
    bool Perspective() const { return FChart.View3D() && !FChart.View3DOptions()->Orthogonal; }
    void DrawOverlay(QPainter& p, const QRectF& plot);
    struct BarBox {
        QRectF rect;
        QColor color;
        bool up = true;
    };
    // Each bar's rectangle on the flat plot, its colour and whether it grows up (or right).
    std::vector<BarBox> BarBoxes(const Shown& s) const;
    void DrawBars(QPainter& p, const Shown& s);
    void DrawPointers(QPainter& p, const Shown& s);
    void DrawMarks(QPainter& p, const Shown& s);

    const TDBChart& FChart;
    const TChartPointOverride& FValues;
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

void ChartScene::Collect()
{
    const TChartAxis* models[4] = {FChart.LeftAxis(), FChart.RightAxis(), FChart.TopAxis(), FChart.BottomAxis()};
    const Qt::Alignment sides[4] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignTop, Qt::AlignBottom};
    for (int i = 0; i < 4; ++i) {
        FAxes[i].model = models[i];
        FAxes[i].vertical = i == kLeft || i == kRight;
        FAxes[i].side = sides[i];
    }
    for (const TChartSeries* s : FChart.SeriesList()) {
        if (!s->Active())
            continue;
        Shown shown;
        shown.model = s;
        shown.kind = s->SeriesKind();
        shown.swap = IsHorizontalKind(*s);
        std::vector<TChartPoint> all = SeriesValues(*s, FValues);
        const auto [first, last] = ChartPageRange(FChart.MaxPointsPerPage, FChart.Page, all.size());
        shown.first = first;
        shown.points.assign(all.begin() + static_cast<std::ptrdiff_t>(first),
                            all.begin() + static_cast<std::ptrdiff_t>(last));
        shown.h = s->HorizAxis == QRC::aTopAxis ? kTop : kBottom;
        shown.v = s->VertAxis == QRC::aRightAxis ? kRight : kLeft;
        if (!shown.IsPie()) {
            FAxes[shown.h].used = FAxes[shown.v].used = true;
            if (s->HorizAxis == QRC::aBothHorizAxis && !FAxes[kTop].used)
                FAxes[kTop].mirrorOf = kBottom;
            if (s->VertAxis == QRC::aBothVertAxis && !FAxes[kRight].used)
                FAxes[kRight].mirrorOf = kLeft;
        }
        FShown.push_back(std::move(shown));
    }
    for (Axis& a : FAxes)
        if (a.used)
            a.mirrorOf = -1;
    bool anyAxes = false;
    for (const Axis& a : FAxes)
        anyAxes = anyAxes || a.used;
    // A chart without series still shows its left and bottom axes.
    if (!anyAxes && FShown.empty())
        FAxes[kLeft].used = FAxes[kBottom].used = true;
}

void ChartScene::Stack()
{
    // Side-by-side and stacked bars of each orientation.
    for (const bool horizontal : {false, true}) {
        std::vector<Shown*> bars;
        for (Shown& s : FShown)
            if (s.IsBar() && (s.kind == QRC::skHBar) == horizontal)
                bars.push_back(&s);
        if (bars.empty())
            continue;
        const auto* first = static_cast<const TCustomBarSeries*>(bars.front()->model);
        const QRC::TMultiBar mode = first->MultiBar;
        std::vector<double> sums, totals;
        if (mode == QRC::mbStacked100)
            for (const Shown* s : bars)
                for (size_t i = 0; i < s->points.size(); ++i) {
                    if (totals.size() <= i)
                        totals.resize(i + 1, 0);
                    totals[i] += std::abs(s->points[i].y);
                }
        for (size_t k = 0; k < bars.size(); ++k) {
            Shown& s = *bars[k];
            s.slotCount = mode == QRC::mbSide ? static_cast<int>(bars.size()) : 1;
            s.slot = mode == QRC::mbSide ? static_cast<int>(k) : 0;
            if (mode == QRC::mbStacked || mode == QRC::mbStacked100) {
                s.base.assign(s.points.size(), 0);
                s.scale.assign(s.points.size(), 1);
                for (size_t i = 0; i < s.points.size(); ++i) {
                    if (sums.size() <= i)
                        sums.resize(i + 1, 0);
                    if (mode == QRC::mbStacked100)
                        s.scale[i] = totals[i] == 0 ? 0 : 100 / totals[i];
                    s.base[i] = sums[i];
                    sums[i] += s.points[i].y * s.scale[i];
                }
            }
        }
    }
    // Stacked areas.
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
            totals[i] += std::abs(s->points[i].y);
        }
    for (Shown* s : areas) {
        s->below.assign(s->points.size(), 0);
        for (size_t i = 0; i < s->points.size(); ++i) {
            if (sums.size() <= i)
                sums.resize(i + 1, 0);
            const double k = mode == QRC::maStacked100 ? (totals[i] == 0 ? 0 : 100 / totals[i]) : 1;
            s->below[i] = sums[i];
            sums[i] += s->points[i].y * k;
            s->points[i].y = sums[i];
        }
    }
}

double ChartScene::BaseLine(const Shown& s) const
{
    const Axis& values = FAxes[s.swap ? s.h : s.v];
    const double zero = 0;
    return std::clamp(zero, std::min(values.min, values.max), std::max(values.min, values.max));
}

void ChartScene::Ranges(const QSizeF& plot)
{
    for (const Shown& s : FShown) {
        if (s.IsPie())
            continue;
        Axis& ha = FAxes[s.h];
        Axis& va = FAxes[s.v];
        const auto add = [&](double x, double y) {
            const QPointF q = Place(s, x, y);
            ha.Add(q.x());
            va.Add(q.y());
        };
        for (size_t i = 0; i < s.points.size(); ++i) {
            const TChartPoint& p = s.points[i];
            switch (s.kind) {
            case QRC::skBar:
            case QRC::skHBar: {
                const auto* bar = static_cast<const TCustomBarSeries*>(s.model);
                const double base = s.base.empty() ? (bar->UseOrigin ? bar->Origin : 0) : s.base[i];
                const double top = s.base.empty() ? p.y : s.base[i] + p.y * s.scale[i];
                const double half = bar->SideMargins ? 0.5 : 0;
                add(p.x - half, base);
                add(p.x + half, top);
                break;
            }
            case QRC::skGantt:
                add(p.x, p.y - 0.5);
                add(p.z, p.y + 0.5);
                break;
            case QRC::skArrows:
                add(p.x, p.y);
                add(p.z, p.v);
                break;
            case QRC::skBubbel:
                add(p.x, p.y - p.z);
                add(p.x, p.y + p.z);
                break;
            case QRC::skArea: add(p.x, s.below.empty() ? 0 : s.below[i]); [[fallthrough]];
            default: add(p.x, p.y); break;
            }
        }
        // Pointers and bubbles keep clear of the plot's edges.
        const TSeriesPointer& ptr = *s.model->Pointer();
        if (s.model->HasPointer() && ptr.Visible && ptr.InflateMargins && s.kind != QRC::skGantt
            && s.kind != QRC::skArrows) {
            double hx = ptr.HorizSize + 1, vy = ptr.VertSize + 1;
            if (s.kind == QRC::skBubbel) {
                double most = 0, lo = std::numeric_limits<double>::infinity(), hi = -lo;
                for (const TChartPoint& p : s.points) {
                    most = std::max(most, std::abs(p.z));
                    lo = std::min(lo, p.y - p.z);
                    hi = std::max(hi, p.y + p.z);
                }
                hx = hi > lo ? most / (hi - lo) * plot.height() + 1 : hx;
                vy = 1;
            }
            ha.pad = std::max(ha.pad, hx);
            va.pad = std::max(va.pad, vy);
        }
        // Point labels along the axis the points stand on.
        Axis& along = s.swap ? va : ha;
        if (along.texts.empty())
            for (const TChartPoint& p : s.points)
                if (!p.label.isEmpty())
                    along.texts.emplace_back(p.x, p.label);
        const bool dates = s.swap ? s.model->YDateTime : s.model->XDateTime;
        const bool valueDates = s.swap ? s.model->XDateTime : s.model->YDateTime;
        ha.dateTime = ha.dateTime || (s.swap ? valueDates : dates);
        va.dateTime = va.dateTime || (s.swap ? dates : valueDates);
        // The last page keeps the scale of a full page.
        if (FChart.MaxPointsPerPage > 0 && FChart.ScaleLastPage && !s.points.empty()
            && static_cast<int>(s.points.size()) < FChart.MaxPointsPerPage) {
            const double step = s.points.size() > 1
                                    ? (s.points.back().x - s.points.front().x) / double(s.points.size() - 1)
                                    : 1.0;
            add(s.points.front().x + step * (FChart.MaxPointsPerPage - 1), s.points.front().y);
        }
    }
    for (int i = 0; i < 4; ++i) {
        Axis& a = FAxes[i];
        if (a.mirrorOf >= 0)
            continue;
        Scale(a, a.vertical ? plot.height() : plot.width());
    }
    for (Axis& a : FAxes)
        if (a.mirrorOf >= 0) {
            a.min = FAxes[a.mirrorOf].min;
            a.max = FAxes[a.mirrorOf].max;
            a.texts = FAxes[a.mirrorOf].texts;
            a.dateTime = FAxes[a.mirrorOf].dateTime;
        }
}

void ChartScene::Scale(Axis& a, double pixels)
{
    const TChartAxis& m = *a.model;
    double lo = a.lo, hi = a.hi;
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        lo = 0;
        hi = 10;
    }
    if (hi - lo < 1e-12) {
        lo -= 1;
        hi += 1;
    }
    const bool autoMin = m.Automatic || m.AutomaticMinimum;
    const bool autoMax = m.Automatic || m.AutomaticMaximum;
    const int count = TickCount(a, pixels);
    if (m.Logarithmic) {
        a.min = autoMin ? (lo > 0 ? std::pow(10.0, std::floor(std::log10(lo))) : 1) : m.Minimum;
        a.max = autoMax ? std::pow(10.0, std::ceil(std::log10(std::max(hi, a.min * 10)))) : m.Maximum;
        if (a.min <= 0)
            a.min = 1;
        if (a.max <= a.min)
            a.max = a.min * 10;
        return;
    }
    // The scale runs from the lowest to the highest value, as the chart always drew it.
    Q_UNUSED(count);
    const double extra = a.pad > 0 && pixels > 4 * a.pad ? (hi - lo) * a.pad / (pixels - 2 * a.pad) : 0;
    a.min = autoMin ? lo - extra : m.Minimum;
    a.max = autoMax ? hi + extra : m.Maximum;
    if (a.max <= a.min)
        a.max = a.min + 1;
}

// The labels of a category axis: the point labels, or values every `step`. Texts must differ:
// equal ones get invisible spaces.
void FillLabels(QCategoryAxis& axis, const Axis& a, double step)
{
    for (const QString& label : axis.categoriesLabels())
        axis.remove(label);
    const double range = a.max - a.min;
    QSet<QString> seen;
    double last = a.min - range;
    const auto append = [&](QString text, double at) {
        if (at < a.min - range * 1e-9 || at > a.max + range * 1e-9 || at <= last)
            return;
        while (seen.contains(text))
            text += QChar(0x200B);
        seen.insert(text);
        axis.append(text, at);
        last = at;
    };
    if (step <= 0) {
        std::vector<std::pair<double, QString>> sorted = a.texts;
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        for (const auto& [at, text] : sorted)
            append(text, at);
        return;
    }
    for (double t = std::ceil((a.min - range * 1e-9) / step) * step; t <= a.max + range * 1e-9; t += step)
        append(a.dateTime ? DateText(t) : ValueText(a.model->AxisValuesFormat, std::abs(t) < step * 1e-9 ? 0 : t), t);
}

// Qt Charts shortens a label to "..." when it does not fit its share of the axis (the axis
// length over the labels and one, less padding): value labels thin out until they fit.
bool FitLabels(Axis& a, const QRectF& plot)
{
    auto* axis = qobject_cast<QCategoryAxis*>(a.qt);
    if (!axis || a.step <= 0 || a.fixedStep)
        return false;
    const QFontMetricsF metrics(axis->labelsFont());
    const double pixels = a.vertical ? plot.height() : plot.width();
    bool changed = false;
    for (int round = 0; round < 8; ++round) {
        const QStringList labels = axis->categoriesLabels();
        double need = metrics.height();
        if (!a.vertical)
            for (const QString& label : labels)
                need = std::max(need, metrics.horizontalAdvance(label));
        if (labels.size() < 2 || pixels / double(labels.size() + 1) - 10 >= need)
            break;
        a.step = NiceStep(a.step * 1.5, 1);
        axis->setStartValue(a.min - a.step);
        FillLabels(*axis, a, a.step);
        changed = true;
    }
    return changed;
}

void ChartScene::BuildAxes(const QSizeF& size)
{
    for (Axis& a : FAxes) {
        if (!a.used && a.mirrorOf < 0)
            continue;
        const TChartAxis& m = *a.model;
        const bool labels = m.Labels && m.LabelStyle != QRC::talNone;
        if (m.Logarithmic) {
            auto* log = new QLogValueAxis;
            log->setBase(10);
            log->setRange(a.min, a.max);
            log->setLabelFormat(QStringLiteral("%g"));
            log->setMinorTickCount(m.MinorTickCount);
            log->setMinorGridLineVisible(m.MinorGrid()->Visible);
            log->setMinorGridLinePen(PenOf(*m.MinorGrid()));
            a.qt = log;
        } else {
            auto* axis = new QCategoryAxis;
            axis->setRange(a.min, a.max);
            const double range = a.max - a.min;
            axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
            const bool texts = !a.texts.empty()
                               && (m.LabelStyle == QRC::talText || m.LabelStyle == QRC::talMark
                                   || m.LabelStyle == QRC::talAuto);
            double step = m.Increment > 0 && range / m.Increment <= 1000 ? m.Increment : 0;
            if (step <= 0)
                step = NiceStep(range, TickCount(a, a.vertical ? size.height() : size.width()));
            // The first label's category starts a step below it, so that it has room.
            axis->setStartValue(texts ? a.min - range : a.min - step);
            if (texts) {
                FillLabels(*axis, a, 0);
            } else {
                a.step = step;
                a.fixedStep = m.Increment > 0 && step == m.Increment;
                FillLabels(*axis, a, step);
            }
            a.qt = axis;
        }
        QAbstractAxis* q = a.qt;
        q->setVisible(FChart.AxisVisible && m.Visible);
        q->setReverse(m.Inverted);
        q->setLabelsVisible(labels);
        q->setLabelsFont(FontOf(*m.LabelsFont()));
        // Qt keeps the room of labels and title; DrawAxisTexts draws them beyond the ticks.
        q->setLabelsColor(Qt::transparent);
        q->setLabelsAngle(-m.LabelsAngle);
        // The axis line and its ticks are drawn by DrawAxes.
        q->setLineVisible(false);
        q->setGridLineVisible(m.Grid()->Visible);
        q->setGridLinePen(PenOf(*m.Grid()));
        q->setTitleText(m.Title()->Caption);
        q->setTitleVisible(!m.Title()->Caption.isEmpty());
        q->setTitleFont(FontOf(*m.Title()->Font()));
        q->setTitleBrush(QColor(Qt::transparent));
        FQChart->addAxis(q, a.side);
    }
}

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
    QList<QPointF> out;
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (i > 0)
            out << (inverted ? QPointF(points[i - 1].x(), points[i].y()) : QPointF(points[i].x(), points[i - 1].y()));
        out << points[i];
    }
    return out;
}

void ChartScene::BuildSeries()
{
    for (Shown& s : FShown) {
        const QString title = s.model->Title().isEmpty() ? s.model->Name() : s.model->Title();
        const TColor color = s.model->DrawColor();
        QList<QPointF> points;
        for (const TChartPoint& p : s.points)
            points << Place(s, p.x, p.y);
        if (const auto* custom = qobject_cast<const TCustomSeries*>(s.model);
            custom && custom->Stairs && (s.kind == QRC::skLine || s.kind == QRC::skArea))
            points = StairPoints(points, custom->InvertedStairs);
        if (s.kind == QRC::skPie) {
            const auto* pie = static_cast<const TPieSeries*>(s.model);
            auto* series = new QPieSeries;
            const double total = s.Total();
            const TPieOtherSlice& other = *pie->OtherSlice();
            double otherValue = 0;
            int biggest = -1;
            double biggestValue = -1;
            for (size_t i = 0; i < s.points.size(); ++i) {
                const TChartPoint& p = s.points[i];
                const double share = total == 0 ? 0 : std::abs(p.y) * 100 / total;
                if ((other.Style() == QRC::poBelowPercent && share < other.Value())
                    || (other.Style() == QRC::poBelowValue && p.y < other.Value())) {
                    otherValue += std::abs(p.y);
                    continue;
                }
                auto* slice = series->append(MarkText(*pie, p, total), std::abs(p.y));
                s.legendTexts.push_back(p.label.isEmpty() ? ValueText(pie->ValueFormat, p.y) : p.label);
                slice->setBrush(QBrush(PointColor(*pie, p, s.first + i),
                                       pie->UsePatterns ? static_cast<Qt::BrushStyle>(Qt::HorPattern + int(i % 6))
                                                        : Qt::SolidPattern));
                slice->setPen(PenOf(*pie->PiePen()));
                if (std::abs(p.y) > biggestValue) {
                    biggestValue = std::abs(p.y);
                    biggest = static_cast<int>(series->count() - 1);
                }
            }
            if (otherValue > 0) {
                auto* slice = series->append(other.Text(), otherValue);
                s.legendTexts.push_back(other.Text());
                slice->setBrush(ColorOf(QR::clSilver));
                slice->setPen(PenOf(*pie->PiePen()));
            }
            for (QPieSlice* slice : series->slices()) {
                slice->setLabelVisible(pie->MarksVisible() && !Perspective());
                slice->setLabelFont(FontOf(*pie->Marks()->Font()));
                slice->setLabelColor(ColorOf(pie->Marks()->Font()->Color()));
                slice->setLabelArmLengthFactor(0.1 + pie->Marks()->ArrowLength / 100.0);
            }
            for (QPieSlice* slice : series->slices()) {
                s.sliceBrushes.push_back(slice->brush());
                if (FChart.View3D()) {
                    slice->setBrush(Qt::NoBrush);
                    slice->setPen(Qt::NoPen);
                }
            }
            if (pie->ExplodeBiggest > 0 && biggest >= 0) {
                series->slices().at(biggest)->setExploded(true);
                series->slices().at(biggest)->setExplodeDistanceFactor(pie->ExplodeBiggest / 100.0);
            }
            series->setPieStartAngle(pie->RotationAngle);
            series->setPieEndAngle(pie->RotationAngle + 360);
            series->setPieSize(pie->MarksVisible() ? 0.6 : 0.8); // a custom radius is fitted once the plot is laid out
            s.qt = series;
            FQChart->addSeries(series);
            continue;
        }
        if (s.kind == QRC::skLine || s.kind == QRC::skFastLine) {
            auto* line = new QLineSeries;
            line->append(points);
            const TChartPen& pen = s.kind == QRC::skLine ? *static_cast<const TCustomSeries*>(s.model)->LinePen()
                                                         : *static_cast<const TFastLineSeries*>(s.model)->LinePen();
            line->setPen(FChart.View3D() && s.kind == QRC::skLine ? QPen(Qt::NoPen) : SeriesLinePen(pen, color));
            s.qt = line;
        } else if (s.kind == QRC::skArea) {
            const auto* area = static_cast<const TAreaSeries*>(s.model);
            auto* upper = new QLineSeries;
            upper->append(points);
            auto* lower = new QLineSeries;
            QList<QPointF> bottom;
            for (size_t i = 0; i < s.points.size(); ++i)
                bottom << Place(s, s.points[i].x, s.below.empty() ? BaseLine(s) : s.below[i]);
            if (area->Stairs)
                bottom = StairPoints(bottom, area->InvertedStairs);
            lower->append(bottom);
            auto* series = new QAreaSeries(upper, lower);
            upper->setParent(series);
            lower->setParent(series);
            series->setBrush(FChart.View3D() ? QBrush(Qt::NoBrush)
                                             : QBrush(ColorOf(color), BrushStyleOf(area->AreaBrush)));
            series->setPen(FChart.View3D() ? QPen(Qt::NoPen) : PenOf(*area->LinePen()));
            s.qt = series;
        } else {
            // Drawn by our own hand over the plot area; the invisible line places it.
            auto* place = new QLineSeries;
            place->append(points);
            place->setPen(QPen(Qt::NoPen));
            s.qt = place;
        }
        s.qt->setName(title);
        FQChart->addSeries(s.qt);
        s.qt->attachAxis(FAxes[s.h].qt);
        s.qt->attachAxis(FAxes[s.v].qt);
    }
}

void ChartScene::StyleLegend()
{
    // The legend is ours: Qt's stays hidden.
    FQChart->legend()->setVisible(false);
    const TChartLegend& m = *FChart.Legend();
    if (!FChart.LegendVisible())
        return;
    for (const Shown& s : FShown) {
        if (s.IsPie()) {
            // The legend names each slice by its label, or its value.
            for (size_t i = 0; i < s.legendTexts.size(); ++i)
                FLegend.push_back({s.legendTexts[i], i < s.sliceBrushes.size() ? s.sliceBrushes[i] : QBrush()});
            continue;
        }
        if (!s.model->ShowInLegend())
            continue;
        QString text = s.model->Title().isEmpty() ? s.model->Name() : s.model->Title();
        if (m.LegendStyle == QRC::lsLastValues && !s.points.empty())
            text = ValueText(s.model->ValueFormat, s.points.back().y) + QLatin1Char(' ') + text;
        FLegend.push_back({text, QBrush(ColorOf(s.model->DrawColor()))});
    }
    if (m.Inverted)
        std::reverse(FLegend.begin(), FLegend.end());
}

QRectF ChartScene::PlaceLegend(const QRectF& area)
{
    if (FLegend.empty())
        return area;
    const TChartLegend& m = *FChart.Legend();
    const QFontMetricsF metrics(FontOf(*m.Font()));
    double textWidth = 0;
    for (const LegendEntry& e : FLegend)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(e.text));
    // The colour takes its percent of an entry's width.
    const double share = std::clamp(m.ColorWidth, 0, 90) / 100.0;
    // Short names still get a colour that shows.
    FLegendColor = std::round((std::max(textWidth, 2 * metrics.height()) + kLegendGap) * share / (1 - share));
    FLegendRow = std::ceil(metrics.height()) + 4;
    FLegendEntry = FLegendColor + kLegendGap + std::ceil(textWidth) + kLegendPad;
    const bool side = m.Alignment == QRC::laLeft || m.Alignment == QRC::laRight;
    // A side legend shows the entries that fit below its top position, a top or bottom one those
    // that fit across.
    const double room = side ? area.height() * (1 - std::clamp(m.TopPos, 0, 100) / 100.0) - 2 * kLegendPad
                             : area.width() - 2 * kLegendPad;
    const double each = side ? FLegendRow : FLegendEntry;
    const auto fit = std::clamp<size_t>(each > 0 ? static_cast<size_t>(std::max(0.0, room / each)) : 1, 1,
                                        FLegend.size());
    FLegend.resize(fit);
    const QSizeF hint = side ? QSizeF(FLegendEntry + 2 * kLegendPad, FLegendRow * double(fit) + 2 * kLegendPad)
                             : QSizeF(FLegendEntry * double(fit) + 2 * kLegendPad, FLegendRow + 2 * kLegendPad);
    const double gap = 4 + std::max(0, m.HorizMargin);
    QRectF box;
    QRectF rest = area;
    switch (m.Alignment) {
    case QRC::laLeft:
    case QRC::laRight: {
        const double w = std::min(hint.width(), area.width() * 0.4);
        const double top = area.top() + area.height() * std::clamp(m.TopPos, 0, 100) / 100.0;
        const double h = std::min(hint.height(), area.bottom() - top);
        box = QRectF(m.Alignment == QRC::laLeft ? area.left() : area.right() - w, top, w, h);
        if (m.ResizeChart)
            m.Alignment == QRC::laLeft ? rest.setLeft(box.right() + gap) : rest.setRight(box.left() - gap);
        break;
    }
    case QRC::laTop:
    case QRC::laBottom: {
        const double w = std::min(hint.width(), area.width());
        const double h = std::min(hint.height(), area.height() * 0.4);
        box = QRectF(area.left() + (area.width() - w) / 2, m.Alignment == QRC::laTop ? area.top() : area.bottom() - h,
                     w, h);
        if (m.ResizeChart)
            m.Alignment == QRC::laTop ? rest.setTop(box.bottom() + gap) : rest.setBottom(box.top() - gap);
        break;
    }
    }
    FLegendBox = box.toRect();
    return rest;
}

void ChartScene::DrawLegend(QPainter& p)
{
    if (FLegend.empty() || FLegendBox.isEmpty())
        return;
    const TChartLegend& m = *FChart.Legend();
    p.save();
    p.setClipping(false);
    if (m.ShadowSize > 0)
        p.fillRect(FLegendBox.translated(m.ShadowSize, m.ShadowSize), ColorOf(m.ShadowColor));
    p.setPen(PenOf(*m.Frame()));
    p.setBrush(ColorOf(m.Color));
    p.drawRect(FLegendBox);
    const bool side = m.Alignment == QRC::laLeft || m.Alignment == QRC::laRight;
    const QRectF inside = FLegendBox.adjusted(kLegendPad, kLegendPad, -kLegendPad, -kLegendPad);
    p.setFont(FontOf(*m.Font()));
    const QFontMetricsF metrics(p.font());
    for (size_t i = 0; i < FLegend.size(); ++i) {
        const QRectF cell = side ? QRectF(inside.left(), inside.top() + FLegendRow * double(i), inside.width(),
                                          FLegendRow)
                                 : QRectF(inside.left() + FLegendEntry * double(i), inside.top(), FLegendEntry,
                                          inside.height());
        if (cell.top() >= inside.bottom() || cell.left() >= inside.right())
            break;
        if (i > 0 && m.DividingLines()->Visible) {
            p.setPen(PenOf(*m.DividingLines()));
            // On the middle of a pixel row (or column), crisp.
            if (side) {
                const double y = std::floor(cell.top()) + 0.5;
                p.drawLine(QPointF(FLegendBox.left(), y), QPointF(FLegendBox.right(), y));
            } else {
                const double x = std::floor(cell.left() - kLegendPad / 2.0) + 0.5;
                p.drawLine(QPointF(x, FLegendBox.top()), QPointF(x, FLegendBox.bottom()));
            }
        }
        if (FLegendColor > 0) {
            const double h = std::max(4.0, std::round(metrics.height() * 0.6));
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(FLegend[i].brush);
            p.drawRect(QRectF(cell.left(), std::round(cell.center().y() - h / 2), FLegendColor, h));
        }
        const QRectF text(
            cell.left() + FLegendColor + kLegendGap, cell.top(),
            std::max(0.0, std::min(cell.right(), inside.right()) - cell.left() - FLegendColor - kLegendGap),
            cell.height());
        p.setPen(ColorOf(m.Font()->Color()));
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(FLegend[i].text, Qt::ElideRight, text.width() + 0.5));
    }
    p.restore();
}

void ChartScene::DrawWalls(QPainter& p, const QRectF& plot)
{
    if (!FChart.View3DWalls)
        return;
    if (FView.Is3D() && FDepth > 0) {
        // The back wall behind the plot, the left and bottom walls joining it to the front.
        const double d = FDepth;
        const auto face = [&](const TChartWall& w, std::initializer_list<ChartPoint3D> corners) {
            if (!w.Visible)
                return;
            QPolygonF shape;
            for (const ChartPoint3D& c : corners)
                shape << FView.Map(c);
            p.setBrush(w.Color != QR::clDefault ? QBrush(ColorOf(w.Color)) : QBrush(Qt::NoBrush));
            p.setPen(PenOf(*w.Pen()));
            p.drawPolygon(shape);
        };
        const double l = plot.left(), r = plot.right(), t = plot.top(), b = plot.bottom();
        p.save();
        face(*FChart.BackWall(), {{l, t, d}, {r, t, d}, {r, b, d}, {l, b, d}});
        face(*FChart.LeftWall(), {{l, t, 0}, {l, t, d}, {l, b, d}, {l, b, 0}});
        face(*FChart.BottomWall(), {{l, b, 0}, {l, b, d}, {r, b, d}, {r, b, 0}});
        p.restore();
        return;
    }
    const auto wall = [&](const TChartWall& w, const QRectF& r, bool fill) {
        if (!w.Visible || r.isEmpty())
            return;
        p.setBrush(fill && w.Color != QR::clDefault ? QBrush(ColorOf(w.Color)) : QBrush(Qt::NoBrush));
        p.setPen(w.Size > 0 || (fill && w.Color != QR::clDefault) ? PenOf(*w.Pen()) : QPen(Qt::NoPen));
        p.drawRect(r);
    };
    p.save();
    const TChartWall& back = *FChart.BackWall();
    if (back.Color != QR::clDefault)
        wall(back, plot, true);
    const TChartWall& left = *FChart.LeftWall();
    if (left.Size > 0)
        wall(left, QRectF(plot.left() - left.Size, plot.top(), left.Size, plot.height()), true);
    const TChartWall& bottom = *FChart.BottomWall();
    if (bottom.Size > 0)
        wall(bottom, QRectF(plot.left(), plot.bottom(), plot.width(), bottom.Size), true);
    p.restore();
}

std::vector<ChartScene::BarBox> ChartScene::BarBoxes(const Shown& s) const
{
    const auto* bar = static_cast<const TCustomBarSeries*>(s.model);
    // The spacing of the points: bars take their width percent of it.
    double spacing = 1;
    for (size_t i = 1; i < s.points.size(); ++i) {
        const double d = std::abs(s.points[i].x - s.points[i - 1].x);
        if (d > 0)
            spacing = i == 1 ? d : std::min(spacing, d);
    }
    const double width = spacing * bar->BarWidthPercent / 100.0;
    const double each = width / s.slotCount;
    std::vector<BarBox> boxes;
    for (size_t i = 0; i < s.points.size(); ++i) {
        const TChartPoint& pt = s.points[i];
        const double left = pt.x - width / 2 + each * s.slot + each * bar->OffsetPercent / 100.0;
        const double from = s.base.empty() ? (bar->UseOrigin ? bar->Origin : BaseLine(s)) : s.base[i];
        const double to = s.base.empty() ? pt.y : s.base[i] + pt.y * s.scale[i];
        boxes.push_back(
            {QRectF(Map(s, left, from), Map(s, left + each, to)), PointColor(*bar, pt, s.first + i), to >= from});
    }
    return boxes;
}

void ChartScene::DrawBars(QPainter& p, const Shown& s)
{
    const auto* bar = static_cast<const TCustomBarSeries*>(s.model);
    p.setPen(PenOf(*bar->BarPen()));
    for (const BarBox& box : BarBoxes(s)) {
        p.setBrush(box.color);
        DrawBar(p, bar->BarStyle, box.rect, !s.swap, box.up);
    }
}

void ChartScene::AddBarSolids(ChartSolids& solids, const Shown& s)
{
    const auto* bar = static_cast<const TCustomBarSeries*>(s.model);
    const bool vertical = !s.swap;
    const QPen pen = PenOf(*bar->BarPen());
    const int top = bar->Dark3D ? 130 : 100, side = bar->Dark3D ? 160 : 100;
    for (const BarBox& box : BarBoxes(s)) {
        const QRectF r = box.rect.normalized();
        QBrush brush(box.color);
        // Sections across the bar: (across, depth) around its middle.
        const double u0 = vertical ? r.left() : r.top(), u1 = vertical ? r.right() : r.bottom();
        const double base = vertical ? (box.up ? r.bottom() : r.top()) : (box.up ? r.left() : r.right());
        const double tip = vertical ? (box.up ? r.top() : r.bottom()) : (box.up ? r.right() : r.left());
        const QPointF centre((u0 + u1) / 2, (s.z0 + s.z1) / 2);
        const std::vector<QPointF> square{{u0, s.z0}, {u1, s.z0}, {u1, s.z1}, {u0, s.z1}};
        const QPolygonF round = EllipseOutline(QRectF(u0, s.z0, u1 - u0, s.z1 - s.z0), 24);
        const std::vector<QPointF> circle(round.begin(), round.end());
        switch (bar->BarStyle) {
        case QRC::bsRectGradient: {
            QLinearGradient g(FView.Map(r.left(), r.top(), s.z0),
                              vertical ? FView.Map(r.right(), r.top(), s.z0) : FView.Map(r.left(), r.bottom(), s.z0));
            g.setColorAt(0, box.color.lighter(160));
            g.setColorAt(1, box.color);
            brush = QBrush(g);
            [[fallthrough]];
        }
        case QRC::bsRectangle: solids.Extrude(QPolygonF(r).mid(0, 4), s.z0, s.z1, brush, pen, top, side); break;
        case QRC::bsArrow:
            solids.Extrude(BarArrowOutline(r, vertical, box.up), s.z0, s.z1, brush, pen, top, side);
            break;
        case QRC::bsEllipse: solids.Extrude(EllipseOutline(r), s.z0, s.z1, brush, pen, top, side); break;
        case QRC::bsPyramid: solids.Frustum(vertical, base, tip, square, centre, 1, 0, brush, pen, top, side); break;
        case QRC::bsInvPyramid: solids.Frustum(vertical, base, tip, square, centre, 0, 1, brush, pen, top, side); break;
        case QRC::bsCilinder: solids.Frustum(vertical, base, tip, circle, centre, 1, 1, brush, pen, top, side); break;
        case QRC::bsCone: solids.Frustum(vertical, base, tip, circle, centre, 1, 0, brush, pen, top, side); break;
        }
    }
}

// Pointer figures that stand as solids in the 3D view.
bool SolidPointer(const TSeriesPointer& ptr)
{
    switch (ptr.Style) {
    case QRC::psRectangle:
    case QRC::psCircle:
    case QRC::psTriangle:
    case QRC::psDownTriangle:
    case QRC::psDiamond: return ptr.Draw3D;
    default: return false;
    }
}

QPolygonF PointerOutline(QRC::TSeriesPointerStyle style, const QPointF& at, double hx, double hy)
{
    const QRectF box(at.x() - hx, at.y() - hy, 2 * hx, 2 * hy);
    switch (style) {
    case QRC::psCircle: return EllipseOutline(box, 20);
    case QRC::psTriangle:
    case QRC::psDownTriangle:
    case QRC::psDiamond: return PointerPolygon(style, at, hx, hy);
    default: return QPolygonF(box).mid(0, 4);
    }
}

void ChartScene::DrawPointers(QPainter& p, const Shown& s)
{
    const TSeriesPointer& ptr = *s.model->Pointer();
    if (!ptr.Visible || (FView.Is3D() && SolidPointer(ptr)))
        return;
    p.setPen(PenOf(*ptr.Pen()));
    for (size_t i = 0; i < s.points.size(); ++i) {
        const TChartPoint& pt = s.points[i];
        p.setBrush(ptr.Color != QR::clDefault ? ColorOf(ptr.Color) : PointColor(*s.model, pt, s.first + i));
        DrawPointer(p, ptr.Style, Map(s, pt.x, pt.y), ptr.HorizSize, ptr.VertSize);
    }
}

void ChartScene::AddPointerSolids(ChartSolids& solids, const Shown& s)
{
    const TSeriesPointer& ptr = *s.model->Pointer();
    if (!s.model->HasPointer() || !ptr.Visible || !SolidPointer(ptr))
        return;
    const double middle = (s.z0 + s.z1) / 2;
    const double half = std::min<double>(ptr.HorizSize, std::max(1.0, (s.z1 - s.z0) / 2));
    const QPen pen = PenOf(*ptr.Pen());
    for (size_t i = 0; i < s.points.size(); ++i) {
        const TChartPoint& pt = s.points[i];
        const QColor color = ptr.Color != QR::clDefault ? ColorOf(ptr.Color) : PointColor(*s.model, pt, s.first + i);
        solids.Extrude(PointerOutline(ptr.Style, Map(s, pt.x, pt.y), ptr.HorizSize, ptr.VertSize), middle - half,
                       middle + half, color, pen);
    }
}

void ChartScene::AddSolids(ChartSolids& solids, const Shown& s)
{
    const TChartSeries& m = *s.model;
    switch (s.kind) {
    case QRC::skBar:
    case QRC::skHBar: AddBarSolids(solids, s); break;
    case QRC::skLine:
    case QRC::skArea: {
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
            for (qsizetype i = lower.size() - 1; i >= 0; --i)
                outline << lower[i];
            solids.Extrude(outline, s.z0, s.z1, QBrush(color, BrushStyleOf(area.AreaBrush)), PenOf(*area.LinePen()));
        }
        AddPointerSolids(solids, s);
        break;
    }
    case QRC::skPoint: AddPointerSolids(solids, s); break;
    case QRC::skGantt: {
        const double half = std::max(1, m.Pointer()->VertSize);
        for (size_t i = 0; i < s.points.size(); ++i) {
            const TChartPoint& pt = s.points[i];
            const QPointF a = Map(s, pt.x, pt.y), b = Map(s, pt.z, pt.y);
            const QRectF r = QRectF(QPointF(a.x(), a.y() - half), QPointF(b.x(), b.y() + half)).normalized();
            solids.Extrude(QPolygonF(r).mid(0, 4), s.z0, s.z1, PointColor(m, pt, s.first + i),
                           PenOf(*m.Pointer()->Pen()));
        }
        break;
    }
    default: break;
    }
}

// A pie's circle in the plot, and the point of its rim at `degrees` (Qt's angles run clockwise
// from twelve o'clock) around `centre`.
struct PieCircle {
    QPointF centre;
    double radius = 0;
    QPointF Rim(const QPointF& around, double degrees) const
    {
        const double a = degrees * std::numbers::pi / 180;
        return QPointF(around.x() + radius * std::sin(a), around.y() - radius * std::cos(a));
    }
};

PieCircle PieCircleOf(const QPieSeries& series, const QRectF& plot)
{
    return {QPointF(plot.left() + plot.width() * series.horizontalPosition(),
                    plot.top() + plot.height() * series.verticalPosition()),
            series.pieSize() * std::min(plot.width(), plot.height()) / 2};
}

void ChartScene::FitCustomPies()
{
    const QRectF area = FQChart->plotArea();
    const double fit = std::min(area.width(), area.height()) / 2;
    for (const Shown& s : FShown)
        if (auto* series = qobject_cast<QPieSeries*>(s.qt)) {
            const auto* pie = static_cast<const TPieSeries*>(s.model);
            if (const int radius = std::max(pie->CustomXRadius, pie->CustomYRadius); radius > 0 && fit > 0)
                series->setPieSize(std::min(1.0, radius / fit));
        }
}

double ChartScene::PieRadius(const TChartSeries& model) const
{
    for (const Shown& s : FShown)
        if (auto* series = qobject_cast<QPieSeries*>(s.qt); series && s.model == &model)
            return PieCircleOf(*series, FQChart->plotArea()).radius;
    return 0;
}

void ChartScene::DrawPies3D(QPainter& p)
{
    ChartSolids solids(FView);
    const QRectF plot = FQChart->plotArea().translated(FQChart->pos());
    for (const Shown& s : FShown) {
        auto* series = qobject_cast<QPieSeries*>(s.qt);
        if (!series)
            continue;
        const PieCircle circle = PieCircleOf(*series, plot);
        const QPointF centre = circle.centre;
        const QPen pen = PenOf(*static_cast<const TPieSeries*>(s.model)->PiePen());
        const QList<QPieSlice*> slices = series->slices();
        for (qsizetype i = 0; i < slices.size(); ++i) {
            const QPieSlice* slice = slices[i];
            const QPointF c = slice->isExploded()
                                  ? centre
                                        + (circle.Rim(centre, slice->startAngle() + slice->angleSpan() / 2) - centre)
                                              * slice->explodeDistanceFactor()
                                  : centre;
            QPolygonF outline;
            if (slice->angleSpan() < 359.9)
                outline << c;
            const int steps = std::max(2, static_cast<int>(std::ceil(slice->angleSpan() / 4)));
            for (int k = 0; k <= steps; ++k)
                outline << circle.Rim(c, slice->startAngle() + slice->angleSpan() * k / steps);
            const QBrush brush = size_t(i) < s.sliceBrushes.size() ? s.sliceBrushes[size_t(i)] : QBrush(Qt::gray);
            solids.Extrude(outline, 0, FDepth, brush, pen, 130, 130);
        }
    }
    solids.Draw(p);
}

void ChartScene::DrawMarks(QPainter& p, const Shown& s)
{
    if (!s.model->MarksVisible() || s.kind == QRC::skShape)
        return;
    if (s.IsPie()) {
        // Under perspective the pie's marks stand upright at the middle of their slices' rims.
        auto* series = qobject_cast<QPieSeries*>(s.qt);
        if (!Perspective() || !series)
            return;
        const PieCircle circle = PieCircleOf(*series, FView.Plot());
        for (const QPieSlice* slice : series->slices()) {
            const QPointF rim = circle.Rim(circle.centre, slice->startAngle() + slice->angleSpan() / 2);
            DrawMark(p, *s.model->Marks(), slice->label(), FView.Map(rim.x(), rim.y(), 0));
        }
        return;
    }
    const double total = s.Total();
    for (size_t i = 0; i < s.points.size(); ++i) {
        const TChartPoint& pt = s.points[i];
        QPointF at = Map(s, pt.x, pt.y);
        if (s.kind == QRC::skGantt)
            at = (Map(s, pt.x, pt.y) + Map(s, pt.z, pt.y)) / 2;
        else if (s.kind == QRC::skArrows)
            at = Map(s, pt.z, pt.v);
        else if (s.IsBar() && !s.base.empty())
            at = Map(s, pt.x, s.base[i] + pt.y * s.scale[i]);
        // In 3D the marks stand upright where their points land.
        if (FView.Is3D())
            at = FView.Map(at.x(), at.y(), s.z0);
        DrawMark(p, *s.model->Marks(), MarkText(*s.model, pt, total), at);
    }
}

void ChartScene::DrawOverlay(QPainter& p, const QRectF& plot)
{
    p.save();
    if (FChart.ClipPoints)
        p.setClipRect(FView.Is3D() ? FView.Bounds() : plot);
    const bool solid = FView.Is3D();
    if (solid) {
        ChartSolids solids(FView);
        for (const Shown& s : FShown)
            AddSolids(solids, s);
        solids.Draw(p);
    }
    // What stays flat stands on its series' front plane.
    const QTransform flat = p.transform();
    for (const Shown& s : FShown) {
        const TChartSeries& m = *s.model;
        if (solid)
            p.setTransform(FView.Plane(s.z0) * flat);
        switch (s.kind) {
        case QRC::skBar:
        case QRC::skHBar:
            if (!solid)
                DrawBars(p, s);
            break;
        case QRC::skLine:
        case QRC::skArea:
        case QRC::skPoint:
            if (const auto* area = qobject_cast<const TAreaSeries*>(&m); area && area->AreaLinesPen()->Visible) {
                p.setPen(PenOf(*area->AreaLinesPen()));
                for (size_t i = 0; i < s.points.size(); ++i)
                    p.drawLine(Map(s, s.points[i].x, s.below.empty() ? BaseLine(s) : s.below[i]),
                               Map(s, s.points[i].x, s.points[i].y));
            }
            DrawPointers(p, s);
            break;
        case QRC::skGantt: {
            if (solid)
                break;
            const auto& gantt = static_cast<const TGanttSeries&>(m);
            const double half = std::max(1, gantt.Pointer()->VertSize);
            p.setPen(PenOf(*gantt.ConnectingPen()));
            for (const TChartPoint& pt : s.points) {
                // the next task's index comes from the data: checked before it becomes an integer
                if (!(pt.v >= 0 && pt.v < double(s.points.size())))
                    continue;
                const auto next = static_cast<size_t>(pt.v);
                if (next != size_t(&pt - s.points.data())) {
                    const TChartPoint& to = s.points[next];
                    p.drawLine(Map(s, pt.z, pt.y), Map(s, to.x, to.y));
                }
            }
            p.setPen(PenOf(*gantt.Pointer()->Pen()));
            for (size_t i = 0; i < s.points.size(); ++i) {
                const TChartPoint& pt = s.points[i];
                const QPointF a = Map(s, pt.x, pt.y), b = Map(s, pt.z, pt.y);
                p.setBrush(PointColor(m, pt, s.first + i));
                p.drawRect(QRectF(QPointF(a.x(), a.y() - half), QPointF(b.x(), b.y() + half)).normalized());
            }
            break;
        }
        case QRC::skArrows: {
            const auto& arrows = static_cast<const TArrowSeries&>(m);
            for (size_t i = 0; i < s.points.size(); ++i) {
                const TChartPoint& pt = s.points[i];
                const QColor c = PointColor(m, pt, s.first + i);
                QPen pen = PenOf(*arrows.Pointer()->Pen(), QColorToColor(c));
                p.setPen(pen);
                p.setBrush(c);
                DrawArrow(p, Map(s, pt.x, pt.y), Map(s, pt.z, pt.v), arrows.ArrowWidth(), arrows.ArrowHeight());
            }
            break;
        }
        case QRC::skBubbel:
            p.setPen(PenOf(*m.Pointer()->Pen()));
            for (size_t i = 0; i < s.points.size(); ++i) {
                const TChartPoint& pt = s.points[i];
                const QPointF c = Map(s, pt.x, pt.y);
                const double r = std::abs(Map(s, pt.x, pt.y + pt.z).y() - c.y());
                p.setBrush(PointColor(m, pt, s.first + i));
                DrawPointer(p, m.Pointer()->Style, c, r, r);
            }
            break;
        case QRC::skShape: {
            const auto& shape = static_cast<const TChartShape&>(m);
            const QRectF box = QRectF(Map(s, shape.X0(), shape.Y0()), Map(s, shape.X1(), shape.Y1())).normalized();
            p.setPen(PenOf(*shape.Pen()));
            p.setBrush(shape.Transparent ? QBrush(Qt::NoBrush) : QBrush(ColorOf(shape.DrawColor())));
            DrawShapeFigure(p, shape.Style, box);
            if (!shape.Text.isEmpty()) {
                p.setFont(FontOf(*shape.Font()));
                p.setPen(ColorOf(shape.Font()->Color()));
                const Qt::Alignment align = shape.Alignment == QR::taLeftJustify    ? Qt::AlignLeft
                                            : shape.Alignment == QR::taRightJustify ? Qt::AlignRight
                                                                                    : Qt::AlignHCenter;
                const QString text = shape.Text.join(QLatin1Char('\n'));
                if (Perspective()) {
                    // Upright where the shape's middle lands.
                    const QPointF at = FView.Map(box.center().x(), box.center().y(), s.z0);
                    const QTransform turned = p.transform();
                    p.setTransform(flat);
                    p.drawText(QRectF(at.x() - box.width() / 2, at.y() - box.height() / 2, box.width(), box.height())
                                   .adjusted(2, 2, -2, -2),
                               align | Qt::AlignVCenter, text);
                    p.setTransform(turned);
                } else {
                    p.drawText(box.adjusted(2, 2, -2, -2), align | Qt::AlignVCenter, text);
                }
            }
            break;
        }
        default: break;
        }
    }
    p.setTransform(flat);
    for (const Shown& s : FShown) {
        if (s.model->Marks()->Clip)
            p.setClipRect(solid ? FView.Bounds() : plot);
        else
            p.setClipping(false);
        DrawMarks(p, s);
    }
    p.restore();
}

void ChartScene::PlaceInDepth()
{
    // Side-by-side and stacked bars of one direction stand in one row of the depth.
    std::vector<int> row(FShown.size(), -1);
    int rows = 0, bars[2] = {-1, -1};
    for (size_t i = 0; i < FShown.size(); ++i) {
        const Shown& s = FShown[i];
        if (s.IsPie())
            continue;
        if (s.IsBar()) {
            int& shared = bars[s.kind == QRC::skHBar ? 1 : 0];
            if (shared < 0)
                shared = rows++;
            row[i] = shared;
        } else {
            row[i] = rows++;
        }
    }
    for (size_t i = 0; i < FShown.size(); ++i) {
        Shown& s = FShown[i];
        if (row[i] < 0) {
            s.z0 = 0;
            s.z1 = FView.Depth();
        } else {
            s.z0 = FView.Depth() * row[i] / rows;
            s.z1 = FView.Depth() * (row[i] + 1) / rows;
        }
    }
}

// The values of an axis's labels, in order.
std::vector<double> LabelValues(QAbstractAxis* axis, double min, double max)
{
    std::vector<double> values;
    if (auto* category = qobject_cast<QCategoryAxis*>(axis)) {
        for (const QString& label : category->categoriesLabels())
            values.push_back(category->endValue(label));
    } else if (min > 0 && max > min) {
        for (double v = std::pow(10.0, std::ceil(std::log10(min) - 1e-9)); v <= max * (1 + 1e-9); v *= 10)
            values.push_back(v);
    }
    std::sort(values.begin(), values.end());
    return values;
}

// Where value `v` stands along the axis in the plot.
double AxisPosition(const Axis& a, double v, const QRectF& plot)
{
    double t = a.model->Logarithmic ? (std::log10(v) - std::log10(a.min)) / (std::log10(a.max) - std::log10(a.min))
                                    : (v - a.min) / (a.max - a.min);
    if (a.model->Inverted)
        t = 1 - t;
    return a.vertical ? plot.bottom() - t * plot.height() : plot.left() + t * plot.width();
}

// The plot's edge the axis runs along, and which way is out of the plot (-1 or 1).
double AxisEdge(const Axis& a, const QRectF& plot)
{
    return a.side == Qt::AlignLeft    ? plot.left()
           : a.side == Qt::AlignRight ? plot.right()
           : a.side == Qt::AlignTop   ? plot.top()
                                      : plot.bottom();
}

double AxisOut(const Axis& a)
{
    return a.side == Qt::AlignLeft || a.side == Qt::AlignTop ? -1 : 1;
}

void ChartScene::DrawAxes(QPainter& p, const QRectF& plot)
{
    p.save();
    for (const Axis& a : FAxes) {
        if (!a.qt || !a.qt->isVisible())
            continue;
        const TChartAxis& m = *a.model;
        const bool log = m.Logarithmic;
        const auto at = [&](double v) { return AxisPosition(a, v, plot); };
        const double edge = AxisEdge(a, plot), out = AxisOut(a);
        const auto tick = [&](double v, double from, double to) {
            const double c = at(v);
            if (a.vertical)
                p.drawLine(QPointF(edge + out * from, c), QPointF(edge + out * to, c));
            else
                p.drawLine(QPointF(c, edge + out * from), QPointF(c, edge + out * to));
        };
        const std::vector<double> majors = LabelValues(a.qt, a.min, a.max);
        // Minor ticks and the minor grid between the labels (and beyond them to the ends).
        std::vector<double> minors;
        if (m.MinorTickCount > 0 && majors.size() >= 2 && !log) {
            const double step = majors[1] - majors[0];
            for (double v = majors[0] - step; v <= majors.back() + step / 2; v += step)
                for (int k = 1; k <= m.MinorTickCount; ++k) {
                    const double minor = v + step * k / (m.MinorTickCount + 1);
                    if (minor >= std::min(a.min, a.max) && minor <= std::max(a.min, a.max))
                        minors.push_back(minor);
                }
        }
        if (!log && m.MinorGrid()->Visible && !minors.empty()) {
            p.setPen(PenOf(*m.MinorGrid()));
            for (const double v : minors)
                tick(v, 0, -(a.vertical ? plot.width() : plot.height()));
        }
        if (m.MinorTicks()->Visible && m.MinorTickLength > 0) {
            p.setPen(PenOf(*m.MinorTicks()));
            for (const double v : minors)
                tick(v, 0, m.MinorTickLength);
        }
        if (m.Ticks()->Visible && m.TickLength > 0) {
            p.setPen(PenOf(*m.Ticks()));
            for (const double v : majors)
                tick(v, 0, m.TickLength);
        }
        if (m.TicksInner()->Visible && m.TickInnerLength > 0) {
            p.setPen(PenOf(*m.TicksInner()));
            for (const double v : majors)
                tick(v, 0, -m.TickInnerLength);
        }
        if (m.Axis()->Visible) {
            p.setPen(PenOf(*m.Axis()));
            if (a.vertical)
                p.drawLine(QPointF(edge, plot.top()), QPointF(edge, plot.bottom()));
            else
                p.drawLine(QPointF(plot.left(), edge), QPointF(plot.right(), edge));
        }
    }
    p.restore();
}

void ChartScene::RenderScene(QPainter& p, const QSizeF& size)
{
    const QRectF all(QPointF(0, 0), size);
    const QRectF plot = FQChart->plotArea().translated(FQChart->pos());
    // In 3D the axes and grid stand on the plot's front; the labels stay upright.
    p.save();
    if (FView.Is3D())
        p.setTransform(FView.Plane(0), true);
    FScene.render(&p, all, all, Qt::IgnoreAspectRatio);
    DrawAxes(p, plot);
    p.restore();
    DrawAxisTexts(p, plot);
}

void ChartScene::DrawAxisTexts(QPainter& p, const QRectF& plot)
{
    p.save();
    for (const Axis& a : FAxes) {
        if (!a.qt || !a.qt->isVisible())
            continue;
        const TChartAxis& m = *a.model;
        const double edge = AxisEdge(a, plot), out = AxisOut(a);
        const double gap = std::max(0, m.TickLength) + kLabelGap;
        // Text placed out from `at` on the axis's side, upright.
        const auto place = [&](const QString& text, const QFont& font, double along, double away, int angle,
                               bool centred = false) {
            const QPointF flat = a.vertical ? QPointF(edge + out * away, along) : QPointF(along, edge + out * away);
            const QPointF at = FView.Map(flat.x(), flat.y(), 0);
            const QFontMetricsF fm(font);
            const QSizeF size(fm.horizontalAdvance(text), fm.height());
            QRectF box(QPointF(0, 0), size);
            if (centred)
                box.moveCenter(QPointF(0, 0));
            else if (a.vertical)
                box.moveTopLeft(QPointF(out < 0 ? -size.width() : 0, -size.height() / 2));
            else
                box.moveTopLeft(QPointF(-size.width() / 2, out < 0 ? -size.height() : 0));
            p.save();
            p.translate(at);
            p.rotate(-angle);
            p.setFont(font);
            p.drawText(box, Qt::AlignCenter, text);
            p.restore();
            return a.vertical ? size.width() : size.height();
        };
        double widest = 0;
        if (m.Labels && m.LabelStyle != QRC::talNone) {
            p.setPen(ColorOf(m.LabelsFont()->Color()));
            const QFont font = FontOf(*m.LabelsFont());
            const auto at = [&](double v) { return AxisPosition(a, v, plot); };
            if (auto* category = qobject_cast<QCategoryAxis*>(a.qt)) {
                for (const QString& label : category->categoriesLabels())
                    widest = std::max(widest, place(label, font, at(category->endValue(label)), gap, m.LabelsAngle));
            } else {
                for (const double v : LabelValues(a.qt, a.min, a.max))
                    widest = std::max(widest, place(QString::number(v, 'g'), font, at(v), gap, m.LabelsAngle));
            }
        }
        if (!m.Title()->Caption.isEmpty()) {
            p.setPen(ColorOf(m.Title()->Font()->Color()));
            const QFont font = FontOf(*m.Title()->Font());
            const double middle = a.vertical ? plot.center().y() : plot.center().x();
            place(m.Title()->Caption, font, middle, gap + widest + 4 + QFontMetricsF(font).height() / 2,
                  a.vertical ? (out < 0 ? 90 : 270) : 0, true);
        }
    }
    p.restore();
}

void ChartScene::Draw(QPainter& p, const QRectF& rect)
{
    if (rect.width() < 4 || rect.height() < 4)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QRectF inner = DrawPanel(FChart, p, rect);
    inner.adjust(inner.width() * FChart.MarginLeft / 100.0, inner.height() * FChart.MarginTop / 100.0,
                 -inner.width() * FChart.MarginRight / 100.0, -inner.height() * FChart.MarginBottom / 100.0);
    const double titleHeight = TitleHeight(*FChart.TitleFormat(), FChart.Title());
    const double footHeight = TitleHeight(*FChart.FootFormat(), FChart.Foot());
    DrawTitle(*FChart.TitleFormat(), FChart.Title(), p, QRectF(inner.left(), inner.top(), inner.width(), titleHeight));
    DrawTitle(*FChart.FootFormat(), FChart.Foot(), p,
              QRectF(inner.left(), inner.bottom() - footHeight, inner.width(), footHeight));
    inner.adjust(0, titleHeight, 0, -footHeight);
    if (inner.width() < 8 || inner.height() < 8) {
        p.restore();
        return;
    }

    Collect();
    Stack();
    FQChart = new QChart;
    FScene.addItem(FQChart);
    FQChart->setAnimationOptions(QChart::NoAnimation);
    FQChart->setBackgroundVisible(false);
    FQChart->setPlotAreaBackgroundVisible(false);
    FQChart->setBackgroundRoundness(0);
    // Room for the halves of the labels at the ends of the axes, and in 3D for the depth.
    const bool axes = FShown.empty()
                      || std::any_of(FShown.begin(), FShown.end(), [](const Shown& s) { return !s.IsPie(); });
    if (FChart.View3D())
        FDepth = std::round(std::min(inner.width(), inner.height()) * std::clamp(FChart.Chart3DPercent, 0, 100)
                            / 200.0);
    const int depth = axes ? static_cast<int>(FDepth) : 0;
    // Long ticks push the labels out: the room Qt keeps for them grows by as much.
    int beyond[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        if (FAxes[i].used || FAxes[i].mirrorOf >= 0)
            beyond[i] = std::max(0, FAxes[i].model->TickLength + kLabelGap - kQtLabelGap);
    FQChart->setMargins(
        QMargins(2 + beyond[kLeft], 8 + depth + beyond[kTop], 12 + depth + beyond[kRight], 2 + beyond[kBottom]));
    FQChart->layout()->setContentsMargins(0, 0, 0, 0);
    const QRectF whole(QPointF(0, 0), inner.size());
    FQChart->setGeometry(whole);
    Ranges(inner.size() * 0.8);
    BuildAxes(inner.size() * 0.8);
    BuildSeries();
    StyleLegend();
    FQChart->setGeometry(PlaceLegend(whole));
    FQChart->layout()->invalidate();
    FQChart->layout()->activate();
    bool refit = false;
    for (Axis& a : FAxes)
        refit = FitLabels(a, FQChart->plotArea()) || refit;
    if (refit) {
        FQChart->layout()->invalidate();
        FQChart->layout()->activate();
    }
    FitCustomPies();
    const QRectF plot = FQChart->plotArea().translated(FQChart->pos());
    FView = ChartProjection(FChart, plot, whole, FDepth);
    PlaceInDepth();

    p.translate(inner.topLeft());
    if (FChart.BackImageInside)
        DrawBackImage(FChart, p, plot);
    if (axes)
        DrawWalls(p, plot);
    if (FView.Is3D())
        DrawPies3D(p);
    RenderScene(p, inner.size());
    DrawOverlay(p, plot);
    DrawLegend(p);
    p.restore();
}

} // namespace

void DrawChart(const TDBChart& chart, QPainter& painter, const QRectF& rect, const TChartPointOverride& values)
{
    ChartScene(chart, values).Draw(painter, rect);
}

double PieRadiusInUse(const TDBChart& chart, const TChartSeries& pie, const QSizeF& size)
{
    const TChartPointOverride none;
    ChartScene scene(chart, none);
    QPicture picture;
    QPainter painter(&picture);
    scene.Draw(painter, QRectF(QPointF(0, 0), size));
    painter.end();
    return scene.PieRadius(pie);
}

QPicture ChartPicture(const TDBChart& chart, const QSizeF& size, const TChartPointOverride& values)
{
    QPicture picture;
    QPainter painter(&picture);
    DrawChart(chart, painter, QRectF(QPointF(0, 0), size), values);
    painter.end();
    return picture;
}
