// The chart as a Qt Charts scene: grid, lines, areas and pies; series Qt Charts does not draw
// (bars with their origin and styles, Gantt, arrows, bubbles, shapes) stand in it as invisible
// series that place them, and are drawn over the plot area with the marks and pointers. Axis
// lines, ticks and the legend are drawn by us, Qt's own hidden. This file holds the scene's
// steps; the axes, the legend and each family of series kinds have files of their own.
#include "engine/chart/QRChartRenderer.h"
#include "engine/chart/QRChartDrawing.h"
#include "engine/chart/QRChartScene.h"
#include <QGraphicsLayout>
#include <QPainter>
#include <QPicture>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <algorithm>

namespace chartdraw {

namespace {

// These kinds are swapped: their values run along the horizontal axis.
bool IsHorizontalKind(const TChartSeries& s)
{
    return s.SeriesKind() == QRC::skHBar || qobject_cast<const THorizLineSeries*>(&s)
           || qobject_cast<const THorizAreaSeries*>(&s);
}

} // namespace

// Place turns data into the series' chart values, and mapToPosition gives chart-local pixels.
// Adding the chart's position puts the point in the painter's coordinates after Draw's translate.
QPointF ChartScene::Map(const Shown& s, double x, double y) const
{
    return FQChart->mapToPosition(Place(s, x, y), s.qt) + FQChart->pos();
}

// Fills FAxes, then one Shown per active series, cut to the current page by ChartPageRange. An
// axis set to both sides makes the opposite axis mirror the used one, unless the opposite axis is
// already used. Any axis used by a later series loses its mirror in the loop below.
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
        // The poll callback runs once per active series.
        if (FOptions.poll)
            FOptions.poll();
        const std::span<const TChartPoint> all = SeriesPoints(*s, shown.owned, FOptions.values);
        const auto [first, last] = ChartPageRange(FChart.MaxPointsPerPage, FChart.Page, all.size());
        shown.first = first;
        shown.points = all.subspan(first, last - first);
        shown.h = s->HorizAxis == QRC::aTopAxis ? kTop : kBottom;
        shown.v = s->VertAxis == QRC::aRightAxis ? kRight : kLeft;
        if (!shown.IsPie()) {
            // Pies never mark axes as used.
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
    StackBars();
    StackAreas();
}

// Zero clamped into the value axis range, whichever end is larger. Axis 5..20 gives 5, and -10..-2
// gives -2.
double ChartScene::BaseLine(const Shown& s) const
{
    const Axis& values = FAxes[s.swap ? s.h : s.v];
    const double zero = 0;
    return std::clamp(zero, std::min(values.min, values.max), std::max(values.min, values.max));
}

// Feeds every non-pie point into its two axes in placed coordinates, so swapped kinds land on the
// right axes. Pixel paddings are added for pointers. Non-mirrored axes are scaled first, then
// mirrors copy their finished ranges.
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
                // When Stack filled s.base and s.scale, a segment runs from base to base +
                // y·scale: base 10, y 5, scale 1 gives 10..15. Otherwise bars run from the origin
                // or 0. SideMargins widens each bar by half a unit on both sides.
                const double base = s.base.empty() ? (bar->UseOrigin ? bar->Origin : 0) : s.base[i];
                const double top = s.base.empty() ? p.y : s.base[i] + p.y * s.scale[i];
                const double half = bar->SideMargins ? 0.5 : 0;
                add(p.x - half, base);
                add(p.x + half, top);
                break;
            }
            case QRC::skGantt:
                // Each Gantt row takes half a unit above and below its y.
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
            // An area also reaches down to its lower edge, which is the stacked edge or 0, before
            // adding the point itself.
            case QRC::skArea: add(p.x, s.below.empty() ? 0 : s.below[i]); [[fallthrough]];
            default: add(p.x, p.y); break;
            }
        }
        // Pointers and bubbles keep clear of the plot's edges.
        const TSeriesPointer& ptr = *s.model->Pointer();
        if (s.model->HasPointer() && ptr.Visible && ptr.InflateMargins && s.kind != QRC::skGantt
            && s.kind != QRC::skArrows) {
            // Padding in pixels: the pointer size plus 1.
            double hx = ptr.HorizSize + 1, vy = ptr.VertSize + 1;
            if (s.kind == QRC::skBubbel) {
                double most = 0, lo = std::numeric_limits<double>::infinity(), hi = -lo;
                for (const TChartPoint& p : s.points) {
                    most = std::max(most, std::abs(p.z));
                    lo = std::min(lo, p.y - p.z);
                    hi = std::max(hi, p.y + p.z);
                }
                // The bubble pad is the largest z as a fraction of the value span, times the plot
                // height. z 2 over a span of 0..20 in a 300 px plot gives 31 px. An empty or flat
                // span keeps the pointer size.
                hx = hi > lo ? most / (hi - lo) * plot.height() + 1 : hx;
                vy = 1;
            }
            ha.pad = std::max(ha.pad, hx);
            va.pad = std::max(va.pad, vy);
        }
        // Point labels along the axis the points stand on.
        Axis& along = s.swap ? va : ha;
        // The first series on an axis with any labels supplies that axis's labels.
        if (along.texts.empty())
            for (const TChartPoint& p : s.points)
                if (!p.label.isEmpty())
                    along.texts.emplace_back(p.x, p.label);
        const bool dates = s.swap ? s.model->YDateTime : s.model->XDateTime;
        const bool valueDates = s.swap ? s.model->XDateTime : s.model->YDateTime;
        // In both branches the horizontal axis takes XDateTime and the vertical axis takes
        // YDateTime.
        ha.dateTime = ha.dateTime || (s.swap ? valueDates : dates);
        va.dateTime = va.dateTime || (s.swap ? dates : valueDates);
        // The last page keeps the scale of a full page.
        if (FChart.MaxPointsPerPage > 0 && FChart.ScaleLastPage && !s.points.empty()
            && static_cast<int>(s.points.size()) < FChart.MaxPointsPerPage) {
            // Step is the mean x spacing. Three points at 0, 2, 4 with 5 per page give step 2, and
            // x = 8 is added so the range spans a full page.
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
        // Scale is given the axis's pixel length.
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

// Needs FAxes[].qt, so BuildAxes must run first. Pies are not attached to any axis.
void ChartScene::BuildSeries()
{
    for (Shown& s : FShown) {
        if (s.IsPie()) {
            BuildPie(s);
            continue;
        }
        QList<QPointF> points;
        for (const TChartPoint& p : s.points)
            points << Place(s, p.x, p.y);
        if (s.kind == QRC::skLine || s.kind == QRC::skFastLine) {
            s.qt = BuildLine(s, points);
        } else if (s.kind == QRC::skArea) {
            s.qt = BuildArea(s, points);
        } else {
            // Drawn by our own hand over the plot area; the invisible line places it.
            auto* place = new QLineSeries;
            place->append(points);
            place->setPen(QPen(Qt::NoPen));
            s.qt = place;
        }
        // Falls back to Name when Title is empty.
        s.qt->setName(QtChartsText(s.model->Title().isEmpty() ? s.model->Name() : s.model->Title()));
        FQChart->addSeries(s.qt);
        s.qt->attachAxis(FAxes[s.h].qt);
        s.qt->attachAxis(FAxes[s.v].qt);
    }
}

// In 3D the back, left and bottom walls are faces between depth 0 and the full depth. Flat, the
// back wall fills the plot only when coloured, and the left and bottom walls are Size-pixel strips
// just outside it.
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
        // A wall's pen shows only if it has a size or is filled.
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

// Only these kinds have solid forms. Arrows, bubbles and shapes stay flat, and pies are handled by
// DrawPies3D.
void ChartScene::AddSolids(ChartSolids& solids, const Shown& s)
{
    switch (s.kind) {
    case QRC::skBar:
    case QRC::skHBar: AddBarSolids(solids, s); break;
    case QRC::skLine:
    case QRC::skArea:
        AddLineSolids(solids, s);
        AddPointerSolids(solids, s);
        break;
    case QRC::skPoint: AddPointerSolids(solids, s); break;
    case QRC::skGantt: AddGanttSolids(solids, s); break;
    default: break;
    }
}

// Gantt marks sit at the bar's middle, arrow marks at the head, and stacked bar marks at the top
// of their segment.
void ChartScene::DrawMarks(QPainter& p, const Shown& s)
{
    if (!s.model->MarksVisible() || s.kind == QRC::skShape)
        return;
    if (s.IsPie()) {
        DrawPieMarks(p, s);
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

// Solids of all series go into one ChartSolids and are drawn together. Flat parts then follow
// series by series on each series' front plane. Marks come last on the plain transform, clipped
// per series. Bars and Gantt are skipped in 3D because their solids are already drawn.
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
            DrawAreaLines(p, s);
            DrawPointers(p, s);
            break;
        case QRC::skGantt:
            if (!solid)
                DrawGantt(p, s);
            break;
        case QRC::skArrows: DrawArrows(p, s); break;
        case QRC::skBubbel: DrawBubbles(p, s); break;
        case QRC::skShape: DrawShape(p, s, flat); break;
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

// One line for each series with a non-zero tooMany, centred in the plot with a 4 px inset and no
// clipping.
void ChartScene::DrawTooMany(QPainter& p, const QRectF& plot)
{
    QStringList lines;
    for (const Shown& s : FShown)
        if (s.tooMany > 0)
            lines << QStringLiteral("Seria \"%1\" ma za dużo punktów (%2), by ją narysować.")
                         .arg(s.model->Title().isEmpty() ? s.model->Name() : s.model->Title())
                         .arg(s.tooMany);
    if (lines.isEmpty())
        return;
    p.save();
    p.setClipping(false);
    p.setPen(Qt::black);
    p.setFont(FontOf(*FChart.TitleFormat()->Font()));
    p.drawText(plot.adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, lines.join(QLatin1Char('\n')));
    p.restore();
}

// All vertical bars share one row and all horizontal bars another, and every other non-pie series
// gets its own row. Pies span the full depth. With bar, line, bar and depth 40 there are two rows:
// the bars take 0..20 and the line takes 20..40. When only pies are shown, no division happens.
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

// The order matters: data and stacking come first, then ranges, axes, series and legend, then
// layout, label fitting and custom pie sizes. The projection and depth rows are built last, then
// everything is painted. Later paint steps cover earlier ones. Rectangles under 4 px paint
// nothing.
void ChartScene::Draw(QPainter& p, const QRectF& rect)
{
    if (rect.width() < 4 || rect.height() < 4)
        return;
    // The painter as it was, also when a poll stops the drawing.
    struct Saved {
        QPainter& p;
        explicit Saved(QPainter& painter) : p(painter) { p.save(); }
        ~Saved() { p.restore(); }
    } saved(p);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QRectF inner = DrawPanel(FChart, p, rect);
    // Margins are percents of the panel's inner rectangle: MarginLeft 5 on 400 px is 20 px.
    inner.adjust(inner.width() * FChart.MarginLeft / 100.0, inner.height() * FChart.MarginTop / 100.0,
                 -inner.width() * FChart.MarginRight / 100.0, -inner.height() * FChart.MarginBottom / 100.0);
    const double titleHeight = TitleHeight(*FChart.TitleFormat(), FChart.Title());
    const double footHeight = TitleHeight(*FChart.FootFormat(), FChart.Foot());
    DrawTitle(*FChart.TitleFormat(), FChart.Title(), p, QRectF(inner.left(), inner.top(), inner.width(), titleHeight));
    DrawTitle(*FChart.FootFormat(), FChart.Foot(), p,
              QRectF(inner.left(), inner.bottom() - footHeight, inner.width(), footHeight));
    inner.adjust(0, titleHeight, 0, -footHeight);
    // Returns after the titles are drawn, and Saved still restores the painter.
    if (inner.width() < 8 || inner.height() < 8)
        return;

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
    // A chart of only pies keeps no depth margin.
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
    // Ranges and BuildAxes work from 0.8 of the inner size, since the plot area is not known until
    // layout.
    Ranges(inner.size() * 0.8);
    if (FOptions.thin)
        Thin(inner.size());
    BuildAxes(inner.size() * 0.8);
    BuildSeries();
    StyleLegend();
    // Placing the legend changes the geometry, so the layout is activated again before plotArea is
    // read.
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
    // The plot in the painter's coordinates after the translate below.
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
    DrawTooMany(p, plot);
    DrawLegend(p);
}

} // namespace chartdraw

// A new scene for each call.
void DrawChart(const TDBChart& chart, QPainter& painter, const QRectF& rect, const TChartDrawOptions& options)
{
    chartdraw::ChartScene(chart, options).Draw(painter, rect);
}

// Draws the whole chart into a discarded QPicture only to run the layout, then reads the pie's
// radius while the scene is still alive. Returns 0 when the pie is not shown.
double PieRadiusInUse(const TDBChart& chart, const TChartSeries& pie, const QSizeF& size)
{
    const TChartDrawOptions none;
    chartdraw::ChartScene scene(chart, none);
    QPicture picture;
    QPainter painter(&picture);
    scene.Draw(painter, QRectF(QPointF(0, 0), size));
    painter.end();
    return scene.PieRadius(pie);
}

QPicture ChartPicture(const TDBChart& chart, const QSizeF& size, const TChartDrawOptions& options)
{
    QPicture picture;
    QPainter painter(&picture);
    // The painter is ended before returning, so the picture holds the whole recording.
    DrawChart(chart, painter, QRectF(QPointF(0, 0), size), options);
    painter.end();
    return picture;
}
