// Opening a report file of 100,000 controls in the designer: read (held to the controls the designer
// shows), placed, shown and painted (target: under 5 s).
#include "BenchTargets.h"
#include "DesignerBenchReport.h"
#include "platform/Dialogs.h"
#include "reports/ReportClasses.h"
#include "reports/designer/RaportDesigner.h"
#include "shell/ModalResult.h"
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int Controls = 100000;

// The file, written once for every round.
QString ReportFile()
{
    // Both statics live for the whole process. The report is built and saved only on the first
    // call, and the directory holding the file stays until exit.
    static QTemporaryDir dir;
    static const QString file = [] {
        const QString name = dir.filePath(QStringLiteral("duzy.rap"));
        const std::unique_ptr<TQuickRepExt> report = bench::MakeDesignerReport(Controls);
        const bool written = report->SaveQR(name);
        // Events posted while the report was built and saved are dispatched before the report is
        // destroyed.
        QCoreApplication::sendPostedEvents();
        // An empty name means the save failed, and the benchmark skips with an error.
        return written ? name : QString();
    }();
    return file;
}

void BM_OpenHundredThousandControls(benchmark::State& state)
{
    RegisterReportClasses();
    const QString file = ReportFile();
    if (file.isEmpty())
        state.SkipWithError("report not written");
    for (auto _ : state) {
        // The scripted dialogs are set up outside the timed part. They answer OK to the message
        // that the load raises.
        state.PauseTiming();
        // The message that names the count and the limit.
        platform::ScriptedDialogs dialogs;
        dialogs.answerResult(shell::mrOk);
        state.ResumeTiming();
        auto report = std::make_unique<TQuickRepExt>();
        report->SetName(QStringLiteral("PROJEKT"));
        report->LoadQR(file);
        auto designer = std::make_unique<TfrmRaportDesigner>(std::move(report));
        designer->resize(1024, 768);
        designer->show();
        QCoreApplication::processEvents();
        designer->repaint();
        state.PauseTiming();
        // The report counts as held only when exactly one message was asked and the designer shows
        // fewer than all 100,000 controls.
        if (dialogs.asked().size() != 1 || TfrmRaportDesigner::ControlCount(*designer->QuickRepExt()) == Controls)
            state.SkipWithError("the report was not held");
        // The designer is destroyed and its posted events flushed while paused, so the teardown
        // stays out of the next open's time.
        designer.reset();
        QCoreApplication::sendPostedEvents();
        state.ResumeTiming();
    }
}
// Each repetition times a single open. RunRepeated repeats it nine times unless the command line
// says otherwise.
BENCHMARK(BM_OpenHundredThousandControls)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The limit is 5000 ms for the one open per iteration.
    return bench::RunWithTargets(argc, argv,
                                 {{"BM_OpenHundredThousandControls", 5000.0, 1, "(a file of 100,000 controls)"}});
}
