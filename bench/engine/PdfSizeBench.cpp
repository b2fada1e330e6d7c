// The size of the PDF of a report of a few pages against the same pages drawn by Qt's PDF writer
// (the preview's renderer on QPdfWriter at 600 dots an inch): the four-column list report over
// the table of BenchData.h with a title in bold, for 1, 3 and 10 pages, and a page of texts in
// several fonts and styles (fallback signs, ligatures, a bold and an italic the font file lacks);
// and the rows of the 10 pages with a formatted text that Qt draws on every page (21 pages then),
// written by four threads (Qt's fonts must be in the file once, not once a thread). Both files are of the same
// pages of one generated report, written one after the other. Then the list of 60 pages with
// its second column in a font without TrueType outlines (Nimbus Roman, Type 1), which Qt draws:
// its size, processor and wall time against Qt's writer's, each at most 1.2 times.
//
//   bench_pdf_size           prints each size and the ratio; no file of ours may be larger than
//                            Qt's (and none beyond its target in bench/targets.txt), judged as
//                            BenchJudge.h says
#include "BenchData.h"
#include "BenchJudge.h"
#include "BenchMachine.h"
#include "BenchReport.h"
#include "engine/generation/QRGenerator.h"
#include "engine/model/QRGraphicControls.h"
#include "engine/model/QuickRep.h"
#include "engine/output/QRExport.h"
#include "engine/output/QRPageRenderer.h"
#include "engine/output/QRPreparedReport.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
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

// A formatted text in the page header: something Qt draws on every page.
void AddFormattedHeader(TQuickRep& report)
{
    TQRBand* header = bench::Band(report, QStringLiteral("Formatted"), QR::rbPageHeader, 30);
    auto* rich = bench::Add<TQRRichText>(report, QStringLiteral("Rich"), header);
    rich->SetBounds(0, 2, 600, 26);
    rich->SetLines({QStringLiteral(R"({\rtf1{\colortbl;\red200\green0\blue0;})"),
                    QStringLiteral(R"({\cf1\b Zestawienie} zwykłe {\i kursywa} zażółć gęślą jaźń}})")});
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const struct {
        const char* what;
        const char* figure;
        int rows;
        bool styles;
        bool formatted = false;
        int writers = 0; // 0: as many as the program chooses
    } cases[] = {
        {"list, 1 page", "pdf_size.list_1_page", 40, false},
        {"list, 3 pages", "pdf_size.list_3_pages", 130, false},
        {"list, 10 pages", "pdf_size.list_10_pages", 450, false},
        {"fonts and styles, 1 page", "pdf_size.fonts_and_styles", 10, true},
        {"Qt-drawn text, 4 writers", "pdf_size.qt_drawn_four_writers", 450, false, true, 4},
    };
    bench::Judge judge(QStringLiteral("bench_pdf_size"));
    for (const auto& c : cases)
        judge.Declare({QString::fromLatin1(c.figure),
                       QStringLiteral("%1: our file / Qt's").arg(QString::fromUtf8(c.what)), bench::Kind::Amount, true,
                       1.0});
    std::printf("%-26s %6s %10s %10s %7s\n", "report", "pages", "ours", "Qt's", "ratio");
    for (const auto& c : cases) {
        const QString db = dir.filePath(QStringLiteral("rows%1.db").arg(c.rows));
        CreateBenchTable(db, c.rows);
        const auto report = bench::BuildReport<TQuickRep>(db, false);
        AddTexts(*report, c.styles);
        if (c.formatted)
            AddFormattedHeader(*report);
        TQRGenerator generator(*report);
        const std::unique_ptr<TQRPreparedReport> prepared = generator.Generate();
        const QString ours = dir.filePath(QStringLiteral("ours.pdf")), qt = dir.filePath(QStringLiteral("qt.pdf"));
        ExportToPdf(*prepared, ours, c.writers);
        const qint64 oursBytes = QFileInfo(ours).size(), qtBytes = QtPdfSize(*prepared, qt);
        const double ratio = double(oursBytes) / double(qtBytes);
        std::printf("%-26s %6d %10lld %10lld %7.3f\n", c.what, prepared->PageCount(), oursBytes, qtBytes, ratio);
        judge.Add(QString::fromLatin1(c.figure), ratio);
    }

    // A column Qt draws between columns of ours.
    judge.Declare({QStringLiteral("pdf_size.type1_column"),
                   QStringLiteral("a column in a Type 1 font, 60 pages: our file / Qt's"), bench::Kind::Amount, true,
                   1.2});
    judge.Declare({QStringLiteral("pdf_size.type1_column.cpu_ratio"),
                   QStringLiteral("a column in a Type 1 font, 60 pages: processor time, ours / Qt's writer"),
                   bench::Kind::CpuRatio, true, 1.2});
    judge.Declare({QStringLiteral("pdf_size.type1_column.wall_ratio"),
                   QStringLiteral("a column in a Type 1 font, 60 pages: wall time, ours / Qt's writer"),
                   bench::Kind::WallRatio, true, 1.2, 2});
    const QString db = dir.filePath(QStringLiteral("type1.db"));
    CreateBenchTable(db, 2700);
    const auto report = bench::BuildReport<TQuickRep>(db, false);
    for (TComponent* c : report->Components())
        if (c->Name() == QLatin1String("F1"))
            static_cast<TQRDBText*>(c)->Font()->SetName(QStringLiteral("Nimbus Roman"));
    TQRGenerator generator(*report);
    const std::unique_ptr<TQRPreparedReport> prepared = generator.Generate();
    const QString ours = dir.filePath(QStringLiteral("type1.pdf")), qt = dir.filePath(QStringLiteral("type1-qt.pdf"));
    bench::RunRounds(judge, 4, 8, [&](int round) {
        qint64 bytes[2] = {0, 0};
        long long cpu[2] = {0, 0}, wall[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            const int side = (round + k) % 2; // 0 ours, 1 Qt's; each first in turn
            const long long before = bench::ProcessCpuMs();
            QElapsedTimer clock;
            clock.start();
            bytes[side] = side == 0 ? (ExportToPdf(*prepared, ours, 1), QFileInfo(ours).size())
                                    : QtPdfSize(*prepared, qt);
            cpu[side] = bench::ProcessCpuMs() - before;
            wall[side] = clock.nsecsElapsed() / 1000;
        }
        std::printf("%-26s %6d %10lld %10lld %7.3f  processor time %lld ms, Qt's %lld ms\n", "Type 1 column",
                    prepared->PageCount(), bytes[0], bytes[1], double(bytes[0]) / double(bytes[1]), cpu[0], cpu[1]);
        judge.Add(QStringLiteral("pdf_size.type1_column"), double(bytes[0]) / double(bytes[1]));
        judge.AddSides(QStringLiteral("pdf_size.type1_column.cpu_ratio"), double(std::max(1LL, cpu[0])),
                       double(std::max(1LL, cpu[1])));
        judge.AddSides(QStringLiteral("pdf_size.type1_column.wall_ratio"), double(wall[0]), double(wall[1]));
        return true;
    });
    return judge.Finish();
}
