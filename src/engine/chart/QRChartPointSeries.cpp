// Points and the kinds drawn with their pointer: pointers flat or as solids of the 3D view,
// Gantt bars with their connecting lines, arrows and bubbles.
#include "engine/chart/QRChartDrawing.h"
#include "engine/chart/QRChartScene.h"
#include <QPainter>
#include <algorithm>

namespace chartdraw {

namespace {

// Pointer figures that stand as solids in the 3D view.
bool SolidPointer(const TSeriesPointer& ptr)
{
    // Only these five figures become solids, and only with Draw3D. Every other style stays flat.
    switch (ptr.Style) {
    case QRC::psRectangle:
    case QRC::psCircle:
    case QRC::psTriangle:
    case QRC::psDownTriangle:
    case QRC::psDiamond: return ptr.Draw3D;
    default: return false;
    }
}

// `hx` and `hy` are half extents of a box centred on `at`: hx 4 and hy 3 at (10,10) give the box
// (6,7) to (14,13). A QPolygonF made from a QRectF repeats its first corner, so mid(0, 4) keeps
// the four corners.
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

} // namespace

// Skips exactly the pointers that AddPointerSolids turns into solids in 3D, so each pointer is
// drawn once. A set pointer colour overrides the per-point colours.
void ChartScene::DrawPointers(QPainter& p, const Shown& s)
{
    const TSeriesPointer& ptr = *s.model->Pointer();
    if (!ptr.Visible || (FView.Is3D() && SolidPointer(ptr)))
        return;
    p.setPen(PenOf(*ptr.Pen()));
    for (size_t i = 0; i < s.points.size(); ++i) {
        const TChartPoint& pt = s.points[i];
        p.setBrush(ptr.Color != QR::clDefault ? ColorOf(ptr.Color) : PointColor(*s.model, pt, s.Index(i)));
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
        const QColor color = ptr.Color != QR::clDefault ? ColorOf(ptr.Color) : PointColor(*s.model, pt, s.Index(i));
        solids.Extrude(PointerOutline(ptr.Style, Map(s, pt.x, pt.y), ptr.HorizSize, ptr.VertSize), middle - half,
                       middle + half, color, pen);
    }
}

// Connecting lines are drawn first, so the bars paint over them. Each line runs from this bar's
// end (z, y) to the next bar's start (x, y).
void ChartScene::DrawGantt(QPainter& p, const Shown& s)
{
    const auto& gantt = static_cast<const TGanttSeries&>(*s.model);
    // Half the bar height in pixels, at least 1.
    const double half = std::max(1, gantt.Pointer()->VertSize);
    p.setPen(PenOf(*gantt.ConnectingPen()));
    for (const TChartPoint& pt : s.points) {
        // the next task's index comes from the data: checked before it becomes an integer
        if (!(pt.v >= 0 && pt.v < double(s.points.size())))
            continue;
        const auto next = static_cast<size_t>(pt.v);
        // The point's own index, found by pointer arithmetic. A task pointing to itself gets no
        // line.
        if (next != size_t(&pt - s.points.data())) {
            const TChartPoint& to = s.points[next];
            p.drawLine(Map(s, pt.z, pt.y), Map(s, to.x, to.y));
        }
    }
    p.setPen(PenOf(*gantt.Pointer()->Pen()));
    for (size_t i = 0; i < s.points.size(); ++i) {
        const TChartPoint& pt = s.points[i];
        const QPointF a = Map(s, pt.x, pt.y), b = Map(s, pt.z, pt.y);
        p.setBrush(PointColor(gantt, pt, s.Index(i)));
        // Normalised so a bar whose end lies before its start still has a positive size.
        p.drawRect(QRectF(QPointF(a.x(), a.y() - half), QPointF(b.x(), b.y() + half)).normalized());
    }
}

// The same rectangles as DrawGantt, extruded over the series' row. In 3D DrawOverlay skips
// DrawGantt, so no connecting lines are drawn there.
void ChartScene::AddGanttSolids(ChartSolids& solids, const Shown& s)
{
    const TChartSeries& m = *s.model;
    const double half = std::max(1, m.Pointer()->VertSize);
    for (size_t i = 0; i < s.points.size(); ++i) {
        const TChartPoint& pt = s.points[i];
        const QPointF a = Map(s, pt.x, pt.y), b = Map(s, pt.z, pt.y);
        const QRectF r = QRectF(QPointF(a.x(), a.y() - half), QPointF(b.x(), b.y() + half)).normalized();
        solids.Extrude(QPolygonF(r).mid(0, 4), s.z0, s.z1, PointColor(m, pt, s.Index(i)), PenOf(*m.Pointer()->Pen()));
    }
}

void ChartScene::DrawArrows(QPainter& p, const Shown& s)
{
    const auto& arrows = static_cast<const TArrowSeries&>(*s.model);
    for (size_t i = 0; i < s.points.size(); ++i) {
        const TChartPoint& pt = s.points[i];
        const QColor c = PointColor(arrows, pt, s.Index(i));
        // The pointer pen takes the point's colour, so outline and fill match.
        QPen pen = PenOf(*arrows.Pointer()->Pen(), QColorToColor(c));
        p.setPen(pen);
        p.setBrush(c);
        // Each arrow runs from (x, y) to (z, v).
        DrawArrow(p, Map(s, pt.x, pt.y), Map(s, pt.z, pt.v), arrows.ArrowWidth(), arrows.ArrowHeight());
    }
}

void ChartScene::DrawBubbles(QPainter& p, const Shown& s)
{
    const TChartSeries& m = *s.model;
    p.setPen(PenOf(*m.Pointer()->Pen()));
    for (size_t i = 0; i < s.points.size(); ++i) {
        const TChartPoint& pt = s.points[i];
        const QPointF c = Map(s, pt.x, pt.y);
        // The radius is the pixel height of z value units: y 10, z 2 at 5 px per unit gives r =
        // 10. The same value is used both ways, so bubbles stay round whatever the horizontal
        // scale.
        const double r = std::abs(Map(s, pt.x, pt.y + pt.z).y() - c.y());
        p.setBrush(PointColor(m, pt, s.Index(i)));
        DrawPointer(p, m.Pointer()->Style, c, r, r);
    }
}

} // namespace chartdraw
