// Refilling the property inspector, painted: one control of a report of 500 selected (target
// under 20 ms) and of one of 10,000 (under 3 ms: the refill must not grow with the report), a
// selection of 50 of 500 (under 50 ms); beside them a plain grid filled with the same 18 rows of
// text, the least any inspector pays for showing them. Each target is checked on the best CPU
// time of six runs (the refill and its painting run on this one thread, so a busy machine does
// not move it as it moves the wall time), as BenchJudge.h judges a cost.
#include "BenchTargets.h"
#include "DesignerBenchReport.h"
#include "reports/ReportClasses.h"
#include "reports/designer/RaportDesigner.h"
#include "reports/inspector/RepMenager.h"
#include <QApplication>
#include <QTableWidget>
#include <benchmark/benchmark.h>

namespace {

constexpr int Rows = 18;

struct Scene {
    TfrmRaportDesigner designer;
    QList<QWidget*> labels;
    explicit Scene(int controls = bench::kControls) : designer(bench::MakeDesignerReport(controls))
    {
        designer.resize(1024, 768);
        designer.show();
        frmRepMenager().resize(380, 700);
        frmRepMenager().ShowInspector();
        for (TComponent* c : designer.QuickRepExt()->Components())
            if (c->ClassName() == QLatin1String("TQRLabelExt"))
                labels << static_cast<QWidget*>(c->Object());
        QCoreApplication::processEvents();
    }
};

void SelectOne(benchmark::State& state, int controls)
{
    Scene scene(controls);
    int i = 0;
    for (auto _ : state) {
        QWidget* label = scene.labels[(i++ * 7) % scene.labels.size()];
        scene.designer.GML().GrabControl(label);
        scene.designer.GML().SetState(gmsSelected);
        frmRepMenager().SetSelectedObject(label);
        QCoreApplication::processEvents();
    }
    if (frmRepMenager().RowCount() != Rows)
        state.SkipWithError("the label's rows are not shown");
}

void BM_SelectOneOf500(benchmark::State& state)
{
    SelectOne(state, bench::kControls);
}
BENCHMARK(BM_SelectOneOf500)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(6);

void BM_SelectOneOf10000(benchmark::State& state)
{
    SelectOne(state, 10000);
}
BENCHMARK(BM_SelectOneOf10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(6);

void BM_SelectFiftyOf500(benchmark::State& state)
{
    Scene scene;
    int band = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The 50 labels of one band, selected in the designer as Shift-clicks leave them.
        const QList<QWidget*> chosen = scene.labels.mid((band++ % 10) * bench::kPerBand, bench::kPerBand);
        TGrabMenagerList& gml = scene.designer.GML();
        gml.GrabControl(chosen.first());
        for (QWidget* label : chosen.mid(1))
            gml.Add(label);
        gml.SetState(gmsMultiSelect);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        frmRepMenager().SetSelectedObjects({chosen.cbegin(), chosen.cend()});
        QCoreApplication::processEvents();
    }
    if (frmRepMenager().SelectedObjects().size() != bench::kPerBand)
        state.SkipWithError("the selection is not shown");
}
BENCHMARK(BM_SelectFiftyOf500)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(6);

void BM_PlainGridOf18Rows(benchmark::State& state)
{
    QTableWidget grid(0, 2);
    grid.resize(380, 700);
    grid.show();
    QCoreApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        grid.setRowCount(0);
        grid.setRowCount(Rows);
        for (int r = 0; r < Rows; ++r) {
            grid.setItem(r, 0, new QTableWidgetItem(QStringLiteral("Etykieta %1").arg(r)));
            grid.setItem(r, 1, new QTableWidgetItem(QString::number(n++)));
        }
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PlainGridOf18Rows)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterReportClasses();
    return bench::RunWithTargets(argc, argv,
                                 {{"BM_SelectOneOf500", 20, 1, "(the inspector refilled, painted)"},
                                  {"BM_SelectOneOf10000", 3, 1, "(the inspector refilled, painted)"},
                                  {"BM_SelectFiftyOf500", 50, 1, "(the inspector refilled, painted)"}});
}
