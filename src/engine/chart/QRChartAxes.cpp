// The chart's axes: their scales, their labels as Qt Charts keeps room for them, and the axis
// lines, ticks, labels and titles drawn by our own hand.
#include "engine/chart/QRChartDrawing.h"
#include "engine/chart/QRChartScene.h"
#include <QFontMetricsF>
#include <QPainter>
#include <QSet>
#include <QTransform>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLogValueAxis>
#include <algorithm>
#include <cmath>

namespace chartdraw {

namespace {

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
        axis.append(QtChartsText(text), at);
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

} // namespace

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
                need = std::max(need, metrics.horizontalAdvance(WrittenText(label)));
        if (labels.size() < 2 || pixels / double(labels.size() + 1) - 10 >= need)
            break;
        a.step = NiceStep(a.step * 1.5, 1);
        axis->setStartValue(a.min - a.step);
        FillLabels(*axis, a, a.step);
        changed = true;
    }
    return changed;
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
        q->setTitleText(QtChartsText(m.Title()->Caption));
        q->setTitleVisible(!m.Title()->Caption.isEmpty());
        q->setTitleFont(FontOf(*m.Title()->Font()));
        q->setTitleBrush(QColor(Qt::transparent));
        FQChart->addAxis(q, a.side);
    }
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
        // No more of them than the axis has pixels: a count beyond that draws nothing more.
        const double length = a.vertical ? plot.height() : plot.width();
        const double room = length > 0 ? std::floor(length / double(majors.size() + 1)) : 0;
        const int minorCount = int(std::clamp<double>(m.MinorTickCount, 0, std::min(room, 10000.0)));
        if (minorCount > 0 && majors.size() >= 2 && !log) {
            const double step = majors[1] - majors[0];
            for (double v = majors[0] - step; v <= majors.back() + step / 2; v += step)
                for (int k = 1; k <= minorCount; ++k) {
                    const double minor = v + step * k / (minorCount + 1);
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
        // Text placed out from `at` on the axis's side, upright. A label that would run into the
        // last one drawn, or come closer to it than the axis's separation (percent of its size
        // along the axis), is left out, as the chart library does.
        QRectF lastLabel;
        const auto place = [&](const QString& text, const QFont& font, double along, double away, int angle, bool label,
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
            const double taken = a.vertical ? size.width() : size.height();
            if (label) {
                // Compared where the labels, all turned alike, stand upright.
                QTransform upright;
                upright.rotate(angle);
                const QRectF mine = box.translated(upright.map(at));
                const double apart = (a.vertical ? size.height() : size.width())
                                     * std::clamp(m.LabelsSeparation, 0, 100) / 100.0;
                if (!lastLabel.isNull() && mine.adjusted(-apart, -apart, apart, apart).intersects(lastLabel))
                    return taken;
                lastLabel = mine;
            }
            p.save();
            p.translate(at);
            p.rotate(-angle);
            p.setFont(font);
            p.drawText(box, Qt::AlignCenter, text);
            p.restore();
            return taken;
        };
        double widest = 0;
        if (m.Labels && m.LabelStyle != QRC::talNone) {
            p.setPen(ColorOf(m.LabelsFont()->Color()));
            const QFont font = FontOf(*m.LabelsFont());
            const auto at = [&](double v) { return AxisPosition(a, v, plot); };
            if (auto* category = qobject_cast<QCategoryAxis*>(a.qt)) {
                for (const QString& label : category->categoriesLabels())
                    widest = std::max(widest, place(WrittenText(label), font, at(category->endValue(label)), gap,
                                                    m.LabelsAngle, true));
            } else {
                for (const double v : LabelValues(a.qt, a.min, a.max))
                    widest = std::max(widest, place(QString::number(v, 'g'), font, at(v), gap, m.LabelsAngle, true));
            }
        }
        if (!m.Title()->Caption.isEmpty()) {
            p.setPen(ColorOf(m.Title()->Font()->Color()));
            const QFont font = FontOf(*m.Title()->Font());
            const double middle = a.vertical ? plot.center().y() : plot.center().x();
            place(m.Title()->Caption, font, middle, gap + widest + 4 + QFontMetricsF(font).height() / 2,
                  a.vertical ? (out < 0 ? 90 : 270) : 0, false, true);
        }
    }
    p.restore();
}

} // namespace chartdraw
