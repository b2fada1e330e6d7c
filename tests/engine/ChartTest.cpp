// The chart model's values (functions, data sets, pages) and charts printed on report pages.
#include "ChartFixture.h"
#include "OpenWatch.h"
#include "engine/chart/QRChartRenderer.h"
#include "engine/chart/QRChartView3D.h"
#include "engine/generation/QRGenerator.h"
#include "engine/model/QRChart.h"
#include "engine/output/QRPageDump.h"
#include "platform/data/DataSource.h"
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// The comma expression runs RegisterChartKinds during static initialization, before any test runs;
// the value is always true.
const bool kCharts = (RegisterChartKinds(), true);

// Keeps only the y values, in order, so computed series compare with plain vectors.
std::vector<double> Ys(const std::vector<TChartPoint>& points)
{
    std::vector<double> ys;
    for (const TChartPoint& p : points)
        ys.push_back(p.y);
    return ys;
}

// Three plot heights, the smallest tight for a 150-high chart. At each, the axis still shows its 0
// label, and no text is cut short with three dots or an ellipsis character.
TEST(ChartDrawing, ValueLabelsThinOutOnASmallPlotInsteadOfTurningIntoDots)
{
    ReportBuilder b;
    TDBChart* chart = AddChart(b, b.Band("Title", QR::rbTitle, 200), "W", QRect(0, 0, 400, 150));
    chart->Legend()->Alignment = QRC::laBottom;
    chart->SetView3D(false);
    AddSeries<TBarSeries>(b, chart, "S1", {10.5, 20, 30.25});
    for (const double height : {140.0, 200.0, 300.0}) {
        SCOPED_TRACE(height);
        QStringList texts;
        for (const DrawnText& t : DrawnTexts(ChartPicture(*chart, QSizeF(400, height))))
            texts << t.text;
        const QString all = texts.join('|');
        EXPECT_TRUE(texts.contains("0")) << all.toStdString();
        EXPECT_FALSE(all.contains("...") || all.contains(QChar(0x2026))) << all.toStdString();
    }
}

// Titles, series names and point labels from a report or its data are drawn as written: nothing
// they name is opened.
TEST(ChartDrawing, TextsThatNameFilesOpenNothing)
{
    // OpenWatch notes the files opened while it lives; the strings from texts() become the chart's
    // titles, captions and labels below.
    testsupport::OpenWatch watch;
    const QStringList texts = watch.texts();
    for (const bool pie : {false, true}) {
        SCOPED_TRACE(pie);
        ReportBuilder b;
        TDBChart* chart = AddChart(b, b.Band("Title", QR::rbTitle, 300), "W", QRect(0, 0, 400, 250));
        chart->SetView3D(false);
        // Titles, axis captions, the series title and each point's label all take watched strings,
        // for the bar chart and the pie alike.
        chart->SetTitle({texts[0]});
        chart->SetFoot({texts[1]});
        chart->BottomAxis()->Title()->Caption = texts[2];
        chart->LeftAxis()->Title()->Caption = texts[0];
        TChartSeries* series = pie ? static_cast<TChartSeries*>(AddSeries<TPieSeries>(b, chart, "S1"))
                                   : AddSeries<TBarSeries>(b, chart, "S1");
        series->SetTitle(texts[1]);
        std::vector<TChartPoint> points;
        for (int i = 0; i < texts.size(); ++i)
            points.push_back({double(i), 10.0 + i, 0, 0, texts[i], QR::clDefault});
        series->SetPoints(points);
        QStringList drawn;
        for (const DrawnText& t : DrawnTexts(ChartPicture(*chart, QSizeF(400, 250))))
            drawn << t.text;
        // Also drawn once onto an image, so rasterising opens nothing either, not only recording a
        // picture.
        DrawFlat(*chart, QSize(400, 250));
        // as written, shortened where it does not fit
        EXPECT_TRUE(drawn.contains(texts[0]) || drawn.join(QString()).contains(QStringLiteral("<img src=\"/t")))
            << drawn.join('|').toStdString();
    }
    // Checked once, after both the bar chart and the pie have each been drawn twice.
    EXPECT_TRUE(watch.opened().isEmpty()) << watch.opened().join(QLatin1Char(' ')).toStdString();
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
    // Counts the pixels of the whole image for which the colour test holds.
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
    // The default 3D view draws bar tops and sides in red darkened to about 196 or 159; the flat
    // view draws almost none of these shades.
    ASSERT_TRUE(chart->View3D()); // the default
    const QImage deep = draw();
    chart->SetView3D(false);
    const QImage flat = draw();
    EXPECT_GT(count(deep, darkRed), 1000);
    EXPECT_LT(count(flat, darkRed), 50);
    // The depth takes its room from the plot: the fronts are smaller.
    EXPECT_LT(count(deep, red), count(flat, red));
    // The fronts shrink, but by less than half: if the flat bars cover 10000 red pixels, the 3D
    // fronts cover between 5001 and 9999.
    EXPECT_GT(count(deep, red), count(flat, red) / 2);
}

TEST(ChartDrawing, TheViewTurnsTiltsZoomsAndShiftsThePlotBox)
{
    // A plot of 200 x 100 at (100, 50) in a chart of 400 x 200, 20 deep: where its back's top
    // left corner lands.
    const QRectF plot(100, 50, 200, 100), area(0, 0, 400, 200);
    struct Case {
        const char* name;
        bool view3D, orthogonal;
        int zoom, rotation, elevation, horiz, vert, perspective;
        QPointF back;
    };
    // Worked numbers. Orthogonal at 345/345 moves the back 20 right and 20 up, to (120, 30). Zoom
    // 50 halves that about the chart's middle (200, 100): 200 + (120 - 200) / 2 = 160 and 100 +
    // (30 - 100) / 2 = 65. Offsets 10 and 5 add straight on, giving (130, 35).
    const Case exact[] = {
        {"flat", false, true, 100, 345, 345, 0, 0, 15, {100, 50}},
        {"orthogonal", true, true, 100, 345, 345, 0, 0, 15, {120, 30}},
        {"zoomed to half about the chart's middle", true, true, 50, 345, 345, 0, 0, 15, {160, 65}},
        {"shifted", true, true, 100, 345, 345, 10, 5, 15, {130, 35}},
        {"straight on, no perspective: the back hides behind the front", true, false, 100, 0, 360, 0, 0, 0, {100, 50}},
    };
    TDBChart chart;
    TChartView3D& view = *chart.View3DOptions();
    const auto set = [&](const Case& c) {
        chart.SetView3D(c.view3D);
        view.Orthogonal = c.orthogonal;
        view.Zoom = c.zoom;
        view.Rotation = c.rotation;
        view.Elevation = c.elevation;
        view.HorizOffset = c.horiz;
        view.VertOffset = c.vert;
        view.Perspective = c.perspective;
        return ChartProjection(chart, plot, area, 20);
    };
    for (const Case& c : exact) {
        // Map takes plot x, plot y and a depth from 0 at the front to 20 at the back; here it is
        // the back's top-left corner.
        const QPointF at = set(c).Map(100, 50, 20);
        EXPECT_NEAR(at.x(), c.back.x(), 1e-6) << c.name;
        EXPECT_NEAR(at.y(), c.back.y(), 1e-6) << c.name;
    }
    // Turned and tilted: which way the back's corner moves from the front's.
    struct Turn {
        int rotation, elevation;
        int dx, dy; // signs
    };
    // Angles just below 360 turn the other way from those just above 0. Rotation 345 moves the
    // back right and 15 moves it left. Elevation 345 moves it up and 15 moves it down. 360 leaves
    // that direction unmoved.
    const Turn turns[] = {{345, 360, 1, 0}, {15, 360, -1, 0}, {360, 345, 0, -1}, {360, 15, 0, 1}, {330, 340, 1, -1}};
    for (const Turn& t : turns) {
        const ChartProjection p = set({"", true, false, 100, t.rotation, t.elevation, 0, 0, 0, {}});
        const QPointF d = p.Map(100, 50, 20) - p.Map(100, 50, 0);
        const auto sign = [](double v) { return std::abs(v) < 1e-9 ? 0 : v > 0 ? 1 : -1; };
        EXPECT_EQ(sign(d.x()), t.dx) << t.rotation << "/" << t.elevation;
        EXPECT_EQ(sign(d.y()), t.dy) << t.rotation << "/" << t.elevation;
    }
    // Perspective: the back is smaller than the front, about the same middle.
    const ChartProjection deep = set({"", true, false, 100, 360, 360, 0, 0, 50, {}});
    const double front = deep.Map(300, 50, 0).x() - deep.Map(100, 50, 0).x();
    const double back = deep.Map(300, 50, 20).x() - deep.Map(100, 50, 20).x();
    EXPECT_LT(back, front * 0.99);
    EXPECT_NEAR((deep.Map(300, 50, 20).x() + deep.Map(100, 50, 20).x()) / 2, 200, 1e-6);
    // A flat plane under the view maps as its points do.
    const ChartProjection turned = set({"", true, false, 80, 330, 340, 5, 7, 30, {}});
    const QPointF mapped = turned.Plane(20).map(QPointF(170, 120));
    EXPECT_NEAR(mapped.x(), turned.Map(170, 120, 20).x(), 1e-6);
    EXPECT_NEAR(mapped.y(), turned.Map(170, 120, 20).y(), 1e-6);
}

TEST(ChartDrawing, TicksStandOutsideOrInsideTheAxisByTheirLengths)
{
    ReportBuilder b;
    TDBChart* chart = AddChart(b, b.Band("Title", QR::rbTitle, 200), "W", QRect(0, 0, 300, 200));
    chart->SetView3D(false);
    chart->SetLegendVisible(false);
    TChartAxis& left = *chart->LeftAxis();
    // Each part of the axis gets its own colour, so the pixels tell line, ticks and minor ticks
    // apart; the grid is hidden so it cannot pass for any of them.
    left.Axis()->SetColor(0x0000FF); // red
    left.Axis()->SetWidth(1);
    left.Grid()->Visible = false;
    left.Ticks()->SetColor(0xFF0000); // blue
    left.TicksInner()->SetColor(0xFF0000);
    left.MinorTicks()->SetColor(0x00FF00); // green
    const auto red = [](QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
    // Ticks between pixel rows blend with the white.
    const auto blue = [](QColor c) { return c.blue() > 150 && c.blue() - c.red() > 60 && c.blue() - c.green() > 60; };
    const auto green = [](QColor c) {
        return c.green() > 150 && c.green() - c.red() > 60 && c.green() - c.blue() > 60;
    };
    struct Case {
        int length, inner, minorCount;
        bool outside, inside, minor;
    };
    const Case cases[] = {
        {8, 0, 0, true, false, false},
        {0, 8, 0, false, true, false},
        {6, 6, 0, true, true, false},
        {0, 0, 3, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << "/" << c.inner << "/" << c.minorCount);
        left.TickLength = c.length;
        left.TickInnerLength = c.inner;
        left.MinorTickCount = c.minorCount;
        // Minor tick length stays 5 throughout; only their count varies, 0 drawing none and 3
        // drawing them left of the axis.
        left.MinorTickLength = 5;
        const QImage image = DrawFlat(*chart, QSize(300, 200));
        // The axis line: the column with the most red.
        int axis = -1, most = 0;
        for (int x = 0; x < image.width(); ++x) {
            const int n = CountPixels(image, QRect(x, 0, 1, image.height()), red);
            if (n > most) {
                most = n;
                axis = x;
            }
        }
        ASSERT_GT(most, 100);
        // Strips nine columns wide: axis - 10 to axis - 2 for outer and minor ticks, axis + 2 to
        // axis + 10 for inner ones. More than ten pixels of a colour count as present.
        EXPECT_EQ(CountPixels(image, QRect(axis - 10, 0, 9, image.height()), blue) > 10, c.outside);
        EXPECT_EQ(CountPixels(image, QRect(axis + 2, 0, 9, image.height()), blue) > 10, c.inside);
        EXPECT_EQ(CountPixels(image, QRect(axis - 10, 0, 9, image.height()), green) > 10, c.minor);
    }
}

TEST(ChartDrawing, AnAxisLeavesOutLabelsThatWouldRunIntoEachOther)
{
    struct Case {
        const char* name;
        bool lying; // bars along the left axis, their labels on it
        int labels, angle;
        QSize size;
        bool crowded;
    };
    const Case cases[] = {
        {"bottom axis", false, 30, 0, {400, 200}, true},
        {"left axis", true, 40, 0, {400, 200}, true},
        {"bottom axis, labels turned upright", false, 60, 90, {400, 250}, true},
        {"bottom axis with room for every label", false, 6, 0, {700, 200}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportBuilder b;
        TDBChart* chart = AddChart(b, b.Band("Title", QR::rbTitle, 260), "W", QRect(QPoint(0, 0), c.size));
        chart->SetView3D(false);
        chart->SetLegendVisible(false);
        // Lying bars put the point labels on the left axis, so both axes are tried with the same
        // labels.
        TChartSeries* bars = c.lying ? static_cast<TChartSeries*>(AddSeries<THorizBarSeries>(b, chart, "S"))
                                     : AddSeries<TBarSeries>(b, chart, "S");
        std::vector<TChartPoint> points;
        for (int i = 0; i < c.labels; ++i)
            points.push_back({double(i), double(i % 7 + 1), 0, 0, QStringLiteral("Klient %1").arg(i), QR::clDefault});
        bars->SetPoints(points);
        (c.lying ? chart->LeftAxis() : chart->BottomAxis())->LabelsAngle = c.angle;
        std::vector<DrawnText> labels;
        // Only labels drawn in a colour are kept: text drawn with alpha 0 only holds room and is
        // never seen.
        for (const DrawnText& t : DrawnTexts(ChartPicture(*chart, QSizeF(c.size))))
            if (t.text.startsWith(QStringLiteral("Klient ")) && t.color.alpha() > 0)
                labels.push_back(t);
        ASSERT_FALSE(labels.empty());
        // The first label always stays, whatever is left out after it.
        EXPECT_EQ(labels.front().text, QStringLiteral("Klient 0"));
        for (size_t i = 0; i < labels.size(); ++i)
            for (size_t k = i + 1; k < labels.size(); ++k)
                EXPECT_FALSE(labels[i].box.intersects(labels[k].box))
                    << labels[i].text.toStdString() << " / " << labels[k].text.toStdString();
        // On a crowded axis at least three labels remain, but fewer than all; with room, all six
        // show.
        if (c.crowded) {
            EXPECT_GE(labels.size(), 3u);
            EXPECT_LT(labels.size(), size_t(c.labels));
        } else {
            EXPECT_EQ(labels.size(), size_t(c.labels));
        }
    }
}

TEST(ChartDrawing, TheLegendsColourTakesItsWidthAndDividingLinesPartEntries)
{
    ReportBuilder b;
    TDBChart* chart = AddChart(b, b.Band("Title", QR::rbTitle, 200), "W", QRect(0, 0, 400, 200));
    chart->SetView3D(false);
    // Neither series has points, so the only red drawn is the legend's colour swatch for Sprzedaz;
    // green for the other keeps it out of the count.
    auto* first = AddSeries<TLineSeries>(b, chart, "Sprzedaz");
    first->SetSeriesColor(0x0000FF); // red
    AddSeries<TLineSeries>(b, chart, "Koszty")->SetSeriesColor(0x00FF00);
    chart->Legend()->Frame()->Visible = false;
    const auto red = [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
    const auto blue = [](QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; };
    // The widest run of the red colour.
    const auto redWidth = [&](const QImage& image) {
        int widest = 0;
        for (int y = 0; y < image.height(); ++y)
            widest = std::max(widest, CountPixels(image, QRect(0, y, image.width(), 1), red));
        return widest;
    };
    chart->Legend()->ColorWidth = 20;
    const int narrow = redWidth(DrawFlat(*chart, QSize(400, 200)));
    chart->Legend()->ColorWidth = 60;
    const int wide = redWidth(DrawFlat(*chart, QSize(400, 200)));
    EXPECT_GT(narrow, 3);
    EXPECT_GT(wide, narrow * 4); // 60/40 against 20/80 of the entry
    // A colour width of 0 leaves the swatch out altogether.
    chart->Legend()->ColorWidth = 0;
    EXPECT_EQ(redWidth(DrawFlat(*chart, QSize(400, 200))), 0);

    // Colouring the dividing lines alone draws nothing; they appear only once made visible.
    chart->Legend()->DividingLines()->SetColor(0xFF0000); // blue
    EXPECT_EQ(CountPixels(DrawFlat(*chart, QSize(400, 200)), QRect(0, 0, 400, 200), blue), 0);
    chart->Legend()->DividingLines()->Visible = true;
    EXPECT_GT(CountPixels(DrawFlat(*chart, QSize(400, 200)), QRect(0, 0, 400, 200), blue), 20);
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
    // Worked numbers with A = 2, 8, 5 and B = 4, 2, 0. Two sources combine point by point:
    // dividing gives 2/4 = 0.5, 8/2 = 4 and 5/0 = 0, and averaging gives 3, 5 and 2.5. One source
    // folds all its points into one value: the average of 2, 8 and 5 is 5. F has no points of its
    // own, hence the empty result.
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

    // With 10 points a page and 25 points, page 3 spans 20 to 30, cut to 25 at the end. A page
    // past the last gives the last page, and 0 a page gives every point on one.
    EXPECT_EQ(ChartPageRange(0, 1, 25), std::make_pair(size_t(0), size_t(25)));
    EXPECT_EQ(ChartPageRange(10, 3, 25), std::make_pair(size_t(20), size_t(25)));
    EXPECT_EQ(ChartPageRange(10, 9, 25), std::make_pair(size_t(20), size_t(25))); // past the last page
}

// Each test gets its own database in a fresh temporary folder: three orders, with lines for orders
// 1 and 3 only.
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
    // tLines follows the current order through dsLines on ORDER_ID, so the detail chart sees only
    // that order's lines.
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
    // One chart in the title and one for each of the three orders. keys[0] is the title's; keys[1]
    // to keys[3] are orders 1 to 3, and order 2 has no lines.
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
    // Straight on, and turned, tilted and zoomed with perspective.
    for (const bool turned : {false, true}) {
        SCOPED_TRACE(turned);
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
        if (turned) {
            TChartView3D& view = *chart->View3DOptions();
            view.Orthogonal = false;
            view.Rotation = 330;
            view.Elevation = 340;
            view.Perspective = 30;
            view.Zoom = 90;
            view.HorizOffset = 5;
            AddSeries<TLineSeries>(b, chart, "S3", {1, 4, 3, 5});
        }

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
        // The top pixel row is left out, since the control's frame draws its top line there over
        // the chart.
        const QImage printed = page.copy(box.adjusted(0, 1, 0, 0)).convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(printed == design.copy(QRect(0, 1, box.width(), box.height() - 1)));
        EXPECT_GT(CountPixels(page, box, [](QColor c) { return c.red() > 200 && c.green() < 60; }), 100); // red bars
        // A strip one pixel high at the box's top must hold the frame's line.
        EXPECT_GT(CountPixels(page, box.adjusted(0, 0, 0, -box.height() + 1), IsInk), 300); // the frame's top line
        EXPECT_TRUE(DumpPreparedReport(*prepared, true).contains("drawing"));
    }
}

} // namespace

TEST(ChartPdf, APdfPageShowsTheChartWhereThePreviewDoes)
{
    ReportBuilder b;
    TQRBand* title = b.Band("Title", QR::rbTitle, 220);
    TDBChart* chart = AddChart(b, title, "W", QRect(20, 10, 360, 200));
    chart->SetTitle({"Sprzedaż"});
    AddSeries<TBarSeries>(b, chart, "S1", {3, 5, 2, 6});
    const auto prepared = PrepareReport(b.Report());
    ASSERT_TRUE(prepared);
    const QImage printed = RenderPdfPage(*prepared, 0);
    ASSERT_FALSE(printed.isNull());
    const QImage preview = RenderPage(*prepared, 0);
    // Any pixel darker than lightness 235 counts, so each box bounds everything on the page, here
    // only the title band's chart.
    const auto marked = [](QColor c) { return c.lightness() < 235; };
    const QRect inPdf = PixelBox(printed, printed.rect(), marked);
    const QRect inPreview = PixelBox(preview, preview.rect(), marked);
    // The two renderings may differ at their edges by up to 2 pixels on each side.
    EXPECT_NEAR(inPdf.left(), inPreview.left(), 2);
    EXPECT_NEAR(inPdf.top(), inPreview.top(), 2);
    EXPECT_NEAR(inPdf.right(), inPreview.right(), 2);
    EXPECT_NEAR(inPdf.bottom(), inPreview.bottom(), 2);
}
