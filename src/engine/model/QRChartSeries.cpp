/*
 * Defines what the chart series classes do at run time: turning their points to and from a
 * versioned byte stream, making up sample points for each kind, reading a data source's first rows
 * at design time, finding source series and picking a draw colour. FPoints is the one store every
 * kind shares: Data, SetData, the fill methods, CheckDataSource and the shape's corners all
 * replace or edit it. CreateSeriesOfKind makes the series the chart editor offers, and
 * ChartPaletteColor supplies the colours for series without their own.
 */
#include "engine/model/QRChartSeries.h"
#include "engine/model/QRChart.h"
#include "engine/model/QRChartValues.h"
#include <QDataStream>
#include <QDate>
#include <QIODevice>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

namespace {

// The days of the toolkit's date-time (since 1899-12-30) of a date.
double DateTimeDays(const QDate& date)
{
    // Counts days from the toolkit's zero date, so 1900-01-01 gives 2 and earlier dates give
    // negative values.
    return static_cast<double>(QDate(1899, 12, 30).daysTo(date));
}

double Random(double low, double high)
{
    // Uses the shared global generator, so sample values differ on every call and cannot be
    // repeated from a seed.
    return low + QRandomGenerator::global()->generateDouble() * (high - low);
}

constexpr quint8 kDataVersion = 1;

} // namespace

TChartSeries::TChartSeries(QObject* parent) : QObject(parent) {}

TDBChart* TChartSeries::ParentChart() const
{
    return static_cast<TDBChart*>(FParentChart.data());
}

void TChartSeries::SetParentChart(TDBChart* v)
{
    FParentChart = v;
}

QByteArray TChartSeries::Data() const
{
    // No points give an empty array rather than a header with a zero count; SetData reads empty
    // bytes back as no points.
    if (FPoints.empty())
        return {};
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kDataVersion << quint32(FPoints.size());
    for (const TChartPoint& p : FPoints)
        out << p.x << p.y << p.z << p.v << p.label << qint32(p.color);
    return bytes;
}

void TChartSeries::SetData(const QByteArray& bytes)
{
    // Clearing first means every early return below leaves the series with no points.
    FPoints.clear();
    if (bytes.isEmpty())
        return;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint8 version = 0;
    quint32 count = 0;
    in >> version >> count;
    // A point takes at least 40 bytes: a count beyond what the bytes hold is damage.
    if (in.status() != QDataStream::Ok || version != kDataVersion || count > quint32(bytes.size() / 40))
        return;
    // The count was checked against the byte size above, so damaged bytes cannot make this
    // allocation huge; for example, 100 bytes allow at most 2 points.
    std::vector<TChartPoint> points(count);
    for (TChartPoint& p : points) {
        qint32 color = 0;
        in >> p.x >> p.y >> p.z >> p.v >> p.label >> color;
        p.color = color;
    }
    // Points are kept only if every field read cleanly, so truncated bytes give no points rather
    // than a partly filled list.
    if (in.status() == QDataStream::Ok)
        FPoints = std::move(points);
}

void TChartSeries::FillRandomWalk(int count)
{
    FPoints.clear();
    double y = Random(50, 150);
    for (int i = 0; i < count; ++i) {
        // Each step moves y by up to 20% of itself and never below 1; for example, y = 100 with a
        // step of 0.1 gives 110. It is stored rounded to two decimals.
        y = std::max(1.0, y + Random(-0.2, 0.2) * y);
        FPoints.push_back({static_cast<double>(i), std::round(y * 100) / 100, 0, 0, {}, QR::clDefault});
    }
}

void TChartSeries::FillSampleValues(int count)
{
    FillRandomWalk(count);
}

void TChartSeries::CheckDataSource()
{
    if (FDataSource && FDataSource->Active()) {
        // Replaces any points set by hand or by sample filling with the rows that were read.
        FPoints = ReadDataSetPoints(*this, {}, kDesignRows);
        // The designer shows no more rows than these: nothing reads on.
        FDataSource->FinishStatement();
    }
}

std::vector<TChartSeries*> TChartSeries::Sources() const
{
    std::vector<TChartSeries*> list;
    const TComponent* owner = Owner();
    if (!owner)
        return list;
    for (const QString& name : SourceSeries)
        if (auto* s = dynamic_cast<TChartSeries*>(owner->FindComponent(name)); s && s != this)
            list.push_back(s);
    return list;
}

TColor TChartSeries::DrawColor() const
{
    if (FSeriesColor != QR::clDefault)
        return FSeriesColor;
    // The index counts the series that come before this one in the owner's component order and
    // share its parent chart, so the third such series takes palette entry 2.
    int index = 0;
    if (const TComponent* owner = Owner())
        for (const TComponent* c : owner->Components()) {
            if (c == this)
                break;
            if (auto* s = dynamic_cast<const TChartSeries*>(c); s && s->ParentChart() == ParentChart())
                ++index;
        }
    return ChartPaletteColor(index);
}

TPointSeries::TPointSeries(QObject* parent) : TCustomSeries(parent)
{
    Pointer()->Visible = true;
}

TGanttSeries::TGanttSeries(QObject* parent) : TPointSeries(parent)
{
    Pointer()->VertSize = 5;
    // Gantt x and z values are treated as date-times.
    XDateTime = true;
}

void TGanttSeries::FillSampleValues(int count)
{
    FPoints.clear();
    const double today = DateTimeDays(QDate::currentDate());
    double start = today;
    for (int i = 0; i < count; ++i) {
        // Tasks last 1 to 10 whole days and cycle through rows 0 to 4.
        const double length = std::round(Random(1, 10));
        const int row = i % 5;
        FPoints.push_back({start, static_cast<double>(row), start + length, -1, {}, QR::clDefault});
        // The next start moves forward by 1 to the current length in days, so each task begins no
        // later than the previous one ends.
        start += std::round(Random(1, length));
    }
}

TArrowSeries::TArrowSeries(QObject* parent) : TPointSeries(parent)
{
    Pointer()->HorizSize = 8;
    Pointer()->VertSize = 8;
}

void TArrowSeries::FillSampleValues(int count)
{
    FPoints.clear();
    for (int i = 0; i < count; ++i) {
        const double x = Random(0, 100), y = Random(0, 100);
        // The end point (z, v) lies within 20 of the start on each axis.
        FPoints.push_back({x, y, x + Random(-20, 20), y + Random(-20, 20), {}, QR::clDefault});
    }
}

TBubbleSeries::TBubbleSeries(QObject* parent) : TPointSeries(parent)
{
    Pointer()->Style = QRC::psCircle;
}

void TBubbleSeries::FillSampleValues(int count)
{
    FillRandomWalk(count);
    for (TChartPoint& p : FPoints)
        p.z = std::round(Random(2, 8));
}

TChartShape::TChartShape(QObject* parent) : TChartSeries(parent)
{
    SetSeriesColor(QR::clWhite);
}

TChartPoint& TChartShape::CornerRef(size_t i)
{
    // Writing a corner that does not exist yet grows the points with default zero points, so SetX1
    // on an empty shape also creates corner 0.
    if (FPoints.size() <= i)
        FPoints.resize(i + 1);
    return FPoints[i];
}

void TChartShape::FillSampleValues(int)
{
    // A shape has its two corners and nothing more.
    FPoints = {{10, 10, 0, 0, {}, QR::clDefault}, {90, 90, 0, 0, {}, QR::clDefault}};
}

TPieSeries::TPieSeries(QObject* parent) : TCircledSeries(parent)
{
    // Each slice takes its own palette colour instead of one colour for the whole series.
    ColorEachPoint = true;
    SetMarksVisible(true);
    Marks()->Style = QRC::smsLabelPercent;
}

void TPieSeries::FillSampleValues(int count)
{
    FPoints.clear();
    for (int i = 0; i < count; ++i)
        FPoints.push_back({static_cast<double>(i), std::round(Random(10, 100)), 0, 0, {}, QR::clDefault});
}

TChartSeries* CreateSeriesOfKind(QRC::TSeriesKind kind)
{
    switch (kind) {
    case QRC::skLine: return new TLineSeries;
    case QRC::skBar: return new TBarSeries;
    case QRC::skShape: return new TChartShape;
    case QRC::skArea: return new TAreaSeries;
    case QRC::skPoint: return new TPointSeries;
    case QRC::skFastLine: return new TFastLineSeries;
    case QRC::skHBar: return new THorizBarSeries;
    case QRC::skArrows: return new TArrowSeries;
    case QRC::skBubbel: return new TBubbleSeries;
    case QRC::skGantt: return new TGanttSeries;
    case QRC::skPie: return new TPieSeries;
    }
    // A kind not listed above falls back to a line series; the caller owns the new object.
    return new TLineSeries;
}

TColor ChartPaletteColor(int index)
{
    // red, green, yellow, blue, white, grey, fuchsia, teal, navy, maroon, lime, olive, purple,
    // silver, aqua, black
    static constexpr TColor palette[] = {0x0000FF, 0x008000, 0x00FFFF, 0xFF0000, 0xFFFFFF, 0x808080,
                                         0xFF00FF, 0x808000, 0x800000, 0x000080, 0x00FF00, 0x008080,
                                         0x800080, 0xC0C0C0, 0xFFFF00, 0x000000};
    constexpr int n = sizeof(palette) / sizeof(palette[0]);
    // The double modulo keeps negative indexes in range: with 16 colours, -1 maps to 15 and 17
    // maps to 1.
    return palette[((index % n) + n) % n];
}
