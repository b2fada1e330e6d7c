/*
 * Builds query reports in the main window fixture and previews them while watching for the
 * statement's progress windows. NewQueryReport makes a new designer active, gives it a query data
 * set and a detail band printing field N. ShowDetailCount and Preview then work on whichever
 * designer is active, so they follow it. Preview runs the preview command while a 10 ms timer
 * polls the active modal widget: it presses "Anuluj" at most once in the chosen window. Once the
 * preview stops generating, it records the page dump and page text and closes the preview.
 */
#include "PreviewStopFixture.h"
#include "ReportFixtures.h"
#include "engine/model/QRBands.h"
#include "engine/model/QRPrintables.h"
#include "engine/output/QRPageDump.h"
#include "engine/output/QRPreview.h"
#include "engine/output/QRProgress.h"
#include "platform/data/ADODataSet.h"
#include "reports/QuickRepExt.h"
#include "reports/designer/RaportDesigner.h"
#include "shell/fmain.h"
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace stoptest {

namespace {

// Presses the "Anuluj" button among the widget's children.
bool PressAnuluj(QWidget& in)
{
    // Only an enabled button counts; the return value tells the caller whether anything was
    // clicked.
    for (QPushButton* b : in.findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Anuluj") && b->isEnabled()) {
            b->click();
            return true;
        }
    return false;
}

} // namespace

TADOQuery* NewQueryReport(const QString& connection, const QString& sql, const QString& user, const QString& password)
{
    MainWindowFixture::NewReport();
    // The new designer is the active one, as it is for the user (the main window is not shown here).
    EXPECT_FALSE(ReportDesigners().isEmpty());
    // EXPECT rather than ASSERT, since this function returns a value; a missing designer or band
    // yields nullptr instead.
    if (ReportDesigners().isEmpty())
        return nullptr;
    TfrmRaportDesigner* designer = ReportDesigners().last();
    // The main window is not shown, so the new designer's subwindow is activated by hand for the
    // commands to act on it.
    shell::frmMain()->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(designer->parentWidget()));
    EXPECT_EQ(ActiveReportDesigner(), designer);
    TQuickRepExt* report = designer->QuickRepExt();
    auto* query = new TADOQuery;
    query->SetName(QStringLiteral("qDane"));
    query->SetConnectionString(connection);
    query->SetLoginCredentials(user, password);
    query->SetSQLText(sql);
    designer->AddDataSet(query);
    report->SetDataSet(query);
    // CreateQRControl returns a widget; the band is made at 0,0 with no parent band and made a
    // detail band below.
    auto* band = qobject_cast<TQRCustomBand*>(report->CreateQRControl(QStringLiteral("TQRBandExt"), nullptr, 0, 0));
    EXPECT_TRUE(band);
    if (!band)
        return nullptr;
    band->SetBandType(QR::rbDetail);
    QWidget* text = report->CreateQRControl(QStringLiteral("TQRDBTextExt"), band, 10, 2);
    text->setProperty("DataSet", QVariant::fromValue<TDataSet*>(query));
    text->setProperty("DataField", QStringLiteral("N"));
    return query;
}

void ShowDetailCount()
{
    TfrmRaportDesigner* designer = ActiveReportDesigner();
    ASSERT_TRUE(designer);
    // The last band found is the one to hold the count; with a report from NewQueryReport that is
    // its detail band.
    const QList<TQRCustomBand*> bands = designer->QuickRepExt()->findChildren<TQRCustomBand*>();
    ASSERT_FALSE(bands.isEmpty());
    auto* count = qobject_cast<TQRSysData*>(
        designer->QuickRepExt()->CreateQRControl(QStringLiteral("TQRSysDataExt"), bands.last(), 200, 2));
    ASSERT_TRUE(count);
    count->SetData(QR::qrsDetailCount);
}

TPreviewRun Preview(TPress press)
{
    TPreviewRun run;
    bool pressed = false;
    QTimer watch;
    watch.setInterval(10);
    // The timer fires inside the modal loops that Run starts, and the lambda writes run and
    // pressed by reference while Run is still on the stack.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* progress = qobject_cast<TQRProgressWindow*>(modal)) {
            run.progressShown = true;
            if (press == TPress::AnulujOfTheProgressWindow && !pressed)
                pressed = PressAnuluj(*progress);
            return;
        }
        auto* preview = qobject_cast<TQRPreviewWindow*>(modal);
        if (!preview)
            return;
        // While generating, only the text saying the SQL query is opening marks the wait; any
        // other progress text is ignored.
        if (preview->Generating()) {
            if (!preview->Progress()->Text().startsWith(QLatin1String("Trwa otwieranie zapytania SQL")))
                return;
            run.previewWaitShown = true;
            if (press == TPress::AnulujOfThePreview && !pressed)
                pressed = PressAnuluj(*preview->Progress());
            return;
        }
        // Closing the preview ends its modal loop, so Run returns and the recorded run is handed
        // back.
        run.pages = DumpPreparedReport(preview->Report(), false);
        run.pageText = preview->PageText();
        preview->close();
    });
    watch.start();
    MainWindowFixture::Run("acPreview");
    return run;
}

} // namespace stoptest
