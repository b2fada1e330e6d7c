/*
 * Builds sample prepared pages and checks how they come back from the report and how they are
 * drawn. SamplePage registers its band name and font through the report it is given, and the three
 * pages share them. Its text item carries the page-count mark and flag, so the dump only shows the
 * real total once every page has been added. The second test draws one page into images at two
 * scales and looks for ink where the line and the right-aligned text must land.
 */
#include "engine/model/QRGraphics.h"
#include "engine/output/QRPageDump.h"
#include "engine/output/QRPageRenderer.h"
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Each call adds the name and font through the report. The first test expects one font after three
// calls, so an equal font added again must not make a second entry.
TQRPreparedPage SamplePage(TQRPreparedReport& report, int number)
{
    TFont font;
    TQRPreparedPage page;
    TQRPageBand band;
    band.name = report.AddName(QStringLiteral("DetailBand1"));
    band.type = QR::rbDetail;
    band.x = 37.8f;
    band.y = 100;
    band.w = 700;
    band.h = 20;
    page.bands.push_back(band);
    TQRPageItem text;
    text.font = report.AddFont(font);
    text.x = 40;
    text.y = 102;
    text.w = 200;
    text.h = 17;
    // Holds the page number and the report's page-count mark. With the PageCount flag, the dump of
    // page 2 of 3 reads "Strona 2 z 3".
    text.text = QStringLiteral("Strona %1 z %2").arg(number).arg(TQRPreparedReport::PageCountMark());
    text.flags = TQRPageItem::PageCount | TQRPageItem::AlignRight;
    page.items.push_back(text);
    TQRPageItem line;
    // A line has only a width. The dump shows it running from x to x + w: 37.8 + 700 = 737.8 at
    // the same y.
    line.kind = TQRPageItem::Line;
    line.x = 37.8f;
    line.y = 120;
    line.w = 700;
    line.penWidth = 1;
    page.items.push_back(line);
    return page;
}

TEST(PreparedReport, PagesComeBackFromThePageFileWithThePageCount)
{
    TQRPreparedReport report;
    for (int i = 1; i <= 3; ++i)
        report.AddPage(SamplePage(report, i));
    ASSERT_EQ(report.PageCount(), 3);
    EXPECT_EQ(report.FontCount(), 1);
    // The index is zero-based, so index 1 is dumped as "page 2/3".
    EXPECT_EQ(DumpPreparedPage(report, 1), QStringLiteral("page 2/3\n"
                                                          "  band DetailBand1 rbDetail 37.8,100.0 700.0x20.0\n"
                                                          "    text 40.0,102.0 right \"Strona 2 z 3\"\n"
                                                          "    line 37.8,120.0 -> 737.8,120.0\n"));
    // With false, band lines carry no geometry, as the expected text shows. There is one such line
    // per page, which makes three.
    EXPECT_EQ(DumpPreparedReport(report, false).count(QStringLiteral("band DetailBand1 rbDetail\n")), 3);
    // An index past the last page gives a page with no items rather than failing.
    EXPECT_TRUE(report.Page(7).items.empty());
}

TEST(PreparedReport, RendererDrawsAtAnyScale)
{
    TQRPreparedReport report;
    report.AddPage(SamplePage(report, 1));
    for (double scale : {0.5, 2.0}) {
        // The image is the page size times the scale, so at 0.5 it is half the size.
        QImage image((report.PageSize() * scale).toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        TQRPageRenderer(report, painter, scale).DrawPage(report.Page(0));
        painter.end();
        // The line at y = 120 report pixels lands at 120 * scale.
        const int y = qRound(120 * scale);
        // Three rows around the expected y are tried, to allow for rounding and smoothing of the
        // 1-pixel pen.
        int dark = 0;
        for (int dy = -1; dy <= 1; ++dy)
            if (qGray(image.pixel(qRound(400 * scale), y + dy)) < 128)
                ++dark;
        EXPECT_GE(dark, 1) << scale;
        // Right-aligned text ends inside its box (x 40 .. 240).
        bool inkRight = false, inkFar = false;
        // This is the right part of the text box. At scale 2 it covers x 300..479 and y 204..237.
        for (int x = qRound(150 * scale); x < qRound(240 * scale); ++x)
            for (int yy = qRound(102 * scale); yy < qRound(119 * scale); ++yy) {
                if (qGray(image.pixel(x, yy)) < 128)
                    inkRight = true;
            }
        // This strip starts past the box's right edge at 240. Ink here would mean the text ran out
        // of its box.
        for (int x = qRound(245 * scale); x < qRound(300 * scale); ++x)
            for (int yy = qRound(102 * scale); yy < qRound(119 * scale); ++yy)
                if (qGray(image.pixel(x, yy)) < 128)
                    inkFar = true;
        EXPECT_TRUE(inkRight) << scale;
        EXPECT_FALSE(inkFar) << scale;
    }
}

} // namespace
