// The chart's 3D view: where a point of the plot box (the flat plot at depth 0, its back at the
// chart's depth) lands on the chart, and solids of faces drawn back to front.
#pragma once
#include <QBrush>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>
#include <vector>

class TDBChart;

struct ChartPoint3D {
    double x = 0, y = 0, z = 0;
};

class ChartProjection {
public:
    ChartProjection() = default;
    // `plot` is the flat plot's front, `area` the rectangle the chart is drawn in (zoom centre),
    // `depth` the plot box's depth in pixels. A chart without the 3D view maps points as they are.
    ChartProjection(const TDBChart& chart, const QRectF& plot, const QRectF& area, double depth);

    bool Is3D() const { return FOn; }
    double Depth() const { return FDepth; }
    const QRectF& Plot() const { return FPlot; }
    QPointF Map(double x, double y, double z) const;
    QPointF Map(const ChartPoint3D& p) const { return Map(p.x, p.y, p.z); }
    // How far from the viewer: larger is farther.
    double Distance(double x, double y, double z) const;
    // The flat plane at depth `z` as a painter transform.
    QTransform Plane(double z) const;
    // The box's outline on the chart.
    QRectF Bounds() const;

private:
    // A point turned and tilted by the view, from the box's centre; z grows away from the viewer.
    ChartPoint3D Turned(double x, double y, double z) const;

    bool FOn = false;
    bool FOrthogonal = true;
    QRectF FPlot;
    QPointF FCentre;
    double FDepth = 0;
    double FZoom = 1;
    QPointF FOffset;
    double FCosA = 1, FSinA = 0, FCosE = 1, FSinE = 0;
    double FEye = 0; // distance of the eye from the box's centre; 0 without perspective
};

// Faces of solids, kept with their distance and drawn farthest first.
class ChartSolids {
public:
    explicit ChartSolids(const ChartProjection& view) : FView(view) {}
    // A flat outline pushed back from depth z0 to z1; the fronts in `brush`, the top and bottom
    // faces darkened by `topDark`, the sides by `sideDark` (percent as QColor::darker).
    void Extrude(const QPolygonF& outline, double z0, double z1, const QBrush& brush, const QPen& pen,
                 int topDark = 130, int sideDark = 160);
    // A convex solid whose sections across `vertical` (or horizontal) run from `base` to `tip`:
    // `section` holds the points (across, depth) of a section, scaled by `baseScale` at the base
    // and `tipScale` at the tip around (centre, midDepth).
    void Frustum(bool vertical, double base, double tip, const std::vector<QPointF>& section, const QPointF& centre,
                 double baseScale, double tipScale, const QBrush& brush, const QPen& pen, int topDark = 130,
                 int sideDark = 160);
    // A ribbon seen from both sides, along `line` from depth z0 to z1.
    void Ribbon(const QPolygonF& line, double z0, double z1, const QBrush& brush, const QPen& pen);
    void Draw(QPainter& p);

private:
    struct Face {
        QPolygonF shape;
        QBrush brush;
        QPen pen;
        double distance = 0;
    };
    // The faces of one solid, drawn together.
    struct Solid {
        std::vector<Face> faces;
        double distance = 0;
    };
    // Keeps a face of the current solid that is seen from the front (its normal turned inwards);
    // a smooth face is outlined in its own colour.
    void Add(const std::vector<ChartPoint3D>& face, const QBrush& brush, const QPen& pen, int topDark, int sideDark,
             bool bothSides, bool smooth = false);
    void Begin();
    void End();

    const ChartProjection& FView;
    std::vector<Solid> FSolids;
    Solid FCurrent;
    int FCorners = 0;
};

// The outline of an ellipse in `box` as `count` points.
QPolygonF EllipseOutline(const QRectF& box, int count = 32);
