/*
 * Tests the report model: the order of published properties, paper sizes and margins, clamping of
 * out-of-range geometry, refusal of NaN and infinity, holding of values a page cannot show when a
 * file is read, and a full write and read through the component stream. Classes must be registered
 * by name with RegisterClass before ReadRootComponent can rebuild them. References such as Master,
 * DataSet and FooterBand must point to the new objects in the copy that was read, not to the
 * originals.
 */
#include "engine/model/QRBands.h"
#include "engine/model/QRChart.h"
#include "engine/model/QRGraphicControls.h"
#include "engine/model/QRError.h"
#include "engine/model/QRPrintables.h"
#include "engine/model/QuickRep.h"
#include "platform/stream/ClassRegistry.h"
#include "platform/stream/ComponentReader.h"
#include "platform/stream/ComponentWriter.h"
#include "platform/stream/PublishedProperties.h"
#include "platform/stream/StreamError.h"
#include <climits>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Names as PublishedProperties returns them, in the same order, which the first test compares with
// the inspector's order.
QStringList PropertyNames(const QMetaObject* mo)
{
    QStringList names;
    for (const QMetaProperty& p : PublishedProperties(mo))
        names << QString::fromLatin1(p.name());
    return names;
}

TEST(ReportModel, PublishedPropertiesFollowTheOrderTheInspectorShows)
{
    EXPECT_EQ(PropertyNames(&TQRLabel::staticMetaObject),
              QStringList({"Name",     "Tag",         "Left",    "Top",   "Width",   "Height",      "Cursor",
                           "Hint",     "ShowHint",    "Enabled", "Frame", "Visible", "Alignment",   "AlignToBand",
                           "AutoSize", "AutoStretch", "Caption", "Color", "Font",    "Transparent", "WordWrap"}));
    // TQRShape publishes neither Caption nor Color, while TQRSubDetail does publish Master.
    const QStringList shape = PropertyNames(&TQRShape::staticMetaObject);
    EXPECT_FALSE(shape.contains("Caption"));
    EXPECT_FALSE(shape.contains("Color"));
    EXPECT_TRUE(PropertyNames(&TQRSubDetail::staticMetaObject).contains("Master"));
}

struct PaperCase {
    QR::TQRPaperSize paper;
    double width;
    double length;
};

TEST(ReportModel, PaperSizeSetsThePageSizeInMillimetres)
{
    // Sizes are in millimetres; Letter and Legal are 8.5 inches wide, which is 215.9 mm.
    const PaperCase cases[] = {{QR::A4, 210, 297},        {QR::A3, 297, 420}, {QR::Letter, 215.9, 279.4},
                               {QR::Legal, 215.9, 355.6}, {QR::A5, 148, 210}, {QR::A2, 420, 594}};
    for (const PaperCase& c : cases) {
        TQRPage page;
        page.SetPaperSize(c.paper);
        EXPECT_NEAR(page.Width(), c.width, 0.01);
        EXPECT_NEAR(page.Length(), c.length, 0.01);
    }
    TQRPage page;
    page.SetWidth(100);
    // Choosing Custom keeps a width set before it instead of resetting it to a standard size.
    page.SetPaperSize(QR::Custom);
    EXPECT_EQ(page.Width(), 100);
    page.SetOrientation(QR::poLandscape);
    // Landscape swaps the sides in PageSizeMM: the length is still the A4 default of 297, so 100 ×
    // 297 becomes 297 × 100.
    EXPECT_EQ(page.PageSizeMM(), QSizeF(297, 100));
    // SetValue and Value by index reach the same fields as the named accessors.
    page.SetValue(TQRPage::LeftMarginIndex, 15);
    EXPECT_EQ(page.LeftMargin(), 15);
    EXPECT_EQ(page.Value(TQRPage::LengthIndex), 297);
}

TEST(ReportModel, ControlPositionsArePlainSignedPixels)
{
    TQRLabel label;
    // A negative left and a top beyond 16 bits are kept exactly as given.
    label.SetBounds(-40, 70000, 120, 17);
    EXPECT_EQ(label.Left(), -40);
    EXPECT_EQ(label.Top(), 70000);
    EXPECT_EQ(label.Width(), 120);
}

TEST(ReportModel, HugeOrBrokenNumbersAreClampedAsTheWidgetLayerClampsThem)
{
    TQRLabel label;
    label.SetBounds(INT_MAX, INT_MIN, INT_MAX, -5);
    // Position and size are held within ±QWIDGETSIZE_MAX, and a negative height becomes 0.
    EXPECT_EQ(label.Bounds(), QRect(QWIDGETSIZE_MAX, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX, 0));

    TQuickRep report;
    auto* band = new TQRBand;
    report.InsertComponent(band);
    band->SetParentComponent(&report);
    band->SetHeight(INT_MAX);
    // For both huge and hugely negative millimetre sizes, ArrangeBands holds the report's pixel
    // size at QWIDGETSIZE_MAX or 0, and the band keeps a width of at least 1.
    for (const double mm : {1e300, -1e300}) {
        report.Page()->SetPaperSize(QR::Custom);
        report.Page()->SetWidth(mm);
        report.Page()->SetLength(mm);
        report.Page()->SetTopMargin(mm);
        report.Page()->SetLeftMargin(mm);
        report.ArrangeBands();
        const int expected = mm > 0 ? QWIDGETSIZE_MAX : 0;
        EXPECT_EQ(report.Width(), expected) << mm;
        EXPECT_EQ(report.Height(), expected) << mm;
        EXPECT_GE(band->Width(), 1) << mm;
    }
}

// NaN or infinity would be written to the report file and the file would never open again.
TEST(ReportModel, APageSizeOrMarginThatIsNoNumberIsRefusedAndNeverSaved)
{
    TQuickRep report;
    TQRPage& page = *report.Page();
    // Every page setter that takes a number, SetValue by index included, must throw on NaN and on
    // both infinities.
    const std::function<void(double)> setters[] = {
        [&](double v) { page.SetWidth(v); },       [&](double v) { page.SetLength(v); },
        [&](double v) { page.SetTopMargin(v); },   [&](double v) { page.SetBottomMargin(v); },
        [&](double v) { page.SetLeftMargin(v); },  [&](double v) { page.SetRightMargin(v); },
        [&](double v) { page.SetColumnSpace(v); }, [&](double v) { page.SetValue(TQRPage::LengthIndex, v); },
    };
    for (const double bad : {qQNaN(), qInf(), -qInf()}) {
        for (const auto& set : setters)
            EXPECT_THROW(set(bad), EQRError) << bad;
    }
    // A refused value changes nothing: the A4 width, the 10 mm top margin and the 297 mm length
    // stay.
    EXPECT_EQ(page.Width(), 210);
    EXPECT_EQ(page.TopMargin(), 10);
    EXPECT_EQ(page.Value(TQRPage::LengthIndex), 297);

    // Nor does the stream write a number its reader refuses: a chart axis takes any number.
    report.SetName("PROJEKT");
    auto* chart = new TDBChart;
    chart->SetName("DBChart1");
    report.InsertComponent(chart);
    // Minimum is a plain field with no check of its own, so the writer itself must refuse the NaN
    // and name the property.
    chart->LeftAxis()->Minimum = qQNaN();
    try {
        WriteComponentToBytes(report);
        ADD_FAILURE() << "a NaN was written";
    } catch (const EStreamError& e) {
        EXPECT_TRUE(e.Message().contains("Minimum")) << e.Message().toStdString();
    }
    chart->LeftAxis()->Minimum = 5;
    EXPECT_NO_THROW(WriteComponentToBytes(report));
}

// A damaged or hostile file must not make the designer draw a hundred million column lines or a
// loop band print for hours: what a page cannot show is held to what it can, and said.
TEST(ReportModel, AFileWithValuesNoPageCanShowOpensWithThemHeldAndSaysWhich)
{
    // Both classes must be registered before ReadRootComponent can recreate them from the bytes.
    RegisterClass<TQuickRep>("TQuickRep");
    RegisterClass<TQRLoopBand>("TQRLoopBand");
    TQuickRep report;
    report.SetName("PROJEKT");
    TQRPage& page = *report.Page();
    // Values no page can show: a hundred million columns, a negative margin, a top margin of 1e9
    // mm, INT_MAX repeats and a height of a million pixels.
    page.SetColumns(100000000);
    page.SetLeftMargin(-5);
    page.SetTopMargin(1e9);
    auto* loop = new TQRLoopBand;
    report.InsertComponent(loop);
    loop->SetName("Petla");
    loop->SetParentComponent(&report);
    loop->SetPrintCount(INT_MAX);
    loop->SetHeight(1000000);

    TQuickRep back;
    // The values are written exactly as set; they are held only when ReadRootComponent reads them
    // into back.
    ReadRootComponent(WriteComponentToBytes(report), back);
    const TQRPage& held = *back.Page();
    EXPECT_EQ(held.LeftMargin(), 0);
    EXPECT_EQ(held.TopMargin(), kMaxPageMM);
    // Columns are held at one per millimetre of printable width: 210 − 0 − 10 = 200.
    EXPECT_EQ(held.Columns(), 200) << "columns of a millimetre on the 200 mm the page prints on now";
    const auto* heldLoop = qobject_cast<TQRLoopBand*>(back.FindComponent("Petla")->Object());
    EXPECT_EQ(heldLoop->PrintCount(), TQRLoopBand::kMaxFilePrintCount);
    EXPECT_EQ(heldLoop->Height(), 37795) << "ten metres";
    // TakeHeldValues lists each held value as "new instead of old", in reading order, and empties
    // the list, so a second call returns nothing.
    EXPECT_EQ(back.TakeHeldValues(),
              QStringList({"lewy margines [mm]: 0 zamiast -5", "górny margines [mm]: 10000 zamiast 1e+09",
                           "ilość kolumn: 200 zamiast 100000000", "Petla, wysokość: 37795 zamiast 1000000",
                           "Petla, ilość powtórzeń: 100000 zamiast 2147483647"}));
    EXPECT_TRUE(back.TakeHeldValues().isEmpty());

    // Sensible values pass untouched; what the designer and generation lay out never exceeds what fits.
    TQuickRep plain;
    // A default report reads back with nothing held.
    ReadRootComponent(WriteComponentToBytes(plain), plain);
    EXPECT_TRUE(plain.TakeHeldValues().isEmpty());
    // These calls change page on report, not on back: UsedColumns holds the 100000000 columns to
    // 210 − 10 − 10 = 190, and with 0 columns it still uses 1.
    page.SetLeftMargin(10);
    page.SetTopMargin(10);
    EXPECT_EQ(page.UsedColumns(), 190);
    page.SetColumns(0);
    EXPECT_EQ(page.UsedColumns(), 1);

    // Sizes and widths from anywhere are held where they are set.
    TFont font;
    // Font size, pen width and zoom are held as soon as they are set, not only when a file is
    // read.
    font.SetSize(INT_MAX);
    EXPECT_EQ(font.Size(), kMaxFontSize);
    TPen pen;
    pen.SetWidth(INT_MAX);
    EXPECT_EQ(pen.Width(), kMaxLineWidth);
    report.SetZoom(INT_MAX);
    EXPECT_EQ(report.Zoom(), TQuickRep::kMaxZoom);
}

TEST(ReportModel, AReportModelTravelsThroughTheComponentStream)
{
    // Every class that appears in the stream must be registered, or the read cannot recreate it.
    RegisterClass<TQuickRep>("TQuickRep");
    RegisterClass<TQRBand>("TQRBand");
    RegisterClass<TQRGroup>("TQRGroup");
    RegisterClass<TQRDBText>("TQRDBText");
    RegisterClass<TQRShape>("TQRShape");
    RegisterClass<TQRChart>("TQRChart");
    RegisterClass<TDBChart>("TDBChart");
    RegisterClass<TPieSeries>("TPieSeries");
    RegisterClass<TDataSet>("TDataSet");

    TQuickRep report;
    report.SetName("PROJEKT");
    report.Page()->SetPaperSize(QR::Letter);
    report.Page()->SetOrientation(QR::poLandscape);
    report.Page()->SetColumns(2);
    report.SetOptions(QR::LastPageFooter);
    report.SetReportTitle("/tmp/raport.rap");
    report.Frame()->SetDrawLeft(true);
    auto* data = new TDataSet;
    data->SetName("Dane");
    report.InsertComponent(data);
    report.SetDataSet(data);
    auto* group = new TQRGroup;
    group->SetName("Grupa");
    report.InsertComponent(group);
    group->SetParentComponent(&report);
    // The group's Master is the report itself, which must come back as the new report.
    group->SetMaster(&report);
    group->SetExpression("Dane.KOD");
    auto* band = new TQRBand;
    band->SetName("Pasek_0");
    band->SetBandType(QR::rbDetail);
    report.InsertComponent(band);
    band->SetParentComponent(&report);
    group->SetFooterBand(band);
    auto* text = new TQRDBText;
    text->SetName("Tekst_z_bazy_0");
    report.InsertComponent(text);
    text->SetParentComponent(band);
    text->SetDataSet(data);
    text->SetDataField("NAZWA");
    text->Font()->SetStyle(QR::fsBold | QR::fsItalic);
    text->SetAlignment(QR::taCenter);
    auto* shape = new TQRShape;
    shape->SetName("Figura_geometryczna_0");
    report.InsertComponent(shape);
    shape->SetParentComponent(band);
    shape->SetShape(QR::qrsCircle);
    shape->Brush()->SetColor(QR::clRed);
    auto* chartControl = new TQRChart;
    chartControl->SetName("Wykres_0");
    report.InsertComponent(chartControl);
    chartControl->SetParentComponent(band);
    auto* chart = new TDBChart;
    chart->SetName("DBChart1");
    report.InsertComponent(chart);
    chart->SetParentComponent(chartControl);
    chart->SetAlign(QR::alClient);
    auto* pie = new TPieSeries;
    pie->SetName("Series1");
    report.InsertComponent(pie);
    // A series is attached to its chart with SetParentChart, not SetParentComponent.
    pie->SetParentChart(chart);
    pie->SetDataSource(data);
    pie->OtherSlice()->SetText("Inne");

    TQuickRep back;
    ReadRootComponent(WriteComponentToBytes(report), back);
    EXPECT_EQ(back.Name(), "PROJEKT");
    EXPECT_EQ(back.Page()->PaperSize(), QR::Letter);
    EXPECT_EQ(back.Page()->Orientation(), QR::poLandscape);
    EXPECT_EQ(back.Page()->Columns(), 2);
    EXPECT_EQ(back.Options(), QR::TQROptions(QR::LastPageFooter));
    EXPECT_EQ(back.ReportTitle(), "/tmp/raport.rap");
    EXPECT_TRUE(back.Frame()->DrawLeft());
    // Equal component counts show that every inserted component was recreated.
    ASSERT_EQ(back.ComponentCount(), report.ComponentCount());
    ASSERT_NE(back.DataSet(), nullptr);
    EXPECT_EQ(back.DataSet()->Name(), "Dane");
    auto* group2 = qobject_cast<TQRGroup*>(back.FindComponent("Grupa")->Object());
    EXPECT_EQ(group2->Master(), &back);
    // FooterBand must resolve to the band read back, found by its name.
    EXPECT_EQ(group2->FooterBand(), back.FindComponent("Pasek_0")->Object());
    auto* text2 = qobject_cast<TQRDBText*>(back.FindComponent("Tekst_z_bazy_0")->Object());
    EXPECT_EQ(text2->DataSet(), back.DataSet());
    EXPECT_EQ(text2->parentWidget(), back.FindComponent("Pasek_0")->Object());
    EXPECT_EQ(text2->Font()->Style(), QR::fsBold | QR::fsItalic);
    EXPECT_EQ(text2->Alignment(), QR::taCenter);
    auto* shape2 = qobject_cast<TQRShape*>(back.FindComponent("Figura_geometryczna_0")->Object());
    EXPECT_EQ(shape2->Shape(), QR::qrsCircle);
    EXPECT_EQ(shape2->Brush()->Color(), QR::clRed);
    auto* chartControl2 = qobject_cast<TQRChart*>(back.FindComponent("Wykres_0")->Object());
    ASSERT_NE(chartControl2->Chart(), nullptr);
    // alClient makes the chart fill the TQRChart's rect after reading.
    EXPECT_EQ(chartControl2->Chart()->geometry(), chartControl2->rect());
    const auto series = chartControl2->Chart()->SeriesList();
    ASSERT_EQ(series.size(), 1u);
    EXPECT_EQ(series[0]->DataSource(), back.DataSet());
    EXPECT_EQ(static_cast<TPieSeries*>(series[0])->OtherSlice()->Text(), "Inne");
    // Grupa and Pasek_0 are the only components parented to the report, so there are two bands.
    EXPECT_EQ(back.Bands().size(), 2u);
}

} // namespace
