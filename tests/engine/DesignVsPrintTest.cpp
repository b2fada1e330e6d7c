// A report as the designer shows it and its first printed page put every control at the
// same spot, at any zoom.
#include "ReportFixture.h"
#include "engine/design/QRDesignPainter.h"
#include "engine/generation/QRGenerator.h"
#include "engine/model/QRGraphicControls.h"
#include "engine/model/QRPControls.h"
#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// RegisterDesignPainters runs once during static initialisation, before any test body. The comma
// operator turns the call into a true value that the test can assert.
const bool kPainters = (RegisterDesignPainters(), true);

// Text and lines, not the band names the designer writes in grey.
bool IsDark(QColor c)
{
    // A bound of 110 on each channel accepts black text and dark lines. Mid grey (128, 128, 128)
    // fails on every channel.
    return c.red() < 110 && c.green() < 110 && c.blue() < 110;
}
// Picks out the shape's blue brush. Pure blue (0, 0, 255) passes, while black text fails the blue
// > 200 test, so nearby text cannot enter the shape's box.
bool IsBlue(QColor c)
{
    return c.blue() > 200 && c.red() < 60 && c.green() < 60;
}

// Builds one control of each kind over five bands and prepares the report. At zoom 100 and at zoom
// 150 it then compares band geometry and the pixels each control paints, in the designer widget
// and on the rendered first page.
TEST(DesignVsPrint, EveryControlStandsWhereTheDesignerShowsIt)
{
    ASSERT_TRUE(kPainters);
    ReportBuilder b;
    TQuickRep& report = b.Report();
    std::vector<TQRPrintable*> controls;
    TQRBand* header = b.Band("Header", QR::rbPageHeader, 40);
    controls.push_back(b.Label(header, "H", "Nagłówek strony", 20, 8));
    TQRBand* title = b.Band("Title", QR::rbTitle, 90);
    TQRLabel* big = b.Label(title, "T", "Tytuł raportu", 200, 10);
    big->Font()->SetSize(18);
    // With AutoSize off the label keeps the 300 by 40 box set next, so the rectangle used for the
    // pixel search is the one given here.
    big->SetAutoSize(false);
    big->SetBounds(200, 10, 300, 40);
    controls.push_back(big);
    auto* shape = b.Add<TQRShape>("S", title);
    shape->SetBounds(600, 10, 60, 60);
    shape->Brush()->SetColor(QR::clBlue);
    controls.push_back(shape);
    TQRBand* columns = b.Band("Columns", QR::rbColumnHeader, 30);
    TQRLabel* right = b.Label(columns, "R", "Kwota", 500, 5);
    right->SetAutoSize(false);
    // Right justification puts the text against the box's right edge, so both renderings must
    // apply alignment the same way.
    right->SetAlignment(QR::taRightJustify);
    controls.push_back(right);
    TQRBand* detail = b.Band("Detail", QR::rbDetail, 80);
    auto* memo = b.Add<TQRMemo>("M", detail);
    memo->SetBounds(30, 6, 150, 60);
    memo->SetAutoSize(false);
    memo->SetLines({"pierwsza linia notatki", "druga"});
    controls.push_back(memo);
    auto* rich = b.Add<TQRRichText>("RT", detail);
    rich->SetBounds(250, 6, 200, 60);
    // The RTF mixes plain text, a bold run and a centred second paragraph.
    rich->SetLines({R"({\rtf1 zwykły {\b gruby}\par\qc wyśrodkowany})"});
    controls.push_back(rich);
    auto* html = b.Add<TQRHTMLLabel>("HT", detail);
    html->SetBounds(500, 6, 200, 20);
    html->SetCaption("<i>pochylony</i> tekst");
    controls.push_back(html);
    auto* check = b.Add<TQRPExprCheckbox>("CB", detail);
    check->SetBounds(500, 40, 150, 20);
    check->SetCaption("Pole wyboru");
    // "1 = 2" evaluates false, so the checkbox is drawn in its unchecked state beside its caption.
    check->SetExpression("1 = 2");
    controls.push_back(check);
    TQRBand* summary = b.Band("Summary", QR::rbSummary, 40);
    controls.push_back(b.Label(summary, "Z", "Podsumowanie", 300, 10));

    // The report is prepared once and its first page is reused at every zoom. So printed band
    // positions must stay in unscaled report units while only the designer changes.
    const auto prepared = PrepareReport(report);
    ASSERT_TRUE(prepared);
    const TQRPreparedPage page = prepared->Page(0);
    for (const int zoom : {100, 150}) {
        SCOPED_TRACE(zoom);
        // At zoom 150, s is 1.5: every logical coordinate is multiplied by it to find pixels in
        // both images.
        const double s = zoom / 100.0;
        report.SetZoom(zoom);
        report.ArrangeBands();
        // Pending events from the zoom change and re-arrangement are processed before the widget
        // is captured.
        QCoreApplication::processEvents();

        // Each band prints where the designer places it.
        ASSERT_EQ(page.bands.size(), 5u);
        for (const TQRPageBand& printed : page.bands) {
            const auto* band = qobject_cast<TQRCustomBand*>(
                report.FindComponent(prepared->Name(printed.name))->Object());
            ASSERT_NE(band, nullptr);
            // Printed band coordinates must match the designer's Left and Top within half a unit
            // and its height within 0.01, all in unscaled units.
            EXPECT_NEAR(printed.x, band->Left(), 0.5) << band->Name().toStdString();
            EXPECT_NEAR(printed.y, band->Top(), 0.5) << band->Name().toStdString();
            EXPECT_NEAR(printed.h, band->Height(), 0.01) << band->Name().toStdString();
        }

        // And what each control draws lands on the same pixels, give or take one.
        const QImage design = RenderWidget(report);
        // The printed page is rendered at the same scale s, so both images share one pixel grid.
        const QImage print = RenderPage(*prepared, 0, s);
        for (TQRPrintable* control : controls) {
            SCOPED_TRACE(control->Name().toStdString());
            // A control's parent widget is its band. Adding the band's Left and Top to the
            // control's own gives its place on the page in report units.
            const auto* band = static_cast<TQRCustomBand*>(control->parentWidget());
            const QRectF logical(band->Left() + control->Left(), band->Top() + control->Top(), control->Width(),
                                 control->Height());
            // toAlignedRect rounds outward to whole pixels, then 2 pixels are trimmed from each
            // side. For a 60 by 60 box at zoom 150 the scaled box is 90 by 90 and the search area
            // 86 by 86.
            const QRect area = QRectF(logical.topLeft() * s, logical.size() * s).toAlignedRect().adjusted(2, 2, -2, -2);
            // The shape is found by its blue fill. Every other control is found by its dark text
            // or lines.
            const auto test = control == shape ? IsBlue : IsDark;
            const QRect inDesign = PixelBox(design, area, test);
            const QRect inPrint = PixelBox(print, area, test);
            // An empty box means nothing matching was drawn, and ASSERT ends the whole test here.
            ASSERT_FALSE(inDesign.isEmpty());
            ASSERT_FALSE(inPrint.isEmpty());
            // Text laid out at a zoom may run a little longer or shorter than the scaled page's.
            const int tolerance = 2;
            // The right edge gets more room as the print grows wider. A 200-pixel-wide run allows
            // 2 + 200 / 40 = 7 pixels, while left, top and bottom keep 2.
            const double run = tolerance + inPrint.width() / 40.0;
            EXPECT_NEAR(inDesign.left(), inPrint.left(), tolerance);
            EXPECT_NEAR(inDesign.top(), inPrint.top(), tolerance);
            EXPECT_NEAR(inDesign.right(), inPrint.right(), run);
            EXPECT_NEAR(inDesign.bottom(), inPrint.bottom(), tolerance);
        }
    }
}

} // namespace
