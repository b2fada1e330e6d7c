// Bars, upright and lying: side by side, stacked or stacked to 100 %, in their styles, flat or
// as solids of the 3D view.
#include "engine/chart/QRChartDrawing.h"
#include "engine/chart/QRChartScene.h"
#include <QLinearGradient>
#include <QPainter>

namespace chartdraw {

// Sets each bar series' slot and, when stacking, its per-point base and scale. Bars of one
// orientation share one mode, and that mode is taken from the first of them in FShown.
void ChartScene::StackBars()
{
    // Side-by-side and stacked bars of each orientation.
    for (const bool horizontal : {false, true}) {
        // Vertical bars and horizontal (skHBar) bars are grouped and stacked apart from each
        // other.
        std::vector<Shown*> bars;
        for (Shown& s : FShown)
            if (s.IsBar() && (s.kind == QRC::skHBar) == horizontal)
                bars.push_back(&s);
        if (bars.empty())
            continue;
        const auto* first = static_cast<const TCustomBarSeries*>(bars.front()->model);
        const QRC::TMultiBar mode = first->MultiBar;
        std::vector<double> sums, totals;
        // For stacking to 100 %, totals[i] sums the absolute values at point index i over all
        // series. Points are matched by index, not by x.
        if (mode == QRC::mbStacked100)
            for (const Shown* s : bars)
                for (size_t i = 0; i < s->points.size(); ++i) {
                    if (totals.size() <= i)
                        totals.resize(i + 1, 0);
                    totals[i] += std::abs(s->points[i].y);
                }
        for (size_t k = 0; k < bars.size(); ++k) {
            Shown& s = *bars[k];
            // Side by side, series k takes slot k of bars.size(). In the other modes every series
            // fills the one whole slot.
            s.slotCount = mode == QRC::mbSide ? static_cast<int>(bars.size()) : 1;
            s.slot = mode == QRC::mbSide ? static_cast<int>(k) : 0;
            // Only the stacked modes assign base and scale. Otherwise both stay as they were, and
            // BarBoxes treats an empty base as unstacked.
            if (mode == QRC::mbStacked || mode == QRC::mbStacked100) {
                s.base.assign(s.points.size(), 0);
                s.scale.assign(s.points.size(), 1);
                for (size_t i = 0; i < s.points.size(); ++i) {
                    if (sums.size() <= i)
                        sums.resize(i + 1, 0);
                    // Example: values 30 and 10 at one index give a total of 40 and a scale of
                    // 2.5. The first bar runs 0 to 75 and the second 75 to 100. A zero total gives
                    // a scale of 0, so those bars are flat.
                    if (mode == QRC::mbStacked100)
                        s.scale[i] = totals[i] == 0 ? 0 : 100 / totals[i];
                    s.base[i] = sums[i];
                    // The running sum is the next series' base, so the order of FShown sets the
                    // order of the stack.
                    sums[i] += s.points[i].y * s.scale[i];
                }
            }
        }
    }
}

// Starts from the gap between the first two x values and lowers it to any smaller positive gap
// later on. For example, x 0, 4, 6 gives 4 and then 2. With fewer than two points the result is 1.
double PointSpacing(std::span<const TChartPoint> points)
{
    double spacing = 1;
    for (size_t i = 1; i < points.size(); ++i) {
        const double d = std::abs(points[i].x - points[i - 1].x);
        if (d > 0)
            spacing = i == 1 ? d : std::min(spacing, d);
    }
    return spacing;
}

std::vector<ChartScene::BarBox> ChartScene::BarBoxes(const Shown& s) const
{
    const auto* bar = static_cast<const TCustomBarSeries*>(s.model);
    // The spacing of the points: bars take their width percent of it.
    const double spacing = s.barSpans.empty() ? PointSpacing(s.points) : s.barSpacing;
    const double width = spacing * bar->BarWidthPercent / 100.0;
    // Example: spacing 1 at 70 % gives a width of 0.7. With two series side by side, each bar is
    // 0.35 wide.
    const double each = width / s.slotCount;
    std::vector<BarBox> boxes;
    for (size_t i = 0; i < s.points.size(); ++i) {
        const TChartPoint& pt = s.points[i];
        double x0 = pt.x, x1 = pt.x;
        // A stacked bar starts at its base. Otherwise it starts at the series origin when
        // UseOrigin is set, or else at the base line.
        double from = s.base.empty() ? (bar->UseOrigin ? bar->Origin : BaseLine(s)) : s.base[i];
        double to = s.base.empty() ? pt.y : s.base[i] + pt.y * s.scale[i];
        // A span replaces the point's x range and both value ends. The extra x1 - x0 widens the
        // bar beyond its slot.
        if (!s.barSpans.empty()) {
            const Shown::BarSpan& span = s.barSpans[i];
            x0 = span.x0;
            x1 = span.x1;
            from = span.from;
            to = span.to;
        }
        // Continuing the example, slot 1 at x = 3 gives left = 3 - 0.35 + 0.35 = 3.0, so the bar
        // covers 3.0 to 3.35 before OffsetPercent moves it.
        const double left = x0 - width / 2 + each * s.slot + each * bar->OffsetPercent / 100.0;
        // Both corners go through Map, so the rectangle may be inverted in pixels. The up flag
        // records whether the value rose above its start.
        boxes.push_back({QRectF(Map(s, left, from), Map(s, left + each + (x1 - x0), to)),
                         PointColor(*bar, pt, s.Index(i)), to >= from});
    }
    return boxes;
}

void ChartScene::DrawBars(QPainter& p, const Shown& s)
{
    const auto* bar = static_cast<const TCustomBarSeries*>(s.model);
    p.setPen(PenOf(*bar->BarPen()));
    for (const BarBox& box : BarBoxes(s)) {
        p.setBrush(box.color);
        // The swap flag turns data bars sideways, so vertical means not swapped. The pen is set
        // once for every bar, and the brush for each one.
        DrawBar(p, bar->BarStyle, box.rect, !s.swap, box.up);
    }
}

void ChartScene::AddBarSolids(ChartSolids& solids, const Shown& s)
{
    const auto* bar = static_cast<const TCustomBarSeries*>(s.model);
    const bool vertical = !s.swap;
    const QPen pen = PenOf(*bar->BarPen());
    // These are passed to the solids as the top and side shade values. Without Dark3D both are
    // 100.
    const int top = bar->Dark3D ? 130 : 100, side = bar->Dark3D ? 160 : 100;
    for (const BarBox& box : BarBoxes(s)) {
        const QRectF r = box.rect.normalized();
        QBrush brush(box.color);
        // Sections across the bar: (across, depth) around its middle.
        const double u0 = vertical ? r.left() : r.top(), u1 = vertical ? r.right() : r.bottom();
        // The base is the end the bar grows from and the tip is the end its value reaches, swapped
        // when the bar points down or left.
        const double base = vertical ? (box.up ? r.bottom() : r.top()) : (box.up ? r.left() : r.right());
        const double tip = vertical ? (box.up ? r.top() : r.bottom()) : (box.up ? r.right() : r.left());
        const QPointF centre((u0 + u1) / 2, (s.z0 + s.z1) / 2);
        // A square and a 24-step circle are the bar's cross-sections. The frustums scale them
        // between base and tip about the centre.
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
            // The gradient brush then extrudes the same box as a plain rectangle.
            [[fallthrough]];
        }
        // A rectangle turned into a polygon repeats its first corner at the end, and mid(0, 4)
        // drops that repeat.
        case QRC::bsRectangle: solids.Extrude(QPolygonF(r).mid(0, 4), s.z0, s.z1, brush, pen, top, side); break;
        case QRC::bsArrow:
            solids.Extrude(BarArrowOutline(r, vertical, box.up), s.z0, s.z1, brush, pen, top, side);
            break;
        case QRC::bsEllipse: solids.Extrude(EllipseOutline(r), s.z0, s.z1, brush, pen, top, side); break;
        // The last two numbers scale the cross-section at the base and at the tip, so a pyramid
        // narrows from 1 to 0 and an inverted pyramid widens from 0 to 1.
        case QRC::bsPyramid: solids.Frustum(vertical, base, tip, square, centre, 1, 0, brush, pen, top, side); break;
        case QRC::bsInvPyramid: solids.Frustum(vertical, base, tip, square, centre, 0, 1, brush, pen, top, side); break;
        case QRC::bsCilinder: solids.Frustum(vertical, base, tip, circle, centre, 1, 1, brush, pen, top, side); break;
        case QRC::bsCone: solids.Frustum(vertical, base, tip, circle, centre, 1, 0, brush, pen, top, side); break;
        }
    }
}

} // namespace chartdraw
