// A chart over a table of a million rows, worked on in the designer as a user does: the report
// opened, its chart drawn, the preview started and stopped by "Anuluj".
#include "DataSetFixture.h"
#include "ReportFixtures.h"
#include "TestSupport.h"
#include "engine/model/QRBands.h"
#include "engine/model/QRChartSeries.h"
#include "engine/output/QRPreview.h"
#include "engine/output/QRProgress.h"
#include "platform/Dialogs.h"
#include "platform/data/ADODataSet.h"
#include "reports/QRExtBands.h"
#include "reports/QRExtPrintables.h"
#include "reports/QuickRepExt.h"
#include "reports/ReportClasses.h"
#include "reports/chart/ChartControls.h"
#include "reports/designer/RaportDesigner.h"
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include "shell/ModalResult.h"
#include <gtest/gtest.h>

namespace {

// How many rows a chart reads between two looks at "Anuluj".
constexpr int kPollRows = 256;

// A report with a title band holding a chart of a bar and a line series over table T of `db`.
QString WriteChartReport(const QString& file, const QString& db)
{
    RegisterReportClasses();
    TQuickRepExt r;
    r.SetName(QStringLiteral("PROJEKT"));
    auto* rows = new TADOQuery;
    r.InsertComponent(rows);
    rows->SetName(QStringLiteral("qRows"));
    rows->SetConnectionString(datatest::OdbcString(db));
    rows->SetSQLText(QStringLiteral("SELECT ID, V FROM T"));
    auto* band = new TQRBandExt;
    r.InsertComponent(band);
    band->SetName(QStringLiteral("Tytul"));
    band->SetParentComponent(&r);
    band->SetBandType(QR::rbTitle);
    band->SetHeight(270);
    auto* control = qobject_cast<TQRChartExt*>(r.CreateQRControl("TQRChartExt", band, 10, 10));
    control->SetBounds(10, 10, 400, 250);
    const auto add = [&](TChartSeries* s, const QString& name, const QString& field) {
        r.InsertComponent(s);
        s->SetName(name);
        s->SetParentChart(control->Chart());
        s->SetDataSource(rows);
        s->SetYValuesSource(field);
    };
    add(new TBarSeries, QStringLiteral("Slupki"), QStringLiteral("V"));
    add(new TLineSeries, QStringLiteral("Linia"), QStringLiteral("ID"));
    EXPECT_TRUE(r.SaveQR(file));
    return file;
}

TEST(DesignerChart, AChartOverAMillionRowsOpensAtOnceAndItsPreviewStopsAtAnuluj)
{
    testsupport::TempDir dir;
    const QString db = dir.file("big.db");
    datatest::Exec(db, {"CREATE TABLE T (ID INTEGER, V DOUBLE)",
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT 1000000) "
                        "INSERT INTO T SELECT i, (i * 7919) % 1000 FROM n"});
    const QString file = WriteChartReport(dir.file("wykres.rap"), db);
    MainWindowFixture f;
    {
        platform::ScriptedDialogs open;
        open.answerText(file).answerResult(shell::mrYes); // the report's own database file: agreed
        MainWindowFixture::Run("acOpenReport");
    }
    TfrmRaportDesigner* designer = ActiveReportDesigner();
    ASSERT_TRUE(designer);
    TQuickRepExt* report = designer->QuickRepExt();
    auto* rows = qobject_cast<TDataSet*>(report->FindComponent("qRows")->Object());
    auto* line = dynamic_cast<TChartSeries*>(report->FindComponent("Linia"));
    ASSERT_TRUE(rows && line);
    // The designer's chart shows the first rows, not the million, and the data set stays on its
    // first row.
    const auto shown = [&] {
        const std::vector<TChartPoint>& points = line->Points();
        EXPECT_EQ(points.size(), TChartSeries::kDesignRows);
        if (!points.empty()) {
            EXPECT_EQ(points.front().y, 1);
            EXPECT_EQ(points.back().y, double(TChartSeries::kDesignRows));
        }
        EXPECT_TRUE(rows->Active());
        EXPECT_EQ(rows->RecNo(), 1);
    };
    shown();
    EXPECT_FALSE(designer->grab().isNull());

    // The preview reads every row with its progress shown; "Anuluj", pressed once the read has gone
    // past the rows the designer shows, stops it at once: no further row is read.
    int pressedAt = -1, stoppedAt = -1;
    bool interrupted = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<TQRPreviewWindow*>(QApplication::activeModalWidget());
        if (!preview)
            return;
        if (preview->Generating()) {
            if (pressedAt < 0 && rows->RecNo() > int(TChartSeries::kDesignRows)) {
                auto* cancel = preview->Progress()->findChild<QPushButton*>();
                ASSERT_TRUE(cancel);
                EXPECT_EQ(cancel->text(), QStringLiteral("Anuluj"));
                EXPECT_TRUE(cancel->isVisible());
                pressedAt = rows->RecNo();
                cancel->click();
            }
            return;
        }
        watch.stop();
        stoppedAt = rows->RecNo();
        interrupted = preview->Interrupted();
        preview->close();
    });
    watch.start();
    MainWindowFixture::Run("acPreview");
    watch.stop();
    ASSERT_GE(pressedAt, 0) << "the preview answered no click while the chart read its rows";
    EXPECT_TRUE(interrupted);
    EXPECT_LT(stoppedAt, 1'000'000);
    EXPECT_LE(stoppedAt - pressedAt, kPollRows);
    // The stopped read left the data set far on; the designer's next read of its charts, as the
    // next "Podgląd" makes it, reads the first rows again and goes no further.
    EXPECT_GT(rows->RecNo(), int(TChartSeries::kDesignRows));
    designer->OpenDataSource();
    shown();
}

} // namespace
