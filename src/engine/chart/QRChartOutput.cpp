// The chart in the designer and on report pages. Both draw the same recorded picture of the
// chart, so that a page shows what the designer shows. A print reads the rows of the data sets
// its series are bound to again whenever a data set started over since the last print (a detail
// data set that followed its master to a new row).
#include "engine/chart/QRChartRenderer.h"
#include "engine/generation/QRControlOutput.h"
#include "engine/model/QRChart.h"
#include "engine/model/QRControlKinds.h"
#include "engine/model/QRError.h"
#include "platform/stream/ComponentWriter.h"
#include <QBuffer>
#include <QCryptographicHash>
#include <QPainter>
#include <QPicture>
#include <QPointer>
#include <QScopedValueRollback>
#include <unordered_map>

namespace {

// What the chart looks like: its published properties and those of its series.
QByteArray ChartState(TDBChart& chart)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(WriteComponentToBytes(chart));
    for (TChartSeries* s : chart.SeriesList()) {
        hash.addData(WriteComponentToBytes(*s));
        for (TChartSeries* source : s->Sources())
            hash.addData(WriteComponentToBytes(*source));
    }
    return hash.result();
}

// The designer's pictures of its charts, made again only when a chart changed or was sized.
struct DesignPicture {
    QPointer<TDBChart> chart;
    QByteArray state;
    QSize size;
    QPicture picture;
};

void PaintChart(TQRControl& control, QPainter& p)
{
    static std::unordered_map<const TDBChart*, DesignPicture> pictures;
    auto& chart = static_cast<TDBChart&>(control);
    const QByteArray state = ChartState(chart);
    const QSize size = chart.LogicalRect().size();
    auto it = pictures.find(&chart);
    if (it == pictures.end() || it->second.chart != &chart || it->second.state != state || it->second.size != size) {
        std::erase_if(pictures, [](const auto& e) { return !e.second.chart; });
        DesignPicture& fresh = pictures[&chart];
        fresh.chart = &chart;
        fresh.state = state;
        fresh.size = size;
        fresh.picture = ChartPicture(chart, QSizeF(size));
        it = pictures.find(&chart);
    }
    p.drawPicture(0, 0, it->second.picture);
}

class TQRChartOutput : public TQRControlOutput {
public:
    TQRChartOutput(TQRPrintable* control, TQRPreparedReport& prepared) : TQRControlOutput(control, prepared)
    {
        FChart = static_cast<TQRChart*>(control)->Chart();
        if (!FChart)
            return;
        for (TChartSeries* s : FChart->SeriesList())
            if (TDataSet* ds = s->DataSource(); ds && s->Sources().empty())
                Watch(ds, *s);
    }
    ~TQRChartOutput() override
    {
        for (const Bound& b : FBound)
            QObject::disconnect(b.connection);
    }

    double Prepare(const TQRRunInfo& info) override
    {
        if (!FChart)
            return FControl->Height();
        bool changed = FKey.isEmpty();
        for (Bound& b : FBound) {
            if (!b.stale || !b.dataSet)
                continue;
            std::vector<TChartPoint> points;
            {
                // Its own moves through the rows do not make the data set stale.
                const QScopedValueRollback reading(FReading, true);
                try {
                    points = ReadDataSetPoints(*b.series, info.keepAlive);
                } catch (const EDatabaseError& e) {
                    throw EQRError(QStringLiteral("%1: błąd odczytu zbioru danych \"%2\": %3")
                                       .arg(ControlErrorPrefix(FControl), b.dataSet->Name(), e.Message()));
                }
            }
            b.stale = false;
            if (points != b.points) {
                b.points = std::move(points);
                changed = true;
            }
        }
        if (changed) {
            TChartDrawOptions options;
            options.values = [this](const TChartSeries& s) -> const std::vector<TChartPoint>* {
                for (const Bound& b : FBound)
                    if (b.series == &s)
                        return &b.points;
                return nullptr;
            };
            options.poll = info.keepAlive;
            const QPicture picture = ChartPicture(*FChart, QSizeF(FControl->Width(), FControl->Height()), options);
            FKey = FPrepared.AddPicture(QByteArray(picture.data(), picture.size()));
        }
        return FControl->Height();
    }

    void Emit(TQRPreparedPage& page, quint16 bandIndex, const QRectF& band, double) const override
    {
        const QRectF box = BoxOn(band);
        if (!FKey.isEmpty()) {
            TQRPageItem item;
            item.kind = TQRPageItem::Drawing;
            item.band = bandIndex;
            item.text = FKey;
            item.x = float(box.x());
            item.y = float(box.y());
            item.w = float(box.width());
            item.h = float(box.height());
            page.items.push_back(item);
        }
        AddFrameItems(page, bandIndex, *FControl->Frame(), box);
    }

    static std::unique_ptr<TQRControlOutput> Compile(TQRPrintable* control, TQRDataContext&,
                                                     TQRPreparedReport& prepared, TDataSet*)
    {
        if (TDBChart* chart = static_cast<TQRChart*>(control)->Chart())
            for (TChartSeries* s : chart->SeriesList())
                if (TDataSet* ds = s->DataSource(); ds && !ds->Active() && s->Active()) {
                    try {
                        ds->Open();
                    } catch (const EDatabaseError& e) {
                        throw EQRError(QStringLiteral("%1: nie można otworzyć zbioru danych \"%2\": %3")
                                           .arg(ControlErrorPrefix(control), ds->Name(), e.Message()));
                    }
                }
        return std::make_unique<TQRChartOutput>(control, prepared);
    }

private:
    struct Bound {
        TChartSeries* series = nullptr;
        QPointer<TDataSet> dataSet;
        std::vector<TChartPoint> points;
        bool stale = true;
        QMetaObject::Connection connection;
    };

    void Watch(TDataSet* ds, TChartSeries& series)
    {
        Bound b;
        b.series = &series;
        b.dataSet = ds;
        const size_t index = FBound.size();
        // A data set that starts over (opened, refreshed for its master, back to its first row)
        // may hold other rows; moving on to the next row does not change them.
        b.connection = QObject::connect(ds, &TDataSet::AfterScroll, [this, index](TDataSet* d) {
            if (!FReading && d->RecNo() <= 1)
                FBound[index].stale = true;
        });
        FBound.push_back(std::move(b));
    }

    TDBChart* FChart = nullptr;
    std::vector<Bound> FBound;
    bool FReading = false;
    QString FKey;
};

} // namespace

void RegisterChartKinds()
{
    TQRControlKinds& kinds = TQRControlKinds::Instance();
    kinds.SetDesignPainter(&TDBChart::staticMetaObject, PaintChart);
    kinds.SetOutputCompiler(&TQRChart::staticMetaObject, TQRChartOutput::Compile);
}
