// A report open in the designer holds nothing on the company's SQLite database: another program
// (the sqlite3 command, which does not wait for a lock) writes there while the report is open, after
// its preview and after "Anuluj".
#include "DataSetFixture.h"
#include "PreviewStopFixture.h"
#include "ReportFixtures.h"
#include "TestSupport.h"
#include "engine/output/QRStatementProgress.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/StatementWait.h"
#include "reports/designer/RaportDesigner.h"
#include "shell/ModalResult.h"
#include <gtest/gtest.h>

using stoptest::TPress;

namespace {

class DatabaseLock : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setConfigDir(tmp.file("cfg"));
        datatest::UseTestOdbcConfig();
        InstallStatementProgress();
        // More rows than a first read takes.
        datatest::Exec(db, {"CREATE TABLE T (N INTEGER)", "CREATE TABLE U (N INTEGER)",
                            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20000) "
                            "INSERT INTO T SELECT x FROM c"});
    }
    void TearDown() override
    {
        platform::SetStatementWaitFactory(nullptr);
        platform::setConfigDir({});
    }

    // Another program writes a row; what it said when it could not (empty when it wrote).
    QString WriteFromAnotherProgram() const
    {
        return datatest::RunInAnotherProgram(db, QStringLiteral("INSERT INTO U VALUES (1)"));
    }

    testsupport::TempDir tmp;
    QString db = tmp.file("firma.db");
    MainWindowFixture window;
};

TEST_F(DatabaseLock, AnotherProgramWritesWhileAReportIsOpenInTheDesignerAndAfterItsPreview)
{
    const QString file = SaveListReport(tmp.file("lista.rap"), QStringLiteral("qDane"), datatest::OdbcString(db),
                                        QStringLiteral("SELECT N FROM T ORDER BY N"), QStringLiteral("N"));
    platform::ScriptedDialogs dialogs;
    // The file, and "Tak" to the question about the place the report names.
    dialogs.answerText(file).answerResult(shell::mrYes);
    MainWindowFixture::Run("acOpenReport");
    TfrmRaportDesigner* designer = ActiveReportDesigner();
    ASSERT_TRUE(designer);
    TDataSet* ds = designer->QuickRepExt()->DataSets().front();
    // The designer has what it shows: the data set is open on its fields.
    ASSERT_TRUE(ds->Active());
    EXPECT_EQ(ds->FieldNames(), QStringList({"N"}));
    EXPECT_EQ(WriteFromAnotherProgram(), "");

    // The preview runs the statement again and shows every row.
    const stoptest::TPreviewRun run = stoptest::Preview(TPress::Nothing);
    EXPECT_TRUE(run.pages.contains("text \"1\"\n")) << run.pageText.toStdString();
    EXPECT_TRUE(run.pages.contains("text \"20000\"\n")) << run.pageText.toStdString();
    EXPECT_EQ(WriteFromAnotherProgram(), "");
    EXPECT_EQ(dialogs.asked().size(), 2u);
}

TEST_F(DatabaseLock, AnotherProgramWritesAfterAnulujStoppedThePreview)
{
    // A statement that reads T and then runs for hours: before its first row, and after three rows.
    const QString endless = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) ");
    const struct {
        TPress press;
        QString sql;
    } cases[] = {
        {TPress::AnulujOfTheProgressWindow, endless + "SELECT x AS N FROM c WHERE x < (SELECT -count(*) FROM T)"},
        {TPress::AnulujOfThePreview, endless + "SELECT x AS N FROM c WHERE x <= 3 OR x < (SELECT -count(*) FROM T)"},
    };
    for (const auto& c : cases) {
        stoptest::NewQueryReport(datatest::OdbcString(db), c.sql);
        platform::ScriptedDialogs none; // any question fails the test
        const stoptest::TPreviewRun run = stoptest::Preview(c.press);
        EXPECT_TRUE(run.progressShown || run.previewWaitShown) << c.sql.toStdString();
        EXPECT_TRUE(none.asked().empty()) << c.sql.toStdString();
        EXPECT_EQ(WriteFromAnotherProgram(), "") << c.sql.toStdString();
        EXPECT_EQ(platform::StatementCallsLeftRunning(), 0);
    }
}

} // namespace
