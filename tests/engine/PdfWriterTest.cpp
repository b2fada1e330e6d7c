// The PDF writer of our own: texts stand where Qt's own PDF writer puts them and read back as
// they were written, the glyphs it sets itself (kerning, Polish letters, Greek, Cyrillic,
// styles, alignment) and those it leaves to Qt (ligatures, a right-to-left script); what Qt
// draws keeps its place among the other items; a PDF drawn by several writers holds each font
// once.
#include "ReportFixture.h"
#include "engine/generation/QRGenerator.h"
#include "engine/model/QRGraphicControls.h"
#include "engine/model/QRGraphics.h"
#include "engine/output/QRExport.h"
#include "engine/output/QRPageRenderer.h"
#include "engine/output/QRPreparedReport.h"
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// The page as Qt's PDF writer draws it (at the preview's resolution, from pdftoppm). The
// preview itself sets glyphs on whole screen pixels, a few pixels wider over a long line.
QImage QtPdfPage(const TQRPreparedReport& report, int index)
{
    testsupport::TempDir dir;
    const QString pdf = dir.file(QStringLiteral("qt.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setResolution(600);
        writer.setPageSize(
            QPageSize(report.PageSize() * 25.4 / 96.0, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        TQRPageRenderer(report, painter, writer.resolution() / 96.0).DrawPage(report.Page(index));
    }
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, dir.file(QStringLiteral("qt"))});
    p.waitForFinished(30000);
    return QImage(dir.file(QStringLiteral("qt.png"))).convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(PdfWriter, TextsStandWhereQtPutsThemAndReadBack)
{
    const struct {
        const char* what;
        const char* family;
        int style;
        QR::TAlignment align;
        QString text;
        bool readsBack; // pdftotext gives it back as written
    } cases[] = {
        {"kerned pairs", "Arial", 0, QR::taLeftJustify, QStringLiteral("AVAVA To Wa Yo, P. T. AWAY"), true},
        {"Polish", "Arial", 0, QR::taLeftJustify, QStringLiteral("Zażółć gęślą jaźń ŻÓŁW"), true},
        {"Greek and Cyrillic", "DejaVu Sans", 0, QR::taLeftJustify, QStringLiteral("Ελληνικά Русский"), true},
        {"ligatures", "DejaVu Sans", 0, QR::taLeftJustify, QStringLiteral("office fjord ffi"), true},
        {"bold", "Arial", QR::fsBold, QR::taLeftJustify, QStringLiteral("Pogrubiony AVA"), true},
        {"italic", "Times New Roman", QR::fsItalic, QR::taLeftJustify, QStringLiteral("Kursywa Wały"), true},
        {"bold italic", "Courier New", QR::fsBold | QR::fsItalic, QR::taLeftJustify, QStringLiteral("Mono 0123"), true},
        {"right", "Arial", 0, QR::taRightJustify, QStringLiteral("Do prawej 1 234,50"), true},
        {"centred", "Arial", 0, QR::taCenter, QStringLiteral("Na środku"), true},
        {"underlined and struck", "Arial", QR::fsUnderline | QR::fsStrikeOut, QR::taLeftJustify,
         QStringLiteral("Podkreślony"), true},
        {"no such family", "Nieistniejąca Czcionka", 0, QR::taLeftJustify, QStringLiteral("Zastępcza"), true},
        {"right to left", "DejaVu Sans", 0, QR::taLeftJustify, QStringLiteral("שלום עולם"), false},
    };
    ReportBuilder b;
    const int rows = int(std::size(cases));
    TQRBand* band = b.Band(QStringLiteral("Title"), QR::rbTitle, 40 * rows + 20);
    for (int i = 0; i < rows; ++i) {
        TQRLabel* label = b.Label(band, QStringLiteral("L%1").arg(i), cases[i].text, 10, 10 + 40 * i);
        label->SetAutoSize(false);
        label->SetBounds(10, 10 + 40 * i, 600, 34);
        label->SetAlignment(cases[i].align);
        label->Font()->SetName(QString::fromUtf8(cases[i].family));
        label->Font()->SetSize(20);
        label->Font()->SetStyle(QR::TFontStyles(cases[i].style));
    }
    const auto prepared = PrepareReport(b.Report());
    const QImage qt = QtPdfPage(*prepared, 0);
    const QImage pdf = RenderPdfPage(*prepared, 0);
    ASSERT_EQ(pdf.size(), qt.size());
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("teksty.pdf"));
    ExportToPdf(*prepared, file, 1);
    const QString text = PdfText(file);
    for (int i = 0; i < rows; ++i) {
        SCOPED_TRACE(cases[i].what);
        // The band starts at the page's 10 mm margin.
        const QRect row(0, 38 + 10 + 40 * i - 4, qt.width(), 40);
        const QRect shown = PixelBox(qt, row, IsInk);
        const QRect printed = PixelBox(pdf, row, IsInk);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_NEAR(printed.left(), shown.left(), 1);
        EXPECT_NEAR(printed.right(), shown.right(), 1);
        EXPECT_NEAR(printed.top(), shown.top(), 1);
        EXPECT_NEAR(printed.bottom(), shown.bottom(), 1);
        if (cases[i].readsBack) {
            EXPECT_TRUE(text.contains(cases[i].text)) << text.toStdString();
        }
    }
}

namespace {

// The fonts pdffonts lists, one line each.
QStringList PdfFonts(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {file});
    p.waitForFinished();
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.mid(2); // the heading and its rule
}

} // namespace

TEST(PdfWriter, SeveralWritersShareOneFontProgram)
{
    testsupport::TempDir dir;
    const QString db = dir.file(QStringLiteral("rows.db"));
    ExecSql(db, {"CREATE TABLE T (ID INTEGER, NAME TEXT)",
                 "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 2000) "
                 "INSERT INTO T SELECT i, 'Pozycja zażółć ' || i FROM c"});
    ReportBuilder b;
    TADOQuery* q = b.Query("q", db, "SELECT ID, NAME FROM T ORDER BY ID");
    b.Report().SetDataSet(q);
    TQRBand* detail = b.Band("Detail", QR::rbDetail, 20);
    b.DBText(detail, "Id", q, "ID", 0);
    b.DBText(detail, "Name", q, "NAME", 100)->Font()->SetStyle(QR::TFontStyles(QR::fsBold));
    const auto prepared = PrepareReport(b.Report());
    const QString one = dir.file(QStringLiteral("jeden.pdf")), four = dir.file(QStringLiteral("cztery.pdf"));
    ExportToPdf(*prepared, one, 1);
    ExportToPdf(*prepared, four, 4);
    // Regular and bold: one font program each, whichever writer drew a page.
    EXPECT_EQ(PdfFonts(four).size(), 2) << PdfFonts(four).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(PdfFonts(four), PdfFonts(one));
    EXPECT_LE(QFileInfo(four).size(), QFileInfo(one).size() * 1.02);
    EXPECT_EQ(PdfText(four), PdfText(one));
}

// A formatted text that Qt draws stays above a filled shape drawn before it and below one drawn
// after it, as in the preview.
TEST(PdfWriter, WhatQtDrawsKeepsItsPlaceAmongTheOtherItems)
{
    ReportBuilder b;
    TQRBand* band = b.Band("Title", QR::rbTitle, 100);
    const auto rich = [&](const QString& name, int left) {
        auto* r = b.Add<TQRRichText>(name, band);
        r->SetBounds(left, 10, 150, 30);
        r->SetLines({R"({\rtf1{\colortbl;\red255\green0\blue0;})", R"({\cf1 czerwony tekst}})"});
    };
    const auto shape = [&](const QString& name, int left) {
        auto* s = b.Add<TQRShape>(name, band);
        s->SetBounds(left, 0, 180, 60);
        s->Brush()->SetColor(QR::clBlue);
    };
    rich("Under", 20); // the shape drawn after it covers it
    shape("Cover", 0);
    shape("Ground", 300);
    rich("Over", 320); // drawn after the shape: on top of it
    const auto prepared = PrepareReport(b.Report());
    const QImage pdf = RenderPdfPage(*prepared, 0);
    const QImage preview = RenderPage(*prepared, 0);
    const auto isRed = [](QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
    const QRect under(38 + 20, 38 + 10, 150, 30), over(38 + 320, 38 + 10, 150, 30);
    EXPECT_EQ(CountPixels(preview, under, isRed), 0);
    EXPECT_GT(CountPixels(preview, over, isRed), 10);
    EXPECT_EQ(CountPixels(pdf, under, isRed), 0);
    EXPECT_GT(CountPixels(pdf, over, isRed), 10);
}
