/*
 * Shared drawing helpers for the chart. They turn the chart's colours, fonts, pens and brush
 * styles into Qt ones, build label and mark texts, and draw the panel, title, point pointers,
 * bars, arrows, shapes and marks onto a QPainter. The drawing helpers save and restore the painter
 * where they change its state. DrawPanel returns the area left inside its bevels and border for
 * the rest of the chart. Texts passed to Qt Charts go through QtChartsText and come back through
 * WrittenText.
 */
#include "engine/chart/QRChartDrawing.h"
#include "engine/generation/FormatMask.h"
#include "engine/model/QRChartValues.h"
#include "engine/model/QRPictureImage.h"
#include <QDateTime>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <cmath>

namespace chartdraw {

QColor ColorOf(TColor color)
{
    return ColorToQColor(color);
}

QFont FontOf(const TFont& font)
{
    QFont f = font.ToQFont();
    f.setHintingPreference(QFont::PreferNoHinting);
    // Sizes are set in pixels at 96 per inch, so 12 pt becomes 16 px and 9 pt becomes 12 px.
    // Hinting is off, so text measures the same wherever it is drawn.
    f.setPixelSize(std::max(1, qRound(font.Size() * 96.0 / 72.0)));
    return f;
}

QPen PenOf(const TChartPen& pen, TColor color)
{
    // A hidden pen or the clear style draws nothing, whatever the colour argument.
    if (!pen.Visible || pen.Style() == QR::psClear)
        return QPen(Qt::NoPen);
    // Any colour other than clDefault replaces the pen's own colour. The width is at least 1
    // pixel.
    QPen q(ColorOf(color == QR::clDefault ? pen.Color() : color), std::max(1, pen.Width()), ToQtPenStyle(pen.Style()));
    // Flat caps keep line ends from reaching past their end points, for example on ticks.
    q.setCapStyle(Qt::FlatCap);
    return q;
}

Qt::BrushStyle BrushStyleOf(QR::TBrushStyle style)
{
    static constexpr Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,         Qt::HorPattern,
                                                Qt::VerPattern,   Qt::FDiagPattern,    Qt::BDiagPattern,
                                                Qt::CrossPattern, Qt::DiagCrossPattern};
    const int i = int(style);
    // The enum's position picks the Qt style. A value outside the table falls back to a solid
    // fill.
    return i >= 0 && i < int(std::size(styles)) ? styles[i] : Qt::SolidPattern;
}

QString ValueText(const QString& mask, double value)
{
    return FormatFloatMask(mask, value, TFormatSettings());
}

QString DateText(double days)
{
    static const QDateTime origin(QDate(1899, 12, 30), QTime(0, 0));
    // Days count from 30 December 1899, and fractions are parts of a day. For example, 1.5 gives
    // "31.12.1899 12:00" and 2 gives "01.01.1900". Rounding to whole milliseconds keeps a value
    // just under midnight from showing 23:59.
    const QDateTime dt = origin.addMSecs(static_cast<qint64>(std::llround(days * 86400000.0)));
    return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd.MM.yyyy"))
                                    : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
}

QString QtChartsText(const QString& text)
{
    // Qt Charts reads label texts as HTML, so signs such as < and & are escaped before they are
    // handed over.
    return text.toHtmlEscaped();
}

QString WrittenText(const QString& qtChartsText)
{
    QString text = qtChartsText;
    // "&amp;" is undone last, so an escaped "&amp;lt;" comes back as the text "&lt;" and not as
    // "<".
    text.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

QString MarkText(const TChartSeries& series, const TChartPoint& point, double total)
{
    const QString value = ValueText(series.ValueFormat, point.y);
    // The percent is taken of the total passed in, and a zero total gives 0. For example, a value
    // of 25 with a total of 200 gives 12.5 in PercentFormat.
    const QString percent = ValueText(series.PercentFormat, total == 0 ? 0 : point.y * 100 / total);
    // A point without a label shows its value wherever a label is asked for.
    const QString label = point.label.isEmpty() ? value : point.label;
    switch (series.Marks()->Style) {
    case QRC::smsValue: return value;
    case QRC::smsPercent: return percent;
    case QRC::smsLabel:
    case QRC::smsLegend: return label;
    case QRC::smsLabelPercent: return label + QLatin1Char(' ') + percent;
    case QRC::smsLabelValue: return label + QLatin1Char(' ') + value;
    case QRC::smsPercentTotal: return percent + QStringLiteral(" / ") + ValueText(series.ValueFormat, total);
    case QRC::smsLabelPercentTotal:
        return label + QLatin1Char(' ') + percent + QStringLiteral(" / ") + ValueText(series.ValueFormat, total);
    case QRC::smsXValue: return series.XDateTime ? DateText(point.x) : ValueText(series.ValueFormat, point.x);
    }
    // Any style not named above shows the value.
    return value;
}

QColor PointColor(const TChartSeries& series, const TChartPoint& point, size_t index)
{
    // A point's own colour comes first, then the palette colour by index when ColorEachPoint is
    // set, then the series colour.
    if (point.color != QR::clDefault)
        return ColorOf(point.color);
    if (series.ColorEachPoint)
        return ColorOf(ChartPaletteColor(static_cast<int>(index)));
    return ColorOf(series.DrawColor());
}

namespace {

// Draws width rings of one pixel, each inside the one before, and shrinks r by a pixel per ring.
// This leaves the inner area in r for the caller. Drawing stops once r is 2 pixels or less across.
void DrawBevel(QPainter& p, QRectF& r, QRC::TBevelCut cut, int width)
{
    if (cut == QRC::bvNone || width <= 0)
        return;
    const QColor light(255, 255, 255), dark(128, 128, 128);
    // Raised bevels are light on the top and left and dark on the bottom and right. Any other cut
    // reverses this.
    const QColor topLeft = cut == QRC::bvRaised ? light : dark;
    const QColor bottomRight = cut == QRC::bvRaised ? dark : light;
    for (int i = 0; i < width && r.width() > 2 && r.height() > 2; ++i) {
        // The half-pixel inset puts one-pixel lines on pixel centres, so each ring covers exactly
        // one row of pixels.
        const QRectF e = r.adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(topLeft, 1));
        p.drawLine(QPointF(e.left(), e.bottom()), e.topLeft());
        p.drawLine(e.topLeft(), e.topRight());
        p.setPen(QPen(bottomRight, 1));
        p.drawLine(e.topRight(), e.bottomRight());
        p.drawLine(e.bottomRight(), QPointF(e.left(), e.bottom()));
        r.adjust(1, 1, -1, -1);
    }
}

QBrush GradientBrush(const TChartGradient& g, const QRectF& r)
{
    const QColor start = ColorOf(g.StartColor), end = ColorOf(g.EndColor);
    if (g.Direction == QRC::gdFromCenter) {
        // The radius is half the longer side, so the end colour reaches the middle of the shorter
        // sides.
        QRadialGradient radial(r.center(), std::max(r.width(), r.height()) / 2);
        radial.setColorAt(0, start);
        radial.setColorAt(1, end);
        return QBrush(radial);
    }
    QLinearGradient linear;
    switch (g.Direction) {
    case QRC::gdBottomTop: linear = QLinearGradient(r.bottomLeft(), r.topLeft()); break;
    case QRC::gdLeftRight: linear = QLinearGradient(r.topLeft(), r.topRight()); break;
    case QRC::gdRightLeft: linear = QLinearGradient(r.topRight(), r.topLeft()); break;
    case QRC::gdFromTopLeft: linear = QLinearGradient(r.topLeft(), r.bottomRight()); break;
    case QRC::gdFromBottomLeft: linear = QLinearGradient(r.bottomLeft(), r.topRight()); break;
    // Any direction not named here runs from top to bottom.
    default: linear = QLinearGradient(r.topLeft(), r.bottomLeft()); break;
    }
    linear.setColorAt(0, start);
    linear.setColorAt(1, end);
    return QBrush(linear);
}

} // namespace

// Fills the panel, puts the back image behind everything unless it belongs inside the plot, then
// lays the outer bevel, the border and the inner bevel inward. It returns the rectangle left over.
// For example, 200×100 with BevelWidth 2, border 3 and both bevels shrinks by 7 on each side to
// 186×86.
QRectF DrawPanel(const TDBChart& chart, QPainter& p, const QRectF& rect)
{
    p.save();
    p.fillRect(rect,
               chart.Gradient()->Visible ? GradientBrush(*chart.Gradient(), rect) : QBrush(ColorOf(chart.Color())));
    if (!chart.BackImageInside)
        DrawBackImage(chart, p, rect);
    QRectF r = rect;
    DrawBevel(p, r, chart.BevelOuter, chart.BevelWidth);
    // A negative border width counts as none.
    const double border = std::max(0, chart.BorderWidth);
    r.adjust(border, border, -border, -border);
    DrawBevel(p, r, chart.BevelInner, chart.BevelWidth);
    p.restore();
    return r;
}

void DrawBackImage(const TDBChart& chart, QPainter& p, const QRectF& area)
{
    if (chart.BackImage()->IsEmpty() || area.isEmpty())
        return;
    // Held to what the program decodes for any picture.
    if (!PictureInfo(chart.BackImage()->Data()).Readable())
        return;
    const QImage image = QImage::fromData(chart.BackImage()->Data());
    if (image.isNull())
        return;
    p.save();
    // Clipping keeps tiles and centred images that are larger than the area inside it.
    p.setClipRect(area, Qt::IntersectClip);
    switch (chart.BackImageMode) {
    case QRC::pbmStretch: p.drawImage(area, image); break;
    case QRC::pbmTile:
        // Tiles start at the area's top-left corner at their natural size. The last row and column
        // are cut off by the clip.
        for (double y = area.top(); y < area.bottom(); y += image.height())
            for (double x = area.left(); x < area.right(); x += image.width())
                p.drawImage(QPointF(x, y), image);
        break;
    case QRC::pbmCenter: {
        QRectF natural(QPointF(), QSizeF(image.size()));
        natural.moveCenter(area.center());
        p.drawImage(natural, image);
        break;
    }
    }
    p.restore();
}

double TitleHeight(const TChartTitle& format, const QStringList& lines)
{
    if (!format.Visible || lines.isEmpty())
        return 0;
    const QFontMetricsF fm(FontOf(*format.Font()));
    // Matches DrawTitle: the box starts 1 pixel down and is the line heights plus 4 tall, which
    // leaves 1 pixel below.
    return lines.size() * fm.height() + 6;
}

void DrawTitle(const TChartTitle& format, const QStringList& lines, QPainter& p, const QRectF& band)
{
    if (!format.Visible || lines.isEmpty())
        return;
    const QFont font = FontOf(*format.Font());
    const QFontMetricsF fm(font);
    double widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, fm.horizontalAdvance(line));
    // The frame fits the text, or takes the band's width.
    const double width = format.AdjustFrame ? std::min(band.width(), widest + 8) : band.width();
    double left = band.left();
    // Alignments other than centre and right leave the frame at the band's left edge.
    if (format.Alignment == QR::taCenter)
        left = band.left() + (band.width() - width) / 2;
    else if (format.Alignment == QR::taRightJustify)
        left = band.right() - width;
    const QRectF box(left, band.top() + 1, width, lines.size() * fm.height() + 4);
    p.save();
    // With clDefault the box gets no fill, and the panel shows through.
    if (format.Color != QR::clDefault)
        p.fillRect(box, ColorOf(format.Color));
    const QPen frame = PenOf(*format.Frame());
    if (frame.style() != Qt::NoPen) {
        p.setPen(frame);
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
    }
    p.setFont(font);
    p.setPen(ColorOf(format.Font()->Color()));
    const Qt::Alignment align = format.Alignment == QR::taLeftJustify    ? Qt::AlignLeft
                                : format.Alignment == QR::taRightJustify ? Qt::AlignRight
                                                                         : Qt::AlignHCenter;
    // Lines start 2 pixels inside the box and step down by one font height each.
    double y = box.top() + 2;
    for (const QString& line : lines) {
        p.drawText(QRectF(box.left() + 4, y, box.width() - 8, fm.height()), align | Qt::AlignVCenter, line);
        y += fm.height();
    }
    p.restore();
}

// hx and hy are half the width and half the height around the point. Only the triangle and diamond
// styles have an outline here; every other style gives an empty polygon.
QPolygonF PointerPolygon(QRC::TSeriesPointerStyle style, const QPointF& at, double hx, double hy)
{
    const QRectF box(at.x() - hx, at.y() - hy, 2 * hx, 2 * hy);
    switch (style) {
    case QRC::psTriangle: return QPolygonF({QPointF(at.x(), box.top()), box.bottomRight(), box.bottomLeft()});
    case QRC::psDownTriangle: return QPolygonF({box.topLeft(), box.topRight(), QPointF(at.x(), box.bottom())});
    case QRC::psDiamond:
        return QPolygonF({QPointF(at.x(), box.top()), QPointF(box.right(), at.y()), QPointF(at.x(), box.bottom()),
                          QPointF(box.left(), at.y())});
    default: return {};
    }
}

void DrawPointer(QPainter& p, QRC::TSeriesPointerStyle style, const QPointF& at, double hx, double hy)
{
    const QRectF box(at.x() - hx, at.y() - hy, 2 * hx, 2 * hy);
    switch (style) {
    case QRC::psRectangle: p.drawRect(box); break;
    case QRC::psCircle: p.drawEllipse(box); break;
    case QRC::psTriangle:
    case QRC::psDownTriangle:
    case QRC::psDiamond: p.drawPolygon(PointerPolygon(style, at, hx, hy)); break;
    case QRC::psCross:
        p.drawLine(QPointF(at.x(), box.top()), QPointF(at.x(), box.bottom()));
        p.drawLine(QPointF(box.left(), at.y()), QPointF(box.right(), at.y()));
        break;
    case QRC::psDiagCross:
        p.drawLine(box.topLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomLeft());
        break;
    case QRC::psStar:
        p.drawLine(QPointF(at.x(), box.top()), QPointF(at.x(), box.bottom()));
        p.drawLine(QPointF(box.left(), at.y()), QPointF(box.right(), at.y()));
        p.drawLine(box.topLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomLeft());
        break;
    // The small dot keeps a radius of 1 whatever the half sizes are. Styles not listed draw
    // nothing.
    case QRC::psSmallDot: p.drawEllipse(at, 1.0, 1.0); break;
    }
}

QPolygonF BarArrowOutline(const QRectF& bar, bool vertical, bool up)
{
    const QRectF r = bar.normalized();
    const QPointF tip = vertical ? (up ? QPointF(r.center().x(), r.top()) : QPointF(r.center().x(), r.bottom()))
                                 : (up ? QPointF(r.right(), r.center().y()) : QPointF(r.left(), r.center().y()));
    const double baseAt = vertical ? (up ? r.bottom() : r.top()) : (up ? r.left() : r.right());
    // A shaft of half the width with a head of the full width.
    const double head = std::min(r.width(), r.height());
    QPolygonF arrow;
    if (vertical) {
        const double neck = tip.y() + (up ? 1 : -1) * head / 2;
        const double q = r.width() / 4;
        // Seven points run from one side of the shaft's base, out along the head to the tip and
        // back down the other side.
        arrow << QPointF(r.center().x() - q, baseAt) << QPointF(r.center().x() - q, neck) << QPointF(r.left(), neck)
              << tip << QPointF(r.right(), neck) << QPointF(r.center().x() + q, neck)
              << QPointF(r.center().x() + q, baseAt);
    } else {
        const double neck = tip.x() + (up ? -1 : 1) * head / 2;
        const double q = r.height() / 4;
        arrow << QPointF(baseAt, r.center().y() - q) << QPointF(neck, r.center().y() - q) << QPointF(neck, r.top())
              << tip << QPointF(neck, r.bottom()) << QPointF(neck, r.center().y() + q)
              << QPointF(baseAt, r.center().y() + q);
    }
    return arrow;
}

void DrawBar(QPainter& p, QRC::TBarStyle style, const QRectF& bar, bool vertical, bool up)
{
    const QRectF r = bar.normalized();
    // The bar's top (or its right end for horizontal bars) and its base.
    const QPointF tip = vertical ? (up ? QPointF(r.center().x(), r.top()) : QPointF(r.center().x(), r.bottom()))
                                 : (up ? QPointF(r.right(), r.center().y()) : QPointF(r.left(), r.center().y()));
    // The base is the edge opposite the tip: the bottom for rising upright bars and the left for
    // rising lying ones.
    QLineF base = vertical ? (up ? QLineF(r.bottomLeft(), r.bottomRight()) : QLineF(r.topLeft(), r.topRight()))
                           : (up ? QLineF(r.topLeft(), r.bottomLeft()) : QLineF(r.topRight(), r.bottomRight()));
    switch (style) {
    case QRC::bsPyramid:
    // Pyramids and cones both become a triangle from the base edge to the tip, because the flat
    // view has no depth to tell them apart.
    case QRC::bsCone: p.drawPolygon(QPolygonF({base.p1(), tip, base.p2()})); break;
    case QRC::bsInvPyramid: {
        const QLineF top = vertical
                               ? (up ? QLineF(r.topLeft(), r.topRight()) : QLineF(r.bottomLeft(), r.bottomRight()))
                               : (up ? QLineF(r.topRight(), r.bottomRight()) : QLineF(r.topLeft(), r.bottomLeft()));
        // The inverted pyramid has its wide edge at the value end and narrows to the middle of the
        // base.
        p.drawPolygon(QPolygonF({top.p1(), top.p2(), base.center()}));
        break;
    }
    case QRC::bsEllipse: p.drawEllipse(r); break;
    // The radius across the bar is half its thickness, which rounds the ends fully. The radius
    // along it is 4 pixels.
    case QRC::bsCilinder: p.drawRoundedRect(r, vertical ? r.width() / 2 : 4, vertical ? 4 : r.height() / 2); break;
    case QRC::bsArrow: p.drawPolygon(BarArrowOutline(bar, vertical, up)); break;
    case QRC::bsRectGradient: {
        QLinearGradient g(vertical ? r.topLeft() : r.topLeft(), vertical ? r.topRight() : r.bottomLeft());
        // The gradient takes its colour from the brush the caller set. The brush is put back
        // afterwards, so later bars start from the same colour.
        const QColor c = p.brush().color();
        g.setColorAt(0, c.lighter(160));
        g.setColorAt(1, c);
        const QBrush old = p.brush();
        p.setBrush(g);
        p.drawRect(r);
        p.setBrush(old);
        break;
    }
    case QRC::bsRectangle: p.drawRect(r); break;
    }
}

void DrawArrow(QPainter& p, const QPointF& from, const QPointF& to, double width, double length)
{
    const QLineF line(from, to);
    // Lines shorter than half a pixel have no direction to point in, so nothing is drawn.
    if (line.length() < 0.5)
        return;
    const QLineF unit = line.unitVector();
    const QPointF d(unit.dx(), unit.dy());
    const QPointF n(-d.y(), d.x());
    // The head length is cut to the line's length. The shaft stops at the neck, so the pen does
    // not run through the head.
    const QPointF neck = to - d * std::min(length, line.length());
    p.drawLine(from, neck);
    // The head is a triangle from the tip to two points width/2 either side of the neck, on the
    // line's normal.
    p.drawPolygon(QPolygonF({to, neck + n * width / 2, neck - n * width / 2}));
}

void DrawShapeFigure(QPainter& p, QRC::TChartShapeStyle style, const QRectF& box)
{
    const QRectF r = box.normalized();
    const QPointF c = r.center();
    switch (style) {
    case QRC::chasRectangle: p.drawRect(r); break;
    case QRC::chasCircle: p.drawEllipse(r); break;
    case QRC::chasVertLine: p.drawLine(QPointF(c.x(), r.top()), QPointF(c.x(), r.bottom())); break;
    case QRC::chasHorizLine: p.drawLine(QPointF(r.left(), c.y()), QPointF(r.right(), c.y())); break;
    case QRC::chasTriangle: p.drawPolygon(QPolygonF({QPointF(c.x(), r.top()), r.bottomRight(), r.bottomLeft()})); break;
    case QRC::chasInvertTriangle:
        p.drawPolygon(QPolygonF({r.topLeft(), r.topRight(), QPointF(c.x(), r.bottom())}));
        break;
    // Unlike the other figures, this uses the box as given, not normalized, so the line follows
    // the corners' order.
    case QRC::chasLine: p.drawLine(box.topLeft(), box.bottomRight()); break;
    case QRC::chasDiamond:
        p.drawPolygon(QPolygonF({QPointF(c.x(), r.top()), QPointF(r.right(), c.y()), QPointF(c.x(), r.bottom()),
                                 QPointF(r.left(), c.y())}));
        break;
    case QRC::chasCube: {
        // The depth is a fifth of the shorter side. The front face is moved down and narrowed by
        // it, and the top and right faces fill the strip that is left.
        const double d = std::min(r.width(), r.height()) / 5;
        const QRectF front(r.left(), r.top() + d, r.width() - d, r.height() - d);
        p.drawRect(front);
        p.drawPolygon(QPolygonF({front.topLeft(), QPointF(front.left() + d, r.top()), r.topRight(), front.topRight()}));
        p.drawPolygon(
            QPolygonF({front.topRight(), r.topRight(), QPointF(r.right(), front.bottom() - d), front.bottomRight()}));
        break;
    }
    case QRC::chasCross: {
        const double w = r.width() / 3, h = r.height() / 3;
        p.drawPolygon(QPolygonF({QPointF(r.left() + w, r.top()), QPointF(r.right() - w, r.top()),
                                 QPointF(r.right() - w, r.top() + h), QPointF(r.right(), r.top() + h),
                                 QPointF(r.right(), r.bottom() - h), QPointF(r.right() - w, r.bottom() - h),
                                 QPointF(r.right() - w, r.bottom()), QPointF(r.left() + w, r.bottom()),
                                 QPointF(r.left() + w, r.bottom() - h), QPointF(r.left(), r.bottom() - h),
                                 QPointF(r.left(), r.top() + h), QPointF(r.left() + w, r.top() + h)}));
        break;
    }
    case QRC::chasDiagCross:
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
        break;
    case QRC::chasStar: {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Ten points start at the top and alternate between the full radius and 0.4 of it.
            // Sine is subtracted because screen y runs downward.
            const double a = M_PI / 2 + i * M_PI / 5;
            const double k = i % 2 == 0 ? 1.0 : 0.4;
            star << QPointF(c.x() + std::cos(a) * r.width() / 2 * k, c.y() - std::sin(a) * r.height() / 2 * k);
        }
        p.drawPolygon(star);
        break;
    }
    case QRC::chasPyramid:
        p.drawPolygon(QPolygonF({QPointF(c.x(), r.top()), r.bottomRight(), r.bottomLeft()}));
        // The extra line from the apex to a point a sixth of the width right of centre marks an
        // edge of the pyramid.
        p.drawLine(QPointF(c.x(), r.top()), QPointF(c.x() + r.width() / 6, r.bottom()));
        break;
    case QRC::chasInvertPyramid:
        p.drawPolygon(QPolygonF({r.topLeft(), r.topRight(), QPointF(c.x(), r.bottom())}));
        p.drawLine(QPointF(c.x(), r.bottom()), QPointF(c.x() + r.width() / 6, r.top()));
        break;
    }
}

void DrawMark(QPainter& p, const TSeriesMarks& marks, const QString& text, const QPointF& anchor)
{
    if (text.isEmpty())
        return;
    const QFont font = FontOf(*marks.Font());
    const QFontMetricsF fm(font);
    // The box is 6 pixels wider and 2 taller than the text.
    const QSizeF size(fm.horizontalAdvance(text) + 6, fm.height() + 2);
    const double length = std::max(0, marks.ArrowLength);
    // The box is centred over the anchor and raised by ArrowLength. A length of zero or less puts
    // its bottom on the anchor and leaves out the line.
    const QRectF box(anchor.x() - size.width() / 2, anchor.y() - length - size.height(), size.width(), size.height());
    p.save();
    if (length > 0) {
        p.setPen(QPen(ColorOf(marks.ArrowColor), 1));
        p.drawLine(anchor, QPointF(anchor.x(), box.bottom()));
    }
    // Transparent marks skip both the fill and the frame, and only the text is drawn.
    if (!marks.Transparent) {
        p.setBrush(ColorOf(marks.BackColor));
        p.setPen(PenOf(*marks.Frame()));
        p.drawRect(box);
    }
    p.setFont(font);
    p.setPen(ColorOf(marks.Font()->Color()));
    p.drawText(box, Qt::AlignCenter, text);
    p.restore();
}

} // namespace chartdraw
