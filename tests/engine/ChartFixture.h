// Charts built in code for the chart tests.
#pragma once
#include "ReportFixture.h"
#include "engine/model/QRChart.h"
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <vector>

class QPicture;

namespace enginetest {

// A chart control on a band, with its chart component.
TDBChart* AddChart(ReportBuilder& b, TQRCustomBand* band, const QString& name, const QRect& bounds);

// A series of the report on the chart, with points at x = 0, 1, 2 ... of the values `ys`.
template <class T>
T* AddSeries(ReportBuilder& b, TDBChart* chart, const QString& name, std::vector<double> ys = {})
{
    auto* s = new T;
    b.Report().InsertComponent(s);
    s->SetName(name);
    s->SetParentChart(chart);
    std::vector<TChartPoint> points;
    for (size_t i = 0; i < ys.size(); ++i)
        points.push_back({double(i), ys[i], 0, 0, {}, QR::clDefault});
    s->SetPoints(points);
    return s;
}

// The chart drawn on white at `size`.
QImage DrawFlat(TDBChart& chart, const QSize& size);

// A text a picture draws, the box it takes and its colour (Qt Charts' own labels, which only keep
// their room, are drawn in no colour).
struct DrawnText {
    QString text;
    QRectF box;
    QColor color;
};
std::vector<DrawnText> DrawnTexts(const QPicture& picture);

} // namespace enginetest
