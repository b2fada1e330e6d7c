// A report whose statement would run for hours, previewed as a user does: the statement's progress
// window comes up, "Anuluj" or the command time-out ends it, and the program goes on with the
// report and with the others. On SQLite (its ODBC driver) and embedded Firebird.
#include "DataSetFixture.h"
#include "PreviewStopFixture.h"
#include "ReportFixtures.h"
#include "TestSupport.h"
#include "engine/generation/QRGenerator.h"
#include "engine/model/QRError.h"
#include "engine/output/QRProgress.h"
#include "engine/output/QRStatementProgress.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/Firebird.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/StatementWait.h"
#include "reports/designer/RaportDesigner.h"
#include "shell/ModalResult.h"
#include "shell/fmain.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

using stoptest::TPress;

namespace {

class PreviewStop : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setConfigDir(tmp.file("cfg"));
        datatest::UseTestOdbcConfig();
        platform::Firebird::createDatabase(firebirdFile, "SYSDBA", {});
        engines = datatest::EndlessStatements(sqliteFile, firebirdFile);
        InstallStatementProgress();
    }
    void TearDown() override
    {
        platform::SetStatementWaitFactory(nullptr);
        platform::setConfigDir({});
    }

    testsupport::TempDir tmp;
    QString sqliteFile = tmp.file("firma.db");
    QString firebirdFile = tmp.file("firma.fdb");
    QList<datatest::TEndlessStatement> engines;
    MainWindowFixture window;
};

TEST_F(PreviewStop, AnulujEndsThePreviewAndTheProgramGoesOnWithItsReports)
{
    for (const datatest::TEndlessStatement& e : engines) {
        // Another report, already previewed, stays as it was.
        stoptest::NewQueryReport(e.connection, e.one);
        TfrmRaportDesigner* other = ActiveReportDesigner();
        EXPECT_TRUE(stoptest::Preview(TPress::Nothing).pages.contains("text \"1\"")) << e.engine;
        TADOQuery* endless = stoptest::NewQueryReport(e.connection, e.endless);
        platform::ScriptedDialogs none; // any question fails the test
        const stoptest::TPreviewRun run = stoptest::Preview(TPress::AnulujOfTheProgressWindow);
        EXPECT_TRUE(run.progressShown) << e.engine;
        EXPECT_TRUE(run.pages.isEmpty()) << e.engine << ": a preview came up";
        EXPECT_TRUE(none.asked().empty()) << e.engine;
        EXPECT_FALSE(endless->Active()) << e.engine;
        EXPECT_EQ(platform::StatementCallsLeftRunning(), 0) << e.engine;
        // The stopped report reads again once its statement is mended, and the other one too.
        endless->SetSQLText(e.one);
        EXPECT_TRUE(stoptest::Preview(TPress::Nothing).pages.contains("text \"1\"")) << e.engine;
        window.main->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(other->parentWidget()));
        ASSERT_EQ(ActiveReportDesigner(), other) << e.engine;
        EXPECT_TRUE(stoptest::Preview(TPress::Nothing).pages.contains("text \"1\"")) << e.engine;
    }
}

TEST_F(PreviewStop, TheCommandTimeoutEndsThePreviewSayingItWasATimeout)
{
    for (const datatest::TEndlessStatement& e : engines) {
        TADOQuery* endless = stoptest::NewQueryReport(e.connection, e.endless);
        endless->SetCommandTimeout(1);
        platform::ScriptedDialogs dialogs;
        dialogs.answerResult(shell::mrOk);
        const stoptest::TPreviewRun run = stoptest::Preview(TPress::Nothing);
        EXPECT_TRUE(run.pages.isEmpty()) << e.engine;
        ASSERT_EQ(dialogs.asked().size(), 1u) << e.engine;
        // Said naming the data set, with the limit below.
        const QString said = dialogs.asked()[0].text;
        EXPECT_TRUE(said.startsWith(QStringLiteral("Zapytanie źródła danych qDane trwało dłużej, niż pozwala limit "
                                                   "czasu, i zostało przerwane. Zawęź zapytanie")))
            << e.engine << ": " << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("\n\nSzczegóły: Limit czasu zapytania: 1 s.")))
            << e.engine << ": " << said.toStdString();
        endless->SetSQLText(e.one);
        EXPECT_TRUE(stoptest::Preview(TPress::Nothing).pages.contains("text \"1\"")) << e.engine;
    }
}

TEST_F(PreviewStop, AnulujOfThePreviewWhileItWaitsForRowsKeepsThePagesMade)
{
    // Three rows at once, then none for hours.
    stoptest::NewQueryReport(engines[0].connection, "with recursive c(x) as (select 1 union all select x + 1 from c) "
                                                    "select x as N from c where x <= 3 or x < 0");
    platform::ScriptedDialogs none;
    const stoptest::TPreviewRun run = stoptest::Preview(TPress::AnulujOfThePreview);
    EXPECT_FALSE(run.progressShown);
    // The run stops where it waited: the rows printed before "Anuluj" stay.
    EXPECT_TRUE(run.pages.contains("text \"1\"")) << run.pages.toStdString();
    EXPECT_EQ(run.pageText, "Strona 1 z 1 (przerwano)");
    EXPECT_TRUE(none.asked().empty());
}

TEST_F(PreviewStop, TheRecordCountOverRowsThatNeverEndWaitsWithAnulujThatEndsThePreview)
{
    for (const datatest::TEndlessStatement& e : engines) {
        TADOQuery* counted = stoptest::NewQueryReport(e.connection, e.rows);
        counted->SetCommandTimeout(0);
        stoptest::ShowDetailCount();
        platform::ScriptedDialogs none;
        const stoptest::TPreviewRun run = stoptest::Preview(TPress::AnulujOfThePreview);
        EXPECT_TRUE(run.previewWaitShown) << e.engine;
        EXPECT_TRUE(run.pageText.endsWith(QLatin1String("(przerwano)"))) << e.engine << run.pageText.toStdString();
        EXPECT_TRUE(none.asked().empty()) << e.engine;
        EXPECT_EQ(platform::StatementCallsLeftRunning(), 0) << e.engine;
        // Counted rows that end: the count prints.
        counted->Close();
        counted->SetSQLText(e.one);
        EXPECT_TRUE(stoptest::Preview(TPress::Nothing).pages.contains("text \"1\"")) << e.engine;
    }
}

TEST_F(PreviewStop, TheRecordCountOutsideThePreviewShowsTheProgressWindowWithAnuluj)
{
    for (const datatest::TEndlessStatement& e : engines) {
        TADOQuery* counted = stoptest::NewQueryReport(e.connection, e.rows);
        counted->SetCommandTimeout(0);
        counted->Open();
        bool shown = false;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* progress = qobject_cast<TQRProgressWindow*>(QApplication::activeModalWidget())) {
                shown = true;
                for (QPushButton* b : progress->findChildren<QPushButton*>())
                    if (b->text() == QLatin1String("Anuluj"))
                        b->click();
            }
        });
        watch.start();
        EXPECT_THROW(counted->RecordCount(), ECommandCancelled) << e.engine;
        EXPECT_TRUE(shown) << e.engine;
        EXPECT_EQ(platform::StatementCallsLeftRunning(), 0) << e.engine;
    }
}

TEST_F(PreviewStop, TheGeneratorsCancelStopsTheStatementItWaitsFor)
{
    // A statement that never returns (the report's data set opening), and one that stops returning
    // rows after three (a detail's next rows).
    const QString threeThenNone = "with recursive c(x) as (select 1 union all select x + 1 from c) "
                                  "select x as N from c where x <= 3 or x < 0";
    struct Case {
        QString sql;
        bool fromAnotherThread;
    };
    for (const Case& c : {Case{engines[0].endless, false}, Case{engines[0].endless, true}, Case{threeThenNone, false},
                          Case{engines[1].endless, true}}) {
        const QString connection = c.sql == engines[1].endless ? engines[1].connection : engines[0].connection;
        TADOQuery* query = stoptest::NewQueryReport(connection, c.sql);
        // Only the cancel can end it in time: the time-out would say so.
        query->SetCommandTimeout(120);
        TQRGenerator generator(*ActiveReportDesigner()->QuickRepExt());
        QElapsedTimer running;
        running.start();
        std::thread other;
        if (c.fromAnotherThread)
            other = std::thread([&generator] {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                generator.Cancel();
            });
        else
            generator.SetCancelCheck([&running] { return running.elapsed() > 500; });
        platform::ScriptedDialogs none;
        EXPECT_THROW(generator.Generate(), EQRCancelled) << c.sql.toStdString();
        if (other.joinable())
            other.join();
        EXPECT_TRUE(none.asked().empty());
        EXPECT_EQ(platform::StatementCallsLeftRunning(), 0) << c.sql.toStdString();
        query->Close();
    }
}

TEST_F(PreviewStop, ASecondReportOnADatabaseWhoseCursorWasCancelledOpensAndPreviews)
{
    for (const datatest::TEndlessStatement& e : engines) {
        // The first report's count was cancelled; its data set then stays part-way through its rows.
        TADOQuery* first = stoptest::NewQueryReport(e.connection, e.rows);
        stoptest::ShowDetailCount();
        EXPECT_TRUE(stoptest::Preview(TPress::AnulujOfThePreview).previewWaitShown) << e.engine;
        first->Close();
        first->Open();
        first->Next();
        // The second opens and previews: a wait for the first's rows would end at the time-out, told.
        TADOQuery* second = stoptest::NewQueryReport(e.connection, e.one);
        second->SetCommandTimeout(10);
        platform::ScriptedDialogs none;
        const stoptest::TPreviewRun run = stoptest::Preview(TPress::Nothing);
        EXPECT_TRUE(run.pages.contains("text \"1\"")) << e.engine;
        EXPECT_TRUE(none.asked().empty()) << e.engine;
        EXPECT_EQ(platform::StatementCallsLeftRunning(), 0) << e.engine;
        // The first walks on where it was.
        first->Next();
        EXPECT_EQ(first->Fields(0)->AsInteger(), QLatin1String(e.engine) == QLatin1String("Firebird") ? 1 : 3)
            << e.engine;
    }
}

} // namespace
