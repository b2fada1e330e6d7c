// Saving and loading a report of 1,000 controls (target: under 50 ms each); taking its saved
// state and checking it for changes, with and without a label of a million characters and a memo
// of 300,000 lines (target: under 50 ms each); creating and
// loading 10,000 controls (targets: under 1 s and under 0.5 s), against creating the same
// number of plain widgets as the floor. Run one side per process:
//   scripts/bench.sh reports/bench_reports --benchmark_filter=BM_CreateControls
//   scripts/bench.sh reports/bench_reports --benchmark_filter=BM_PlainWidgets
#include "BenchTargets.h"
#include "reports/QRExtPrintables.h"
#include "reports/QuickRepExt.h"
#include "reports/ReportClasses.h"
#include "platform/data/RowCursor.h"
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

// The report of 1,000 controls; with longValues (argument 1) also the longest label and memo a file keeps.
std::unique_ptr<TQuickRepExt> MakeMarkedReport(bool longValues)
{
    auto report = MakeReport(Controls);
    if (longValues) {
        QWidget* band = report->CreateQRControl(QStringLiteral("TQRBandExt"), nullptr, 0, 0);
        static_cast<TQRCustomLabel*>(report->CreateQRControl(QStringLiteral("TQRLabelExt"), band, 0, 0))
            ->SetCaption(QString(kMaxTextLength, QLatin1Char('x')));
        static_cast<TQRMemo*>(report->CreateQRControl(QStringLiteral("TQRMemoExt"), band, 100, 0))
            ->SetLines(QStringList(300'000, QStringLiteral("w")));
    }
    return report;
}

void BM_MarkSaved(benchmark::State& state)
{
    const auto report = MakeMarkedReport(state.range(0) != 0);
    for (auto _ : state)
        report->MarkSaved();
}
BENCHMARK(BM_MarkSaved)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ChangedSinceSave(benchmark::State& state)
{
    const auto report = MakeMarkedReport(state.range(0) != 0);
    report->MarkSaved();
    for (auto _ : state)
        benchmark::DoNotOptimize(report->ChangedSinceSave());
}
BENCHMARK(BM_ChangedSinceSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CreateControls(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        auto report = MakeReport(n);
        benchmark::DoNotOptimize(report->ComponentCount());
        state.PauseTiming();
        report.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateControls)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The floor: as many plain widgets on bands of 50, named and placed.
void BM_PlainWidgets(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        auto page = std::make_unique<QWidget>();
        QWidget* band = nullptr;
        for (int i = 0; i < n; ++i) {
            if (i % 50 == 0) {
                band = new QWidget(page.get());
                band->setGeometry(0, 40 * (i / 50), 700, 40);
            }
            auto* w = new QWidget(band);
            w->setObjectName(QStringLiteral("QRLabel%1").arg(i));
            w->setGeometry((i % 10) * 60, (i % 5) * 8, 60, 17);
        }
        state.PauseTiming();
        page.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlainWidgets)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LoadLargeReport(benchmark::State& state)
{
    const int n = int(state.range(0));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("duzy.rap"));
    MakeReport(n)->SaveQR(file);
    for (auto _ : state) {
        TQuickRepExt report;
        report.LoadQR(file);
        benchmark::DoNotOptimize(report.ComponentCount());
        state.PauseTiming();
        report.ClearQuickRep();
        state.ResumeTiming();
    }
}
// One load takes long enough that each repetition is a single one: the best of six judges it
// (three in each half of the rounds), the first (the process's heap still growing) among them.
BENCHMARK(BM_LoadLargeReport)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(6);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterReportClasses();
    return bench::RunWithTargets(argc, argv,
                                 {{"BM_SaveReport", 50, 1, "(saving 1,000 controls)"},
                                  {"BM_LoadReport", 50, 1, "(loading 1,000 controls)"},
                                  {"BM_MarkSaved/1", 50, 1, "(the saved state of 1,000 controls and long texts)"},
                                  {"BM_ChangedSinceSave/1", 50, 1, "(the same checked for changes)"},
                                  {"BM_CreateControls/10000", 1000, 1, "(creating 10,000 controls)"},
                                  {"BM_LoadLargeReport/10000", 500, 1, "(loading 10,000 controls)"}});
}
