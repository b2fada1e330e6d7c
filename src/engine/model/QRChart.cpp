#include "engine/model/QRChart.h"
#include <QEvent>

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
