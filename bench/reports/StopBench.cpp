// How long a report run with a lot to do takes to stop once "Anuluj" is pressed in the preview:
// a loop band of the most prints a report file may ask for, a rich text holding a table of 10,000
// cells, four pictures of 5600 × 5600 pixels on every print, and a script that shows a message for
// every row, whose offer to stop is taken. Each run goes in the real preview window; "Anuluj" is
// pressed 300 ms into it (a timer due then, handled when the window next answers, as a click is)
// and the time from then to the run's end is taken. Target: under one second for each case (the
// median of its runs). Wall-clock times: the machine's load is printed with them.
// Then the rich text's cost per cell at 40,000 cells against 10,000 (four of them, so that both
// sides read as many cells), in processor time, read alone and read and laid out: it must grow
// no faster than the cells (judged as BenchJudge.h says).
//   scripts/bench.sh reports/bench_stop [runs]
#include "BenchJudge.h"
#include "BenchMachine.h"
#include "engine/generation/QRGenerator.h"
#include "engine/output/QRPreparedReport.h"
#include "engine/output/QRPreview.h"
#include "engine/output/QRProgress.h"
#include "engine/text/QRRichDocument.h"
#include "engine/text/QRRtfReader.h"
#include "platform/Dialogs.h"
#include "reports/QRExtBands.h"
#include "reports/QRExtPrintables.h"
#include "reports/QuickRepExt.h"
#include "reports/ReportClasses.h"
#include "reports/script/ReportScript.h"
#include "shell/ModalResult.h"
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr qint64 kPressMs = 300;
constexpr double kTargetMs = 1000;

std::unique_ptr<TQuickRepExt> NewReport()
{
    auto r = std::make_unique<TQuickRepExt>();
    r->SetName(QStringLiteral("PROJEKT"));
    return r;
}

TQRLoopBand* Loop(TQuickRepExt& r, int prints, int height)
{
    auto* loop = qobject_cast<TQRLoopBand*>(r.CreateQRControl(QStringLiteral("TQRLoopBandExt"), nullptr, 0, 0));
    loop->SetPrintCount(prints);
    loop->SetHeight(height);
    return loop;
}

std::unique_ptr<TQuickRepExt> LoopBandReport()
{
    auto r = NewReport();
    TQRLoopBand* loop = Loop(*r, TQRLoopBand::kMaxFilePrintCount, 20);
    qobject_cast<TQRLabel*>(r->CreateQRControl(QStringLiteral("TQRLabelExt"), loop, 0, 0))
        ->SetCaption(QStringLiteral("pętla"));
    return r;
}

// A table of ten columns.
QString TableRtf(int cells)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\trowd");
    for (int c = 1; c <= 10; ++c)
        rtf += QStringLiteral("\\cellx%1").arg(c * 900);
    rtf += QStringLiteral("\\pard\\intbl ");
    for (int cell = 0; cell < cells; ++cell)
        rtf += QStringLiteral("k%1\\cell %2").arg(cell).arg(cell % 10 == 9 ? QStringLiteral("\\row\n") : QString());
    rtf += QLatin1Char('}');
    return rtf;
}

std::unique_ptr<TQuickRepExt> RichTableReport()
{
    auto r = NewReport();
    const QString rtf = TableRtf(10000);
    TQRLoopBand* loop = Loop(*r, 1000, 300);
    auto* rich = qobject_cast<TQRRichText*>(r->CreateQRControl(QStringLiteral("TQRRichTextExt"), loop, 0, 0));
    rich->SetBounds(0, 0, 700, 290);
    rich->SetLines({rtf});
    return r;
}

std::unique_ptr<TQuickRepExt> PicturesReport()
{
    auto r = NewReport();
    TQRLoopBand* loop = Loop(*r, 1000, 80);
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (int i = 0; i < 4; ++i) {
        // Noise, so that the pictures take as long to read as photographs do.
        QImage image(5600, 5600, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = colors[i].rgb() ^ ((x * 7919u + y * 104729u) & 0x3F3F3Fu);
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        auto* control = qobject_cast<TQRImage*>(r->CreateQRControl(QStringLiteral("TQRImageExt"), loop, i * 150, 0));
        control->SetBounds(i * 150, 0, 140, 75);
        control->SetStretch(true);
        control->Picture()->SetData(png);
    }
    return r;
}

std::unique_ptr<TQuickRepExt> ScriptMessagesReport()
{
    auto r = NewReport();
    TQRLoopBand* loop = Loop(*r, 20000, 20);
    loop->SetName(QStringLiteral("Wiersze"));
    EnsureScriptMemo(*r)->SetLines({QStringLiteral("begin"),
                                    QStringLiteral("  if GetCaller() = 'Wiersze' then ShowMessage('wiersz');"),
                                    QStringLiteral("end.")});
    return r;
}

// One run in the preview: the milliseconds from "Anuluj" (or the answer that stops it) to the
// run's end; negative when the run ended by itself.
double StopMs(TQuickRepExt& report)
{
    report.BeforePrint = [r = &report](QObject* sender, bool& print) { r->ExecuteScript(sender, print); };
    QElapsedTimer clock;
    clock.start();
    qint64 pressed = -1;
    // The script's offer to stop is taken the first time it comes; other messages are taken in.
    platform::setDialogHandler([&](const platform::Question& q, const platform::RealDialog&) {
        platform::Answer a{1, {}, {}};
        if (q.kind == QLatin1String("message") && pressed < 0) {
            pressed = clock.elapsed();
            a.result = shell::mrYes;
        }
        return a;
    });
    TQRGenerator generator(report);
    std::unique_ptr<TQRPreparedReport> prepared = generator.Start();
    TQRPreviewWindow window(std::move(prepared));
    QTimer press;
    press.setSingleShot(true);
    press.setTimerType(Qt::PreciseTimer); // a coarse timer may come early
    QObject::connect(&press, &QTimer::timeout, [&] {
        if (pressed < 0)
            pressed = clock.elapsed();
        window.Progress()->Cancel();
    });
    press.start(int(std::max<qint64>(0, kPressMs - clock.elapsed())));
    window.Generate(generator);
    const qint64 end = clock.elapsed();
    window.close();
    platform::setDialogHandler({});
    return generator.Cancelled() && pressed >= 0 ? double(end - pressed) : -1;
}

// Processor time of reading `rtf` `times` times, alone or laid out at a control's width.
double RichMs(const QString& rtf, int times, bool laidOut)
{
    const long long start = bench::ProcessCpuMs();
    for (int i = 0; i < times; ++i) {
        if (laidOut) {
            TQRRichSpec spec;
            spec.text = rtf;
            spec.source = TQRRichSource::Rtf;
            spec.width = 700;
            if (RichDocumentHeight(*MakeRichDocument(spec)) <= 0)
                return -1;
        } else {
            QTextDocument document;
            document.setUndoRedoEnabled(false);
            ReadRtf(rtf, document, QTextCharFormat(), Qt::AlignLeft);
            if (document.blockCount() < 2)
                return -1;
        }
    }
    return double(bench::ProcessCpuMs() - start);
}

// The rich text's cost per cell, 40,000 cells against 10,000, both sides in every round.
int JudgeRichTextGrowth()
{
    using bench::Kind;
    bench::Judge judge(QStringLiteral("bench_stop"));
    judge.Declare({"stop.rich_text.read.per_cell_ratio",
                   "rich text read, processor time per cell, 40,000 cells / 10,000", Kind::CpuRatio, true, 1.3});
    judge.Declare({"stop.rich_text.laid_out.per_cell_ratio",
                   "rich text read and laid out, processor time per cell, 40,000 cells / 10,000", Kind::CpuRatio, true,
                   1.3});
    const QString small = TableRtf(10000), large = TableRtf(40000);
    bench::RunRounds(judge, 3, 8, [&](int round) {
        for (const bool laidOut : {false, true}) {
            // The order of the sides changes every round.
            double smallMs = 0, largeMs = 0;
            if (round % 2 == 0) {
                smallMs = RichMs(small, 4, laidOut);
                largeMs = RichMs(large, 1, laidOut);
            } else {
                largeMs = RichMs(large, 1, laidOut);
                smallMs = RichMs(small, 4, laidOut);
            }
            if (smallMs <= 0 || largeMs < 0) {
                judge.Fail(QStringLiteral("the rich text was not read"));
                return false;
            }
            judge.AddSides(laidOut ? QStringLiteral("stop.rich_text.laid_out.per_cell_ratio")
                                   : QStringLiteral("stop.rich_text.read.per_cell_ratio"),
                           largeMs, smallMs);
        }
        return true;
    });
    return judge.Finish();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterReportClasses();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const struct {
        const char* name;
        std::function<std::unique_ptr<TQuickRepExt>()> make;
    } cases[] = {
        {"loop band of 100,000 prints", LoopBandReport},
        {"rich text of 10,000 cells", RichTableReport},
        {"four pictures of 5600 x 5600", PicturesReport},
        {"script message on every row", ScriptMessagesReport},
    };
    std::printf("stopping a run after \"Anuluj\" (%s), median of %d runs, target under %.0f ms:\n",
                qPrintable(bench::LoadText()), runs, kTargetMs);
    bool met = true;
    for (const auto& c : cases) {
        const std::unique_ptr<TQuickRepExt> report = c.make();
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i)
            ms.push_back(StopMs(*report));
        met = bench::PrintStopMedian(c.name, ms, kTargetMs) && met;
    }
    const int growth = JudgeRichTextGrowth();
    return met ? growth : int(bench::kMissed);
}
