/*
 * Builds chart pens, titles and axes, and runs the two chart controls. TDBChart finds its series
 * among its owner's components, reorders them by swapping neighbours and pages their points by
 * MaxPointsPerPage. With alClient it resizes to its parent when its alignment or parent changes,
 * and TQRChart refits every TDBChart child on resize or bounds change.
 */
#include "engine/model/QRChart.h"
#include <QEvent>
#include <algorithm>

TChartPen::TChartPen(QObject* parent, TColor color, int width, QR::TPenStyle style, bool visible)
    : TPen(parent), Visible(visible)
{
    SetColor(color);
    SetWidth(width);
    SetStyle(style);
}

void TChartPen::Assign(const TChartPen& other)
{
    SetColor(other.Color());
    SetWidth(other.Width());
    SetStyle(other.Style());
    Visible = other.Visible;
}

TChartTitle::TChartTitle(QObject* parent, TColor fontColor) : QObject(parent)
{
    FFont.SetColor(fontColor);
}

TChartAxis::TChartAxis(QObject* parent, bool vertical) : QObject(parent)
{
    if (vertical)
        FTitle.Angle = 90;
}

bool TChartAxis::SetMinimum(double value)
{
    // A minimum is refused only while the maximum is fixed (Automatic and AutomaticMaximum off):
    // with a fixed Maximum of 5, SetMinimum(10) returns false and keeps the old Minimum.
    if (value > Maximum && !AutomaticMaximum && !Automatic)
        return false;
    Minimum = value;
    return true;
}

bool TChartAxis::SetMaximum(double value)
{
    if (value < Minimum && !AutomaticMinimum && !Automatic)
        return false;
    Maximum = value;
    return true;
}

TDBChart::TDBChart(QWidget* parent) : TQRControl(parent)
{
    SetInitialSize(400, 250);
}

void TDBChart::SetAlign(QR::TAlign v)
{
    FAlign = v;
    FollowParent();
}

void TDBChart::FollowParent()
{
    if (FAlign != QR::alClient || !parentWidget())
        return;
    // On a report control its Width and Height are taken; on any other widget its screen rectangle
    // is used.
    if (auto* parent = qobject_cast<TQRControl*>(parentWidget()))
        SetBounds(0, 0, parent->Width(), parent->Height());
    else
        SetScreenBounds(parentWidget()->rect());
}

bool TDBChart::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        FollowParent();
    return TQRControl::event(event);
}

std::vector<TChartSeries*> TDBChart::SeriesList() const
{
    std::vector<TChartSeries*> list;
    if (const TComponent* owner = Owner())
        for (TComponent* c : owner->Components())
            if (auto* series = dynamic_cast<TChartSeries*>(c); series && series->ParentChart() == this)
                list.push_back(series);
    return list;
}

void TDBChart::MoveSeries(TChartSeries* series, int index)
{
    TComponent* owner = Owner();
    const std::vector<TChartSeries*> list = SeriesList();
    const auto found = std::find(list.begin(), list.end(), series);
    // An unknown series, a missing owner or an index outside 0 to count-1 leaves the order as it
    // is.
    if (!owner || found == list.end() || index < 0 || index >= static_cast<int>(list.size()))
        return;
    // Step by step with its neighbours, so that no other component of the owner moves.
    const auto from = found - list.begin();
    const int step = from < index ? 1 : -1;
    // Example: moving a series from 0 to 2 exchanges it with list[1], then with list[2]; each
    // neighbour moves back one place and nothing else shifts.
    for (auto at = from; at != index; at += step)
        owner->ExchangeComponents(series, list[static_cast<size_t>(at + step)]);
}

int TDBChart::NumPages() const
{
    if (MaxPointsPerPage <= 0)
        return 1;
    size_t most = 0;
    for (const TChartSeries* s : SeriesList())
        most = std::max(most, s->Points().size());
    // Ceiling division: a longest series of 25 points at 10 per page gives 3 pages; no series or
    // only empty ones still give 1.
    return std::max(1, static_cast<int>((most + MaxPointsPerPage - 1) / MaxPointsPerPage));
}

void TDBChart::PreviousPage()
{
    Page = std::clamp(Page - 1, 1, NumPages());
}

void TDBChart::NextPage()
{
    Page = std::clamp(Page + 1, 1, NumPages());
}

TQRChart::TQRChart(QWidget* parent) : TQRPrintable(parent)
{
    SetInitialSize(350, 200);
}

TDBChart* TQRChart::Chart() const
{
    for (QObject* child : children())
        if (auto* chart = qobject_cast<TDBChart*>(child))
            return chart;
    return nullptr;
}

void TQRChart::resizeEvent(QResizeEvent* event)
{
    TQRPrintable::resizeEvent(event);
    FitCharts();
}

void TQRChart::BoundsChanged()
{
    FitCharts();
}

void TQRChart::FitCharts()
{
    for (QObject* child : children())
        if (auto* chart = qobject_cast<TDBChart*>(child))
            chart->FollowParent();
}
