// Pies: slices by Qt Charts on the flat chart, as solids in the 3D view; the other slice, the
// biggest slice exploded, and the marks standing upright under perspective.
#include "engine/chart/QRChartDrawing.h"
#include "engine/chart/QRChartScene.h"
#include <QPainter>
#include <QtCharts/QChart>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace chartdraw {

namespace {

// A pie's circle in the plot, and the point of its rim at `degrees` (Qt's angles run clockwise
// from twelve o'clock) around `centre`.
struct PieCircle {
    // Point in whatever rectangle PieCircleOf was given; Rim may be asked about a different
    // `around` for an exploded slice.
    QPointF centre;
    double radius = 0;
    QPointF Rim(const QPointF& around, double degrees) const
    {
        // Degrees to radians. Because y grows downwards, 0 degrees lands straight above `around`
        // and 90 lands to its right: radius 50 at 90 gives (x + 50, y).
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

} // namespace

// Builds the QPieSeries for one pie and fills s.legendTexts and s.sliceBrushes in slice order, so
// later code can index both by slice. Points that fall under the other-slice rule are summed into
// one extra slice at the end.
void ChartScene::BuildPie(Shown& s)
{
    const auto* pie = static_cast<const TPieSeries*>(s.model);
    auto* series = new QPieSeries;
    // With a zero total every share is 0.
    const double total = s.Total();
    const TPieOtherSlice& other = *pie->OtherSlice();
    double otherValue = 0;
    int biggest = -1;
    // `biggest` indexes the series' slices, not s.points, because folded points leave gaps; -1
    // means no slice was appended.
    double biggestValue = -1;
    for (size_t i = 0; i < s.points.size(); ++i) {
        const TChartPoint& p = s.points[i];
        // Share in percent of the absolute value: y = -5 with total 200 gives 2.5.
        const double share = total == 0 ? 0 : std::abs(p.y) * 100 / total;
        // The percent style tests the share and the value style tests the signed y. With percent
        // style and Value 5, a share of 2.5 goes into the other slice.
        if ((other.Style() == QRC::poBelowPercent && share < other.Value())
            || (other.Style() == QRC::poBelowValue && p.y < other.Value())) {
            otherValue += std::abs(p.y);
            continue;
        }
        // Slices take absolute values, so negative points still get a wedge.
        auto* slice = series->append(QtChartsText(MarkText(*pie, p, total)), std::abs(p.y));
        s.legendTexts.push_back(p.label.isEmpty() ? ValueText(pie->ValueFormat, p.y) : p.label);
        // The hatch cycles through six consecutive Qt brush styles from HorPattern, stepped by the
        // point index, so folded points still advance the cycle.
        slice->setBrush(
            QBrush(PointColor(*pie, p, s.Index(i)),
                   pie->UsePatterns ? static_cast<Qt::BrushStyle>(Qt::HorPattern + int(i % 6)) : Qt::SolidPattern));
        slice->setPen(PenOf(*pie->PiePen()));
        // Strict comparison keeps the first of equal largest slices. The other slice is never a
        // candidate.
        if (std::abs(p.y) > biggestValue) {
            biggestValue = std::abs(p.y);
            biggest = static_cast<int>(series->count() - 1);
        }
    }
    // The other slice is appended last, only when something was folded into it.
    if (otherValue > 0) {
        auto* slice = series->append(QtChartsText(other.Text()), otherValue);
        s.legendTexts.push_back(other.Text());
        slice->setBrush(ColorOf(QR::clSilver));
        slice->setPen(PenOf(*pie->PiePen()));
    }
    for (QPieSlice* slice : series->slices()) {
        // Under perspective Qt's labels are hidden because DrawPieMarks draws the marks itself.
        slice->setLabelVisible(pie->MarksVisible() && !Perspective());
        slice->setLabelFont(FontOf(*pie->Marks()->Font()));
        slice->setLabelColor(ColorOf(pie->Marks()->Font()->Color()));
        // ArrowLength 20 gives an arm factor of 0.3.
        slice->setLabelArmLengthFactor(0.1 + pie->Marks()->ArrowLength / 100.0);
    }
    // Brushes are saved before 3D clears them. Qt still lays out the invisible slices, and
    // DrawPies3D paints solids with these brushes.
    for (QPieSlice* slice : series->slices()) {
        s.sliceBrushes.push_back(slice->brush());
        if (FChart.View3D()) {
            slice->setBrush(Qt::NoBrush);
            slice->setPen(Qt::NoPen);
        }
    }
    if (pie->ExplodeBiggest > 0 && biggest >= 0) {
        series->slices().at(biggest)->setExploded(true);
        // ExplodeBiggest is a percent: 25 gives a factor of 0.25.
        series->slices().at(biggest)->setExplodeDistanceFactor(pie->ExplodeBiggest / 100.0);
    }
    series->setPieStartAngle(pie->RotationAngle);
    // The end is 360 degrees past the start, so the pie is always a full circle turned by
    // RotationAngle.
    series->setPieEndAngle(pie->RotationAngle + 360);
    series->setPieSize(pie->MarksVisible() ? 0.6 : 0.8); // a custom radius is fitted once the plot is laid out
    s.qt = series;
    FQChart->addSeries(series);
}

// Must run after the layout is activated, because it reads plotArea. A 400×300 plot gives fit 150:
// a custom radius of 90 sets size 0.6, and 200 is capped at 1.0. A zero radius keeps BuildPie's
// size.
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

// Found by model pointer. Returns 0 when the model has no pie in FShown, for example when it is
// inactive or Draw stopped early.
double ChartScene::PieRadius(const TChartSeries& model) const
{
    for (const Shown& s : FShown)
        if (auto* series = qobject_cast<QPieSeries*>(s.qt); series && s.model == &model)
            return PieCircleOf(*series, FQChart->plotArea()).radius;
    return 0;
}

// The plot is moved by the chart's position so it matches the painter's coordinates. All slices of
// all pies go into one ChartSolids and are drawn together.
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
            // An exploded slice's centre moves along its middle angle by the explode factor:
            // radius 80 with factor 0.25 moves it 20 px out.
            const QPointF c = slice->isExploded()
                                  ? centre
                                        + (circle.Rim(centre, slice->startAngle() + slice->angleSpan() / 2) - centre)
                                              * slice->explodeDistanceFactor()
                                  : centre;
            QPolygonF outline;
            // A slice spanning nearly all the circle leaves out the centre point, so its outline
            // is the rim alone rather than a wedge with a seam.
            if (slice->angleSpan() < 359.9)
                outline << c;
            // About one rim point per 4 degrees and at least two segments: a 90 degree span gives
            // 23 steps, and a 2 degree span gives 2.
            const int steps = std::max(2, static_cast<int>(std::ceil(slice->angleSpan() / 4)));
            for (int k = 0; k <= steps; ++k)
                outline << circle.Rim(c, slice->startAngle() + slice->angleSpan() * k / steps);
            // Gray when fewer brushes were saved than there are slices.
            const QBrush brush = size_t(i) < s.sliceBrushes.size() ? s.sliceBrushes[size_t(i)] : QBrush(Qt::gray);
            solids.Extrude(outline, 0, FDepth, brush, pen, 130, 130);
        }
    }
    solids.Draw(p);
}

// Acts only under perspective, where Qt's labels are hidden. Each mark goes at the rim midpoint of
// its slice on the front plane, mapped through the projection.
void ChartScene::DrawPieMarks(QPainter& p, const Shown& s)
{
    auto* series = qobject_cast<QPieSeries*>(s.qt);
    if (!Perspective() || !series)
        return;
    const PieCircle circle = PieCircleOf(*series, FView.Plot());
    for (const QPieSlice* slice : series->slices()) {
        const QPointF rim = circle.Rim(circle.centre, slice->startAngle() + slice->angleSpan() / 2);
        DrawMark(p, *s.model->Marks(), WrittenText(slice->label()), FView.Map(rim.x(), rim.y(), 0));
    }
}

} // namespace chartdraw
