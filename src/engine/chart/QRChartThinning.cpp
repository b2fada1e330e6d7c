// Series of more points than their axis has pixels are drawn as their pixels show them: a line
// keeps, of the points falling one after the other in one pixel column, the first, the last, the
// lowest and the highest (the column looks the same); points and pointers keep the last one drawn
// in each pixel; the bars of a pixel column become one bar that covers them. Series that still
// hold more points than the plot has pixels (Gantt bars, arrows, points in no order along their
// axis) and pies of slices narrower than a pixel show a message instead.
#include "engine/chart/QRChartScene.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace chartdraw {

namespace {

// The pixel cells along an axis: -1 before its start, `count` after its end.
struct Cells {
    double from = 0, span = 1;
    bool log = false;
    int count = 1;

    Cells(const Axis& a, int pixels) : log(a.model->Logarithmic && a.min > 0), count(std::max(1, pixels))
    {
        from = log ? std::log10(a.min) : a.min;
        span = (log ? std::log10(a.max) : a.max) - from;
        if (!(span > 0))
            span = 1;
    }
    int At(double v) const
    {
        if (log)
            v = v > 0 ? std::log10(v) : -std::numeric_limits<double>::infinity();
        const double t = (v - from) / span * count;
        if (!(t >= 0)) // before the start, or no number
            return -1;
        return t >= count ? count : static_cast<int>(t);
    }
    // Cells with the two beyond the ends.
    size_t Size() const { return static_cast<size_t>(count) + 2; }
    size_t Slot(double v) const { return static_cast<size_t>(At(v) + 1); }
};

// Keeps of every run of points in one column the first, the last, and those of the lowest and the
// highest value.
template <class Value>
void KeepColumnExtremes(std::span<const TChartPoint> points, const Cells& columns, std::vector<char>& keep, Value value)
{
    size_t start = 0;
    while (start < points.size()) {
        const int column = columns.At(points[start].x);
        size_t low = start, high = start, end = start + 1;
        for (; end < points.size() && columns.At(points[end].x) == column; ++end) {
            const double v = value(end);
            if (v < value(low))
                low = end;
            if (v > value(high))
                high = end;
        }
        keep[start] = keep[end - 1] = keep[low] = keep[high] = 1;
        start = end;
    }
}

// Keeps the last point drawn in each pixel.
void KeepLastInPixel(std::span<const TChartPoint> points, const Cells& columns, const Cells& rows,
                     std::vector<char>& keep)
{
    constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> last(columns.Size() * rows.Size(), kNone);
    for (size_t i = 0; i < points.size(); ++i)
        last[rows.Slot(points[i].y) * columns.Size() + columns.Slot(points[i].x)] = static_cast<std::uint32_t>(i);
    for (const std::uint32_t i : last)
        if (i != kNone)
            keep[i] = 1;
}

// Keeps for each column the bar that grows furthest up and the one that grows furthest down,
// each made to reach over the others of its column that grow its way.
void KeepCoveringBars(Shown& s, double baseLine, const Cells& columns, std::vector<char>& keep)
{
    const auto* bar = static_cast<const TCustomBarSeries*>(s.model);
    s.barSpacing = PointSpacing(s.points);
    s.barSpans.resize(s.points.size());
    constexpr size_t kNone = std::numeric_limits<size_t>::max();
    std::vector<size_t> up(columns.Size(), kNone), down(columns.Size(), kNone);
    for (size_t i = 0; i < s.points.size(); ++i) {
        const TChartPoint& pt = s.points[i];
        const double from = s.base.empty() ? (bar->UseOrigin ? bar->Origin : baseLine) : s.base[i];
        const double to = s.base.empty() ? pt.y : s.base[i] + pt.y * s.scale[i];
        const bool rising = to >= from;
        s.barSpans[i] = {pt.x, pt.x, from, to};
        size_t& held = (rising ? up : down)[columns.Slot(pt.x)];
        if (held == kNone) {
            held = i;
            continue;
        }
        const Shown::BarSpan& was = s.barSpans[held];
        const bool further = rising ? to > was.to : to < was.to;
        const Shown::BarSpan joined{std::min(was.x0, pt.x), std::max(was.x1, pt.x),
                                    rising ? std::min(was.from, from) : std::max(was.from, from),
                                    further ? to : was.to};
        if (further)
            held = i;
        s.barSpans[held] = joined;
    }
    for (const std::vector<size_t>* side : {&up, &down})
        for (const size_t i : *side)
            if (i != kNone)
                keep[i] = 1;
}

template <class T>
void KeepOnly(std::vector<T>& values, const std::vector<size_t>& kept)
{
    if (values.empty())
        return;
    std::vector<T> out;
    out.reserve(kept.size());
    for (const size_t i : kept)
        out.push_back(std::move(values[i]));
    values = std::move(out);
}

void Drop(Shown& s)
{
    s.tooMany = s.points.size();
    s.points = {};
    s.owned = {};
    s.base = {};
    s.scale = {};
    s.below = {};
    s.barSpans = {};
}

} // namespace

void ChartScene::Thin(const QSizeF& area)
{
    // The 3D view may zoom in.
    const double zoom = FChart.View3D() ? std::max(1.0, FChart.View3DOptions()->Zoom / 100.0) : 1.0;
    const auto pixelsAlong = [&](const Axis& a) {
        return std::max(1, static_cast<int>(std::ceil((a.vertical ? area.height() : area.width()) * zoom)));
    };
    for (Shown& s : FShown) {
        if (s.kind == QRC::skShape)
            continue;
        const Axis& along = FAxes[s.swap ? s.v : s.h];
        const Axis& across = FAxes[s.swap ? s.h : s.v];
        const int length = pixelsAlong(along), depth = pixelsAlong(across);
        const size_t pixels = static_cast<size_t>(length) * static_cast<size_t>(depth);
        if (s.points.size() <= static_cast<size_t>(length))
            continue;
        if (s.IsPie() || ((s.kind == QRC::skGantt || s.kind == QRC::skArrows) && s.points.size() > pixels)) {
            Drop(s);
            continue;
        }
        if (s.kind == QRC::skGantt || s.kind == QRC::skArrows)
            continue;
        if (FOptions.poll)
            FOptions.poll();
        const Cells columns(along, length), rows(across, depth);
        std::vector<char> keep(s.points.size(), 0);
        keep.front() = keep.back() = 1;
        if (s.IsBar()) {
            KeepCoveringBars(s, BaseLine(s), columns, keep);
        } else if (s.kind == QRC::skLine || s.kind == QRC::skFastLine || s.kind == QRC::skArea) {
            KeepColumnExtremes(s.points, columns, keep, [&](size_t i) { return s.points[i].y; });
            if (!s.below.empty())
                KeepColumnExtremes(s.points, columns, keep, [&](size_t i) { return s.below[i]; });
            if (s.model->HasPointer() && s.model->Pointer()->Visible)
                KeepLastInPixel(s.points, columns, rows, keep);
        } else {
            KeepLastInPixel(s.points, columns, rows, keep);
        }
        std::vector<size_t> kept;
        for (size_t i = 0; i < keep.size(); ++i)
            if (keep[i])
                kept.push_back(i);
        if (kept.size() > pixels) {
            Drop(s);
            continue;
        }
        std::vector<TChartPoint> points;
        points.reserve(kept.size());
        for (const size_t i : kept)
            points.push_back(s.points[i]);
        s.owned = std::move(points);
        s.points = s.owned;
        KeepOnly(s.base, kept);
        KeepOnly(s.scale, kept);
        KeepOnly(s.below, kept);
        KeepOnly(s.barSpans, kept);
        s.kept = std::move(kept);
    }
    // Point labels: the first of each pixel along the axis.
    for (Axis& a : FAxes) {
        const int length = pixelsAlong(a);
        if (a.texts.size() <= static_cast<size_t>(length))
            continue;
        std::stable_sort(a.texts.begin(), a.texts.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        const Cells cells(a, length);
        std::vector<std::pair<double, QString>> texts;
        int last = -2;
        for (auto& text : a.texts)
            if (const int cell = cells.At(text.first); cell != last) {
                last = cell;
                texts.push_back(std::move(text));
            }
        a.texts = std::move(texts);
    }
}

} // namespace chartdraw
