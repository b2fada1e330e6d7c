// Dragging a selection of 50 controls across 100 mouse moves on a report of 500 controls
// (target: under 5 ms per move, outlines painted).
#include "BenchTargets.h"
#include "DesignerBenchReport.h"
#include "reports/ReportClasses.h"
#include "reports/designer/RaportDesigner.h"
#include <QApplication>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

constexpr int Selected = bench::kPerBand;
constexpr int Moves = 100;

// Setup runs once, before timing: the designer is built on a fresh report of 500 labels, and 50
// labels are selected. Each iteration then times one press and 100 moves, each followed by event
// processing.
void BM_DragSelection(benchmark::State& state)
{
    RegisterReportClasses();
    TfrmRaportDesigner designer(bench::MakeDesignerReport());
    designer.resize(1024, 768);
    designer.show();
    // The 50 labels of the first band, selected with Shift-clicks.
    QList<QWidget*> labels;
    // This takes the first 50 labels in the order Components() yields them, which are the ones the
    // clicks below select.
    for (TComponent* c : designer.QuickRepExt()->Components())
        if (c->ClassName() == QLatin1String("TQRLabelExt") && labels.size() < Selected)
            labels << static_cast<QWidget*>(c->Object());
    QTest::mouseClick(labels.first(), Qt::LeftButton, {}, QPoint(2, 2));
    for (QWidget* label : labels.mid(1))
        QTest::mouseClick(label, Qt::LeftButton, Qt::ShiftModifier, QPoint(2, 2));
    // If the Shift-clicks did not leave exactly 50 controls grabbed, the run is skipped rather
    // than timing a smaller drag.
    if (designer.GML().Count() != Selected)
        state.SkipWithError("selection not built");
    QWidget* grabbed = labels.first();
    int direction = 1;
    for (auto _ : state) {
        QTest::mousePress(grabbed, Qt::LeftButton, {}, QPoint(2, 2));
        for (int m = 1; m <= Moves; ++m) {
            // Move m lies m pixels along x, and its y wobbles by m % 7 (0 to 6). The direction
            // flips every iteration, so a drag ending at +100 is followed by one going back by
            // -100, and the selection does not drift off the report.
            QTest::mouseMove(grabbed, QPoint(2 + direction * m, 2 + (m % 7)));
            QCoreApplication::processEvents(); // paint the outlines
        }
        // The release is left out of the timed part.
        state.PauseTiming();
        QTest::mouseRelease(grabbed, Qt::LeftButton, {}, QPoint(2 + direction * Moves, 2));
        direction = -direction;
        state.ResumeTiming();
    }
    // Seconds per mouse move.
    state.counters["per_move"] = benchmark::Counter(Moves, benchmark::Counter::kIsIterationInvariantRate
                                                               | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DragSelection)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The limit of 5.0 * 100 = 500 ms per iteration, with perIteration 100, gives AddTargets a
    // target of 5 ms per move. Each round's milliseconds are divided by 100 in the same way.
    return bench::RunWithTargets(argc, argv, {{"BM_DragSelection", 5.0 * Moves, Moves, "per move of 50 controls"}});
}
