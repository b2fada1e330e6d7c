// The chart model's values (functions, data sets, pages) and charts printed on report pages.
#include "ReportFixture.h"
#include "engine/chart/QRChartRenderer.h"
#include "engine/generation/QRGenerator.h"
#include "engine/model/QRChart.h"
#include "engine/output/QRPageDump.h"
#include "platform/data/DataSource.h"
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <gtest/gtest.h>

using namespace enginetest;

namespace {

const bool kCharts = (RegisterChartKinds(), true);

// A chart control on a band, with its chart component.
TDBChart* AddChart(ReportBuilder& b, TQRCustomBand* band, const QString& name, const QRect& bounds)
{
    auto* control = b.Add<TQRChart>(name, band);
    control->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    auto* chart = b.Add<TDBChart>(name + "Chart", control);
    chart->SetAlign(QR::alClient);
    return chart;
}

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

std::vector<double> Ys(const std::vector<TChartPoint>& points)
{
    std::vector<double> ys;
    for (const TChartPoint& p : points)
        ys.push_back(p.y);
    return ys;
}

// The texts a picture draws.
class TextRecorder : public QPaintDevice {
public:
    QStringList texts;
    QPaintEngine* paintEngine() const override { return &FEngine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 1000;
        case PdmHeight: return 1000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 1;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(QStringList& texts) : QPaintEngine(AllFeatures), FTexts(texts) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { FTexts << item.text(); }
        Type type() const override { return User; }

    private:
        QStringList& FTexts;
    };
    mutable Engine FEngine{texts};
};

TEST(ChartDrawing, ValueLabelsThinOutOnASmallPlotInsteadOfTurningIntoDots)
{
    ReportBuilder b;
    TDBChart* chart = AddChart(b, b.Band("Title", QR::rbTitle, 200), "W", QRect(0, 0, 400, 150));
    chart->Legend()->Alignment = QRC::laBottom;
    chart->SetView3D(false);
    AddSeries<TBarSeries>(b, chart, "S1", {10.5, 20, 30.25});
    for (const double height : {140.0, 200.0, 300.0}) {
        SCOPED_TRACE(height);
        TextRecorder recorder;
        {
            QPainter p(&recorder);
            p.drawPicture(0, 0, ChartPicture(*chart, QSizeF(400, height)));
        }
        const QString all = recorder.texts.join('|');
        EXPECT_TRUE(recorder.texts.contains("0")) << all.toStdString();
        EXPECT_FALSE(all.contains("...") || all.contains(QChar(0x2026))) << all.toStdString();
    }
}

TEST(ChartDrawing, The3DViewGivesBarsDepthBehindTheirFronts)
{
    ReportBuilder b;
    TDBChart* chart = AddChart(b, b.Band("Title", QR::rbTitle, 200), "W", QRect(0, 0, 400, 250));
    chart->SetLegendVisible(false);
    AddSeries<TBarSeries>(b, chart, "S1", {3, 5, 2, 6});
    const auto draw = [&] {
        QImage image(400, 250, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.drawPicture(0, 0, ChartPicture(*chart, QSizeF(400, 250)));
        return image;
    };
    const auto count = [](const QImage& image, auto test) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += test(image.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    // Red darkened for the tops and the sides.
    const auto darkRed = [](QColor c) {
        return (std::abs(c.red() - 196) <= 2 || std::abs(c.red() - 159) <= 2) && c.green() < 5 && c.blue() < 5;
    };
    const auto red = [](QColor c) { return c.red() > 240 && c.green() < 40 && c.blue() < 40; };
    ASSERT_TRUE(chart->View3D()); // the default
    const QImage deep = draw();
    chart->SetView3D(false);
    const QImage flat = draw();
    EXPECT_GT(count(deep, darkRed), 1000);
    EXPECT_LT(count(flat, darkRed), 50);
    // The depth takes its room from the plot: the fronts are smaller.
    EXPECT_LT(count(deep, red), count(flat, red));
    EXPECT_GT(count(deep, red), count(flat, red) / 2);
}

TEST(ChartValues, FunctionsComputeFromTheirSourceSeries)
{
    ReportBuilder b;
    TDBChart* chart = AddChart(b, b.Band("Band", QR::rbTitle, 100), "W", QRect(0, 0, 100, 100));
    AddSeries<TLineSeries>(b, chart, "A", {2, 8, 5});
    AddSeries<TLineSeries>(b, chart, "B", {4, 2, 0});
    auto* f = AddSeries<TLineSeries>(b, chart, "F");
    struct Case {
        QRC::TChartFunction function;
        QStringList sources;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {QRC::tfNone, {"A", "B"}, {2, 8, 5}}, // no function copies the first source
        {QRC::tfAdd, {"A", "B"}, {6, 10, 5}},
        {QRC::tfSubtract, {"A", "B"}, {-2, 6, 5}},
        {QRC::tfMultiply, {"A", "B"}, {8, 16, 0}},
        {QRC::tfDivide, {"A", "B"}, {0.5, 4, 0}}, // a division by zero gives 0
        {QRC::tfAverage, {"A", "B"}, {3, 5, 2.5}},
        {QRC::tfHigh, {"A", "B"}, {4, 8, 5}},
        {QRC::tfLow, {"A", "B"}, {2, 2, 0}},
        {QRC::tfAverage, {"A"}, {5}}, // one source: one value over all its points
        {QRC::tfHigh, {"A"}, {8}},
        {QRC::tfAdd, {"Nic", "F"}, {}}, // names of no series, itself: its own points
    };
    for (const Case& c : cases) {
        f->FunctionType = c.function;
        f->SourceSeries = c.sources;
        EXPECT_EQ(Ys(SeriesValues(*f)), c.expected) << int(c.function) << c.sources.join(",").toStdString();
    }
    // Series computing from each other stop instead of going round for ever.
    auto* a = static_cast<TChartSeries*>(b.Report().FindComponent("A")->Object());
    a->FunctionType = QRC::tfAdd;
    a->SourceSeries = {"F"};
    f->SourceSeries = {"A"};
    EXPECT_NO_FATAL_FAILURE(SeriesValues(*f));

    EXPECT_EQ(ChartPageRange(0, 1, 25), std::make_pair(size_t(0), size_t(25)));
    EXPECT_EQ(ChartPageRange(10, 3, 25), std::make_pair(size_t(20), size_t(25)));
    EXPECT_EQ(ChartPageRange(10, 9, 25), std::make_pair(size_t(20), size_t(25))); // past the last page
}

class ChartPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kCharts);
        db = dir.file("shop.db");
        ExecSql(db, {
                        "CREATE TABLE ORDERS (ORDER_ID INTEGER, CUSTOMER VARCHAR(20), AMOUNT DOUBLE)",
                        "CREATE TABLE LINES (ORDER_ID INTEGER, ITEM VARCHAR(20), QTY INTEGER)",
                        "INSERT INTO ORDERS VALUES (1, 'Kowalski', 10.5), (2, 'Nowak', 20), (3, 'Wiśniewski', 7)",
                        "INSERT INTO LINES VALUES (1, 'śruba', 10), (1, 'nakrętka', 20), (3, 'podkładka', 5)",
                    });
    }
    testsupport::TempDir dir;
    QString db;
};

// The drawings of a prepared report in page order.
QStringList Drawings(const TQRPreparedReport& prepared)
{
    QStringList keys;
    for (int i = 0; i < prepared.PageCount(); ++i)
        for (const TQRPageItem& item : prepared.Page(i).items)
            if (item.kind == TQRPageItem::Drawing)
                keys << item.text;
    return keys;
}

TEST_F(ChartPrint, ChartsReadTheirDataSetsAndLeaveTheRecordsToTheBands)
{
    ReportBuilder b;
    TADOQuery* orders = b.Query("qOrders", db, "SELECT * FROM ORDERS ORDER BY ORDER_ID");
    b.Report().SetDataSet(orders);
    auto* link = b.Add<TDataSource>("dsLines", nullptr);
    link->SetDataSet(orders);
    auto* lines = b.Add<TADOTable>("tLines", nullptr);
    lines->SetConnectionString(OdbcString(db));
    lines->SetTableName("LINES");
    lines->SetDataSource(link);
    lines->SetMasterFields("ORDER_ID");
    lines->SetIndexFieldNames("ORDER_ID;ITEM");
    // A chart of all orders in the title, one of each order's lines beside it.
    TQRBand* title = b.Band("Title", QR::rbTitle, 120);
    auto* all = AddSeries<TBarSeries>(b, AddChart(b, title, "All", QRect(0, 0, 300, 110)), "Amounts");
    all->SetDataSource(orders);
    all->SetYValuesSource("AMOUNT");
    all->SetXLabelsSource("CUSTOMER");
    TQRBand* detail = b.Band("Order", QR::rbDetail, 110);
    b.DBText(detail, "Customer", orders, "CUSTOMER", 0);
    auto* qty = AddSeries<TLineSeries>(b, AddChart(b, detail, "Lines", QRect(150, 0, 200, 100)), "Qty");
    qty->SetDataSource(lines);
    qty->SetYValuesSource("QTY");

    const auto prepared = PrepareReport(b.Report());
    ASSERT_TRUE(prepared);
    // Every order prints although the charts read the orders and the lines.
    const QString dump = DumpPreparedReport(*prepared, false);
    EXPECT_TRUE(dump.contains("Kowalski") && dump.contains("Nowak") && dump.contains(QString::fromUtf8("Wiśniewski")))
        << dump.toStdString();
    const QStringList keys = Drawings(*prepared);
    ASSERT_EQ(keys.size(), 4);
    // The lines' chart differs from order to order; an order without lines shows an empty chart
    // that differs from the others too.
    EXPECT_NE(keys[1], keys[2]);
    EXPECT_NE(keys[2], keys[3]);
    EXPECT_NE(keys[1], keys[3]);
    // The title's chart shows the orders as the model computes them.
    std::vector<TChartPoint> read = ReadDataSetPoints(*all);
    EXPECT_EQ(Ys(read), (std::vector<double>{10.5, 20, 7}));
    EXPECT_EQ(read[1].label, "Nowak");
}

TEST_F(ChartPrint, APageShowsTheChartAsTheDesignerDrawsIt)
{
    ReportBuilder b;
    // Margins of a whole number of pixels, so that the chart stands on whole pixels.
    b.Report().Page()->SetLeftMargin(25.4);
    b.Report().Page()->SetTopMargin(25.4);
    TQRBand* title = b.Band("Title", QR::rbTitle, 220);
    TDBChart* chart = AddChart(b, title, "W", QRect(20, 10, 360, 200));
    chart->SetTitle({"Sprzedaż"});
    chart->SetFoot({"stopka"});
    chart->BevelOuter = QRC::bvLowered;
    auto* bars = AddSeries<TBarSeries>(b, chart, "S1", {3, 5, 2, 6});
    bars->SetMarksVisible(true);
    auto* gantt = AddSeries<TGanttSeries>(b, chart, "S2");
    gantt->SetPoints({{0, 1, 2, -1, {}, QR::clDefault}, {2.5, 2, 3.5, -1, {}, QR::clDefault}});
    auto* control = qobject_cast<TQRChart*>(b.Report().FindComponent("W")->Object());
    control->Frame()->SetDrawTop(true);

    const auto prepared = PrepareReport(b.Report());
    ASSERT_TRUE(prepared);
    const QImage page = RenderPage(*prepared, 0);
    const QRect box(116, 106, 360, 200);
    // The design painter's picture, drawn on white like the page.
    QImage design(box.size(), QImage::Format_RGB32);
    design.fill(Qt::white);
    {
        QPainter p(&design);
        p.drawPicture(0, 0, ChartPicture(*chart, QSizeF(box.size())));
    }
    const QImage printed = page.copy(box.adjusted(0, 1, 0, 0)).convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(printed == design.copy(QRect(0, 1, box.width(), box.height() - 1)));
    EXPECT_GT(CountPixels(page, box, [](QColor c) { return c.red() > 200 && c.green() < 60; }), 100); // red bars
    EXPECT_GT(CountPixels(page, box.adjusted(0, 0, 0, -box.height() + 1), IsInk), 300); // the frame's top line
    EXPECT_TRUE(DumpPreparedReport(*prepared, true).contains("drawing"));
}

} // namespace
