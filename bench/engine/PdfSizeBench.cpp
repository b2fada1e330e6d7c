// The size of the PDF of a report of a few pages against the same pages drawn by Qt's PDF writer
// (the preview's renderer on QPdfWriter at 600 dots an inch): the four-column list report over
// the table of BenchData.h with a title in bold, for 1, 3 and 10 pages, and a page of texts in
// several fonts and styles (fallback signs, ligatures, a bold and an italic the font file lacks).
// Both files are of the same pages of one generated report, written one after the other.
//
//   bench_pdf_size           prints each size and the ratio; exits 1 when a file of ours is
//                            larger than Qt's
#include "BenchData.h"
#include "BenchReport.h"
#include "engine/generation/QRGenerator.h"
#include "engine/model/QuickRep.h"
#include "engine/output/QRExport.h"
#include "engine/output/QRPageRenderer.h"
#include "engine/output/QRPreparedReport.h"
#include <QApplication>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>

namespace {

qint64 QtPdfSize(const TQRPreparedReport& report, const QString& file)
{
    {
        QPdfWriter writer(file);
        writer.setResolution(600);
        writer.setPageSize(
            QPageSize(report.PageSize() * 25.4 / 96.0, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        TQRPageRenderer renderer(report, painter, writer.resolution() / 96.0);
        for (int p = 0; p < report.PageCount(); ++p) {
            if (p > 0)
                writer.newPage();
            renderer.DrawPage(report.Page(p));
        }
    }
    return QFileInfo(file).size();
}

// A title in bold over the list, and a band of texts in several fonts and styles.
void AddTexts(TQuickRep& report, bool styles)
{
    TQRBand* title = bench::Band(report, QStringLiteral("Title"), QR::rbTitle, styles ? 260 : 30);
    auto* heading = bench::Add<TQRLabel>(report, QStringLiteral("Heading"), title);
    heading->SetCaption(QStringLiteral("Zestawienie kontrahentów — oddział w Łodzi"));
    heading->Font()->SetSize(14);
    heading->Font()->SetStyle(QR::TFontStyles(QR::fsBold));
    if (!styles)
        return;
    const struct {
        const char* family;
        int style;
        const char* text;
    } lines[] = {
        {"Arial", 0, "Temp. 20℃ w Łodzi, tel. 42‑123‑45, kwota 1 234,50 zł"},
        {"Times New Roman", QR::fsItalic, "Kursywa: zażółć gęślą jaźń"},
        {"Courier New", 0, "Mono 0123456789 ABC"},
        {"DejaVu Sans", 0, "office fjord ffi Ελληνικά Русский"},
        {"DejaVu Math TeX Gyre", QR::fsBold, "Gruba bez pliku pogrubionego"},
        {"DejaVu Math TeX Gyre", QR::fsItalic, "Pochyła bez pliku kursywy"},
        {"Arial", QR::fsUnderline, "Podkreślony tekst"},
    };
    int top = 30;
    int n = 0;
    for (const auto& line : lines) {
        auto* label = bench::Add<TQRLabel>(report, QStringLiteral("Line%1").arg(n++), title);
        label->SetCaption(QString::fromUtf8(line.text));
        label->Font()->SetName(QString::fromUtf8(line.family));
        label->Font()->SetStyle(QR::TFontStyles(line.style));
        label->SetBounds(0, top, 600, 20);
        top += 30;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const struct {
        const char* what;
        int rows;
        bool styles;
    } cases[] = {
        {"list, 1 page", 40, false},
        {"list, 3 pages", 130, false},
        {"list, 10 pages", 450, false},
        {"fonts and styles, 1 page", 10, true},
    };
    bool ok = true;
    std::printf("%-26s %6s %10s %10s %7s\n", "report", "pages", "ours", "Qt's", "ratio");
    for (const auto& c : cases) {
        const QString db = dir.filePath(QStringLiteral("rows%1.db").arg(c.rows));
        CreateBenchTable(db, c.rows);
        const auto report = bench::BuildReport<TQuickRep>(db, false);
        AddTexts(*report, c.styles);
        TQRGenerator generator(*report);
        const std::unique_ptr<TQRPreparedReport> prepared = generator.Generate();
        const QString ours = dir.filePath(QStringLiteral("ours.pdf")), qt = dir.filePath(QStringLiteral("qt.pdf"));
        ExportToPdf(*prepared, ours);
        const qint64 oursBytes = QFileInfo(ours).size(), qtBytes = QtPdfSize(*prepared, qt);
        const double ratio = double(oursBytes) / double(qtBytes);
        std::printf("%-26s %6d %10lld %10lld %7.3f%s\n", c.what, prepared->PageCount(), oursBytes, qtBytes, ratio,
                    ratio > 1 ? "  MISSED: larger than Qt's" : "");
        ok = ok && ratio <= 1;
    }
    std::printf("\ntarget: no file of ours larger than Qt's: %s\n", ok ? "met" : "MISSED");
    return ok ? 0 : 1;
}
