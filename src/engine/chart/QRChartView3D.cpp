/*
 * Projects points of the chart's 3D box onto the screen and paints solids from farthest to
 * nearest. ChartProjection keeps the view: an orthogonal view shifts each point by its depth, any
 * other turns it about the box's centre by rotation and elevation and shrinks it with distance
 * from an eye. Both then zoom about the area's centre and add the offset. ChartSolids gathers
 * faces between Begin and End, projecting, culling and shading each. Draw sorts the solids and
 * their faces by depth, paints them and empties the list, so each collection starts fresh.
 */
#include "engine/chart/QRChartView3D.h"
#include "engine/model/QRChart.h"
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double Radians(int degrees)
{
    // Angles run the other way round: 90 degrees gives 270, that is 3π/2.
    return (360 - degrees) * std::numbers::pi / 180.0;
}

// Twice the signed area; positive runs clockwise on the screen.
double Winding(const QPolygonF& shape)
{
    // Shoelace sum. The square (0,0),(1,0),(1,1),(0,1) gives 0+1+1+0 = 2, and with y growing
    // downwards it runs right, down, left: clockwise.
    double sum = 0;
    for (qsizetype i = 0; i < shape.size(); ++i) {
        const QPointF& a = shape[i];
        const QPointF& b = shape[(i + 1) % shape.size()];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum;
}

// Newell's normal: its direction follows the corners' order and its length grows with the face's
// area. Callers use only its components' sizes and its sign against a direction.
ChartPoint3D Normal(const std::vector<ChartPoint3D>& face)
{
    ChartPoint3D n;
    for (size_t i = 0; i < face.size(); ++i) {
        const ChartPoint3D& a = face[i];
        const ChartPoint3D& b = face[(i + 1) % face.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

QBrush Darker(const QBrush& brush, int percent)
{
    // A gradient becomes a flat brush of its last stop's colour, darkened; 150 divides the
    // colour's value by 1.5.
    if (percent == 100)
        return brush;
    if (const QGradient* g = brush.gradient(); g && !g->stops().isEmpty())
        return QBrush(g->stops().constLast().second.darker(percent));
    QBrush out = brush;
    out.setColor(brush.color().darker(percent));
    return out;
}

} // namespace

ChartProjection::ChartProjection(const TDBChart& chart, const QRectF& plot, const QRectF& area, double depth)
    : FOn(chart.View3D()), FPlot(plot), FCentre(area.center()), FDepth(FOn ? depth : 0)
{
    // Without 3D, depth is 0 and Map returns points unchanged.
    if (!FOn)
        return;
    const TChartView3D& view = *chart.View3DOptions();
    FOrthogonal = view.Orthogonal;
    // Zoom is kept at 1% or more.
    FZoom = std::max(1, view.Zoom) / 100.0;
    FOffset = QPointF(view.HorizOffset, view.VertOffset);
    if (FOrthogonal)
        return;
    FCosA = std::cos(Radians(view.Rotation));
    FSinA = std::sin(Radians(view.Rotation));
    FCosE = std::cos(Radians(view.Elevation));
    FSinE = std::sin(Radians(view.Elevation));
    const double diagonal = std::sqrt(plot.width() * plot.width() + plot.height() * plot.height() + depth * depth);
    // The eye stands further away for smaller perspective: a 400 by 300 plot of no depth has
    // diagonal 500, so perspective 15 puts it at 2000 and 100 at 300; 0 means no perspective.
    FEye = view.Perspective > 0 ? diagonal * 60.0 / std::min(view.Perspective, 100) : 0;
}

ChartPoint3D ChartProjection::Turned(double x, double y, double z) const
{
    // Turned about the upright axis through the box's centre, then tilted.
    const double X = x - FPlot.center().x(), Y = y - FPlot.center().y(), Z = z - FDepth / 2;
    // z1 is the depth after turning; the tilt then mixes it with y, so larger z is further from
    // the eye.
    const double z1 = Z * FCosA - X * FSinA;
    return {X * FCosA + Z * FSinA, Y * FCosE - z1 * FSinE, z1 * FCosE + Y * FSinE};
}

QPointF ChartProjection::Map(double x, double y, double z) const
{
    if (!FOn)
        return {x, y};
    QPointF q;
    if (FOrthogonal) {
        // Each pixel of depth moves the point one pixel right and one up.
        q = QPointF(x + z, y - z);
    } else {
        // Then seen from the eye.
        const ChartPoint3D t = Turned(x, y, z);
        // The divisor never falls under 5% of the eye's distance, so points at or behind the eye
        // grow at most twentyfold instead of dividing by zero or flipping.
        const double s = FEye > 0 ? FEye / std::max(FEye + t.z, FEye * 0.05) : 1;
        q = QPointF(FPlot.center().x() + t.x * s, FPlot.center().y() + t.y * s);
    }
    return FCentre + (q - FCentre) * FZoom + FOffset;
}

double ChartProjection::Distance(double x, double y, double z) const
{
    if (!FOn)
        return 0;
    // Only an ordering key, consistent with Draw drawing larger values first.
    if (FOrthogonal)
        return z - x + y;
    return Turned(x, y, z).z;
}

QTransform ChartProjection::Plane(double z) const
{
    if (!FOn)
        return {};
    // The plot's corners at depth z define a transform that lands flat drawing on that plane; if
    // quadToQuad fails, drawing stays flat.
    const QPolygonF from({FPlot.topLeft(), FPlot.topRight(), FPlot.bottomRight(), FPlot.bottomLeft()});
    QPolygonF to;
    for (const QPointF& corner : from)
        to << Map(corner.x(), corner.y(), z);
    QTransform t;
    return QTransform::quadToQuad(from, to, t) ? t : QTransform();
}

QRectF ChartProjection::Bounds() const
{
    QPolygonF all;
    // The eight corners of the box, front and back.
    for (const double z : {0.0, FDepth})
        for (const QPointF& c : {FPlot.topLeft(), FPlot.topRight(), FPlot.bottomRight(), FPlot.bottomLeft()})
            all << Map(c.x(), c.y(), z);
    return all.boundingRect();
}

void ChartSolids::Begin()
{
    FCurrent = Solid();
    FCorners = 0;
}

void ChartSolids::End()
{
    // The solid's depth is the mean over every corner added, faces culled in Add included.
    if (FCorners > 0)
        FCurrent.distance /= FCorners;
    // A solid with every face culled is dropped.
    if (!FCurrent.faces.empty())
        FSolids.push_back(std::move(FCurrent));
    FCurrent = Solid();
}

void ChartSolids::Add(const std::vector<ChartPoint3D>& face, const QBrush& brush, const QPen& pen, int topDark,
                      int sideDark, bool bothSides, bool smooth)
{
    // Faces of fewer than 3 corners add nothing, not even to the depth.
    if (face.size() < 3)
        return;
    Face out;
    double distance = 0;
    for (const ChartPoint3D& v : face) {
        out.shape << FView.Map(v);
        distance += FView.Distance(v.x, v.y, v.z);
    }
    FCurrent.distance += distance;
    FCorners += static_cast<int>(face.size());
    // A face turned away is hidden by the solid's other faces.
    if (!bothSides && Winding(out.shape) <= 0)
        return;
    out.distance = distance / double(face.size());
    const ChartPoint3D n = Normal(face);
    const double ax = std::abs(n.x), ay = std::abs(n.y), az = std::abs(n.z);
    // A face mostly facing up or down takes topDark, one mostly facing sideways takes sideDark,
    // and front and back faces keep the brush.
    out.brush = ay >= ax && ay > az ? Darker(brush, topDark) : ax > ay && ax > az ? Darker(brush, sideDark) : brush;
    // Smooth faces are outlined in their own colour, so their shared edges do not show.
    out.pen = smooth ? QPen(out.brush.color(), 1) : pen;
    FCurrent.faces.push_back(std::move(out));
}

void ChartSolids::Extrude(const QPolygonF& outline, double z0, double z1, const QBrush& brush, const QPen& pen,
                          int topDark, int sideDark)
{
    QPolygonF o = outline;
    // A closing point repeating the first is removed so no side face collapses to a line.
    if (o.size() > 1 && o.first() == o.last())
        o.removeLast();
    if (o.size() < 3)
        return;
    // Turned clockwise so the front face at z0 passes the cull when it faces the eye; the back
    // face is built in reverse order for the same reason.
    if (Winding(o) < 0)
        std::reverse(o.begin(), o.end());
    // Round outlines show no edges along their sides.
    const bool smooth = o.size() > 8;
    Begin();
    std::vector<ChartPoint3D> front, back;
    for (const QPointF& v : o)
        front.push_back({v.x(), v.y(), z0});
    for (qsizetype i = o.size() - 1; i >= 0; --i)
        back.push_back({o[i].x(), o[i].y(), z1});
    Add(back, brush, pen, topDark, sideDark, false);
    for (qsizetype i = 0; i < o.size(); ++i) {
        const QPointF& a = o[i];
        const QPointF& b = o[(i + 1) % o.size()];
        Add({{a.x(), a.y(), z1}, {b.x(), b.y(), z1}, {b.x(), b.y(), z0}, {a.x(), a.y(), z0}}, brush, pen, topDark,
            sideDark, false, smooth);
    }
    Add(front, brush, pen, topDark, sideDark, false);
    End();
}

void ChartSolids::Frustum(bool vertical, double base, double tip, const std::vector<QPointF>& section,
                          const QPointF& centre, double baseScale, double tipScale, const QBrush& brush,
                          const QPen& pen, int topDark, int sideDark)
{
    if (section.size() < 3)
        return;
    // The section's x runs across the solid and its y into the depth; scale shrinks it about
    // `centre`.
    const auto at = [&](const QPointF& s, double level, double scale) {
        const double u = centre.x() + (s.x() - centre.x()) * scale;
        const double z = centre.y() + (s.y() - centre.y()) * scale;
        return vertical ? ChartPoint3D{u, level, z} : ChartPoint3D{level, u, z};
    };
    const ChartPoint3D middle = vertical ? ChartPoint3D{centre.x(), (base + tip) / 2, centre.y()}
                                         : ChartPoint3D{(base + tip) / 2, centre.x(), centre.y()};
    const bool smooth = section.size() > 8;
    std::vector<std::vector<ChartPoint3D>> faces;
    std::vector<ChartPoint3D> cap0, cap1;
    for (const QPointF& s : section) {
        cap0.push_back(at(s, base, baseScale));
        cap1.push_back(at(s, tip, tipScale));
    }
    // A scale of 0 leaves out that cap and makes the sides triangles: with tipScale 0 each side is
    // cap0[i], cap0[j], cap1[i], all of cap1 lying at the centre.
    if (baseScale > 0)
        faces.push_back(cap0);
    if (tipScale > 0)
        faces.push_back(cap1);
    for (size_t i = 0; i < section.size(); ++i) {
        const size_t j = (i + 1) % section.size();
        std::vector<ChartPoint3D> side{cap0[i], cap0[j]};
        if (tipScale > 0)
            side.push_back(cap1[j]);
        side.push_back(cap1[i]);
        if (baseScale <= 0)
            side.erase(side.begin());
        faces.push_back(side);
    }
    Begin();
    for (size_t k = 0; k < faces.size(); ++k) {
        std::vector<ChartPoint3D>& face = faces[k];
        // The caps are the first faces added, and they keep their edges.
        const bool cap = (baseScale > 0 && k == 0) || (tipScale > 0 && k == (baseScale > 0 ? 1u : 0u));
        // Turn every face's inside towards the solid's middle.
        ChartPoint3D c;
        for (const ChartPoint3D& v : face) {
            c.x += v.x / double(face.size());
            c.y += v.y / double(face.size());
            c.z += v.z / double(face.size());
        }
        const ChartPoint3D n = Normal(face);
        if (n.x * (middle.x - c.x) + n.y * (middle.y - c.y) + n.z * (middle.z - c.z) < 0)
            std::reverse(face.begin(), face.end());
        Add(face, brush, pen, topDark, sideDark, false, smooth && !cap);
    }
    End();
}

void ChartSolids::Ribbon(const QPolygonF& line, double z0, double z1, const QBrush& brush, const QPen& pen)
{
    // Each segment is its own solid, so it takes its place in the depth order by its own depth; it
    // shows from both sides and darkens by 115 where it lies flat.
    for (qsizetype i = 1; i < line.size(); ++i) {
        const QPointF& a = line[i - 1];
        const QPointF& b = line[i];
        Begin();
        Add({{a.x(), a.y(), z0}, {b.x(), b.y(), z0}, {b.x(), b.y(), z1}, {a.x(), a.y(), z1}}, brush, pen, 115, 100,
            true);
        End();
    }
}

void ChartSolids::Draw(QPainter& p)
{
    const auto farther = [](const auto& a, const auto& b) { return a.distance > b.distance; };
    // Stable sorts keep the order of addition among equal depths.
    std::stable_sort(FSolids.begin(), FSolids.end(), farther);
    p.save();
    for (Solid& solid : FSolids) {
        std::stable_sort(solid.faces.begin(), solid.faces.end(), farther);
        for (const Face& f : solid.faces) {
            p.setPen(f.pen);
            p.setBrush(f.brush);
            p.drawPolygon(f.shape);
        }
    }
    p.restore();
    // Emptied so the next collection does not paint these again.
    FSolids.clear();
}

QPolygonF EllipseOutline(const QRectF& box, int count)
{
    QPolygonF out;
    // Count points evenly round, from the right middle and clockwise on screen; more than 8 are
    // drawn smooth by Extrude and Frustum.
    for (int i = 0; i < count; ++i) {
        const double a = 2 * std::numbers::pi * i / count;
        out << QPointF(box.center().x() + box.width() / 2 * std::cos(a),
                       box.center().y() + box.height() / 2 * std::sin(a));
    }
    return out;
}
