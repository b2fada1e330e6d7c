// The chart's legend: its entries (series, or the slices of pies), its place and its drawing.
#include "engine/chart/QRChartDrawing.h"
#include "engine/chart/QRChartScene.h"
#include <QFontMetricsF>
#include <QPainter>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <algorithm>
#include <cmath>

namespace chartdraw {

// Fills FLegend with one text and brush per entry: each slice of a pie series, and each other
// series that asks to be in the legend. PlaceLegend then measures and trims these entries, and
// DrawLegend paints them into the box PlaceLegend sets, so the three run in that order.
void ChartScene::StyleLegend()
{
    // The legend is ours: Qt's stays hidden.
    FQChart->legend()->setVisible(false);
    const TChartLegend& m = *FChart.Legend();
    // Qt's legend was already hidden above, so when this one is off no legend shows at all.
    if (!FChart.LegendVisible())
        return;
    for (const Shown& s : FShown) {
        // Pie slices bypass ShowInLegend; a slice with no brush of its own gets a default QBrush,
        // which has no fill.
        if (s.IsPie()) {
            // The legend names each slice by its label, or its value.
            for (size_t i = 0; i < s.legendTexts.size(); ++i)
                FLegend.push_back({s.legendTexts[i], i < s.sliceBrushes.size() ? s.sliceBrushes[i] : QBrush()});
            continue;
        }
        if (!s.model->ShowInLegend())
            continue;
        // A series with an empty title is listed by its name.
        QString text = s.model->Title().isEmpty() ? s.model->Name() : s.model->Title();
        // With last values the entry becomes the last point's y, formatted by the series' value
        // format, then a space and the name; a series with no points keeps the plain name.
        if (m.LegendStyle == QRC::lsLastValues && !s.points.empty())
            text = ValueText(s.model->ValueFormat, s.points.back().y) + QLatin1Char(' ') + text;
        FLegend.push_back({text, QBrush(ColorOf(s.model->DrawColor()))});
    }
    // The reversal runs after all entries are collected, so pie slices and series turn over
    // together.
    if (m.Inverted)
        std::reverse(FLegend.begin(), FLegend.end());
}

// Sizes one entry, keeps only the entries that fit, and stores the box in FLegendBox. It returns
// the area left for the chart, which shrinks only when ResizeChart is set; otherwise the legend
// overlaps the plot.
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
    // The count of entries that fit is at least 1, even when none fits, and at most all of them.
    // For example, with 200 px of room and 19 px rows, 10 entries fit.
    const auto fit = std::clamp<size_t>(each > 0 ? static_cast<size_t>(std::max(0.0, room / each)) : 1, 1,
                                        FLegend.size());
    // Entries past the fit are dropped from FLegend, so DrawLegend never sees them.
    FLegend.resize(fit);
    const QSizeF hint = side ? QSizeF(FLegendEntry + 2 * kLegendPad, FLegendRow * double(fit) + 2 * kLegendPad)
                             : QSizeF(FLegendEntry * double(fit) + 2 * kLegendPad, FLegendRow + 2 * kLegendPad);
    const double gap = 4 + std::max(0, m.HorizMargin);
    QRectF box;
    QRectF rest = area;
    switch (m.Alignment) {
    case QRC::laLeft:
    case QRC::laRight: {
        // A side box is at most 40% of the area's width and reaches no lower than the area's
        // bottom.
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
        // A top or bottom box is centred across the area and is at most 40% of its height.
        box = QRectF(area.left() + (area.width() - w) / 2, m.Alignment == QRC::laTop ? area.top() : area.bottom() - h,
                     w, h);
        if (m.ResizeChart)
            m.Alignment == QRC::laTop ? rest.setTop(box.bottom() + gap) : rest.setBottom(box.top() - gap);
        break;
    }
    }
    // toRect rounds the box to whole pixels.
    FLegendBox = box.toRect();
    return rest;
}

void ChartScene::DrawLegend(QPainter& p)
{
    if (FLegend.empty() || FLegendBox.isEmpty())
        return;
    const TChartLegend& m = *FChart.Legend();
    p.save();
    // Clipping is off, so the legend and its shadow may lie outside a clip region set by the
    // caller.
    p.setClipping(false);
    // The shadow is the box shifted right and down by ShadowSize, filled before the box so the box
    // covers it.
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
        // Entries stack in rows of FLegendRow for a side legend and sit in columns of FLegendEntry
        // across the box otherwise.
        const QRectF cell = side ? QRectF(inside.left(), inside.top() + FLegendRow * double(i), inside.width(),
                                          FLegendRow)
                                 : QRectF(inside.left() + FLegendEntry * double(i), inside.top(), FLegendEntry,
                                          inside.height());
        // The box may be smaller than the entries need (the 40% limits), so drawing stops at the
        // first cell that starts outside it.
        if (cell.top() >= inside.bottom() || cell.left() >= inside.right())
            break;
        // Dividers go between entries, never before the first one.
        if (i > 0 && m.DividingLines()->Visible) {
            p.setPen(PenOf(*m.DividingLines()));
            // On the middle of a pixel row (or column), crisp.
            if (side) {
                const double y = std::floor(cell.top()) + 0.5;
                p.drawLine(QPointF(FLegendBox.left(), y), QPointF(FLegendBox.right(), y));
            } else {
                // This vertical divider sits halfway into the padding before the cell.
                const double x = std::floor(cell.left() - kLegendPad / 2.0) + 0.5;
                p.drawLine(QPointF(x, FLegendBox.top()), QPointF(x, FLegendBox.bottom()));
            }
        }
        if (FLegendColor > 0) {
            // The swatch is 60% of the font height, never under 4 px, and is centred on the row.
            const double h = std::max(4.0, std::round(metrics.height() * 0.6));
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(FLegend[i].brush);
            p.drawRect(QRectF(cell.left(), std::round(cell.center().y() - h / 2), FLegendColor, h));
        }
        // The text runs from after the swatch and gap to the cell's or the inner box's right edge,
        // whichever is nearer, with its width never negative.
        const QRectF text(
            cell.left() + FLegendColor + kLegendGap, cell.top(),
            std::max(0.0, std::min(cell.right(), inside.right()) - cell.left() - FLegendColor - kLegendGap),
            cell.height());
        p.setPen(ColorOf(m.Font()->Color()));
        // Text that is too long is cut off on the right with an ellipsis; the half-pixel slack
        // stops a text that just fits from being cut because of rounding.
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(FLegend[i].text, Qt::ElideRight, text.width() + 0.5));
    }
    p.restore();
}

} // namespace chartdraw
