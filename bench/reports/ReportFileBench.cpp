// Saving and loading a report of 1,000 controls (target: under 50 ms each).
#include "reports/QRExtPrintables.h"
#include "reports/QuickRepExt.h"
#include "reports/ReportClasses.h"
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

std::unique_ptr<TQuickRepExt> MakeReport(int controls)
{
    auto report = std::make_unique<TQuickRepExt>();
    report->SetName(QStringLiteral("PROJEKT"));
    QWidget* band = nullptr;
    for (int i = 0; i < controls; ++i) {
        if (i % 50 == 0)
            band = report->CreateQRControl(QStringLiteral("TQRBandExt"), nullptr, 0, 40 * (i / 50));
        const char* cls = i % 3 == 0 ? "TQRDBTextExt" : (i % 3 == 1 ? "TQRLabelExt" : "TQRShapeExt");
        TQRControl* c = report->CreateQRControl(QString::fromLatin1(cls), band, (i % 10) * 60, (i % 5) * 8);
        if (auto* label = qobject_cast<TQRCustomLabel*>(c))
            label->SetCaption(QStringLiteral("Pole %1").arg(i));
    }
    return report;
}

constexpr int Controls = 1000;

void BM_SaveReport(benchmark::State& state)
{
    const auto report = MakeReport(Controls);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("raport.rap"));
    for (auto _ : state)
        report->SaveQR(file);
    state.counters["components"] = report->ComponentCount();
}
BENCHMARK(BM_SaveReport)->Unit(benchmark::kMillisecond);

void BM_LoadReport(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("raport.rap"));
    MakeReport(Controls)->SaveQR(file);
    for (auto _ : state) {
        TQuickRepExt report;
        report.LoadQR(file);
        benchmark::DoNotOptimize(report.ComponentCount());
        state.PauseTiming();
        report.ClearQuickRep();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadReport)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterReportClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
