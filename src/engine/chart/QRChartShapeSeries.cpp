// Shapes: a figure between two corners of the plot, with its text.
#include "engine/chart/QRChartDrawing.h"
#include "engine/chart/QRChartScene.h"
#include <QPainter>

namespace chartdraw {

// Corners are series values mapped through the series' axes, so the figure follows their scales
// and may be given in either corner order. The text is inset 2 pixels inside the box and centred
// upright.
void ChartScene::DrawShape(QPainter& p, const Shown& s, const QTransform& flat)
{
    const auto& shape = static_cast<const TChartShape&>(*s.model);
    const QRectF box = QRectF(Map(s, shape.X0(), shape.Y0()), Map(s, shape.X1(), shape.Y1())).normalized();
    p.setPen(PenOf(*shape.Pen()));
    p.setBrush(shape.Transparent ? QBrush(Qt::NoBrush) : QBrush(ColorOf(shape.DrawColor())));
    DrawShapeFigure(p, shape.Style, box);
    if (shape.Text.isEmpty())
        return;
    p.setFont(FontOf(*shape.Font()));
    p.setPen(ColorOf(shape.Font()->Color()));
    // Only left and right justification pick a side; any other alignment centres the text.
    const Qt::Alignment align = shape.Alignment == QR::taLeftJustify    ? Qt::AlignLeft
                                : shape.Alignment == QR::taRightJustify ? Qt::AlignRight
                                                                        : Qt::AlignHCenter;
    const QString text = shape.Text.join(QLatin1Char('\n'));
    if (Perspective()) {
        // Upright where the shape's middle lands.
        const QPointF at = FView.Map(box.center().x(), box.center().y(), s.z0);
        // The painter carries the plane's turn here; the text is drawn with `flat` in a box of the
        // shape's flat size, centred where its middle lands at depth z0, and the turn is restored
        // for what follows.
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

} // namespace chartdraw
