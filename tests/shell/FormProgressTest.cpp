/*
 * Checks how the progress form splits meta-SQL off a query text and builds a meta-SQL container
 * from a saved definition and a query's parameters. Also covers how external programs are run and
 * how the data-source wait window advances its bar. The form is the same object that
 * ReportHolder() returns.
 */
#include "shell/FormProgress.h"
#include "shell/ModalResult.h"
#include "platform/Dialogs.h"
#include "platform/data/ADODataSet.h"
#include "query/MetaSQL.h"
#include "TestSupport.h"
#include <QBuffer>
#include <QFile>
#include <QProgressBar>
#include <cerrno>
#include <gtest/gtest.h>

using namespace shell;

TEST(FormProgress, GetMetaSqlTable)
{
    TFormProgress f;
    EXPECT_EQ(&ReportHolder(), static_cast<TReportHolder*>(&f));
    EXPECT_EQ(f.GetSign(), "|||");
    // The text is split at the first "|||": the part before it is returned and the rest, further
    // signs included, stays in sMetaSQL. No sign, or nothing after it, leaves sMetaSQL empty.
    EXPECT_EQ(f.GetMetaSQL("select 1|||meta|||more"), "select 1");
    EXPECT_EQ(f.sMetaSQL, "meta|||more");
    EXPECT_EQ(f.GetMetaSQL("select 2"), "select 2");
    EXPECT_EQ(f.sMetaSQL, "");
    EXPECT_EQ(f.GetMetaSQL("select 3|||"), "select 3");
    EXPECT_EQ(f.sMetaSQL, "");
}

TEST(FormProgress, LoadMetaSqlBuildsTheContainerFromParameters)
{
    TFormProgress f;
    TADOQuery q;
    q.SetSQLText("select * from t where a = :A");
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    // A query without parameters gives an empty string.
    EXPECT_EQ(f.LoadMetaSQL(&q, &empty), ""); // no parameters
    TParameter* p = q.Parameters()->AddParameter();
    p->SetName("A");
    p->SetValue(5);
    // Text before "object" is skipped, the line breaks are dropped and the tilde-quoted title
    // comes out in single quotes.
    QByteArray def = "junk before object MetaSql1: TatMetaSQL\r\n  Title = ~x~\r\nendend";
    QBuffer stream(&def);
    stream.open(QIODevice::ReadOnly);
    const QString s = f.LoadMetaSQL(&q, &stream);
    EXPECT_TRUE(s.startsWith("object TatQueryDefContainer MetaSqlDefs = <item MetaSQLName = 'MetaSql1'"));
    EXPECT_TRUE(
        s.contains("item Name = 'A' Caption = 'A' ListItems = <  item   end> Width = 50 Value = '5' Text = '5' end "));
    EXPECT_TRUE(s.endsWith(">end>object MetaSql1: TatMetaSQL  Title = 'x'end end")) << s.toStdString();
    q.SetSQLText("select * from t where a = :A|||x");
    EXPECT_EQ(f.LoadMetaSQL(&q, &stream), "");
}

// The builder reads back what the holder makes of its saved definition and the query's
// parameter values, whatever characters the values hold.
TEST(FormProgress, BuilderReadsTheDefinitionTheHolderBuilds)
{
    // The values hold a quote, a tilde, non-ASCII letters and the word end, yet the loaded
    // definition equals the saved one with only the values added.
    TFormProgress f;
    const QString sql = "SELECT o.id FROM orders o WHERE o.name = :kto AND o.note <> :uwaga";
    const query::TatMetaSQL meta = query::TatMetaSQL::FromSQL(sql);
    QByteArray saved = meta.SaveToText().toUtf8();
    QBuffer stream(&saved);
    stream.open(QIODevice::ReadOnly);
    TADOQuery q;
    q.SetSQLText(sql);
    q.Parameters()->AddParameter()->SetName("kto");
    q.Parameters()->Items(0)->SetValue("O'Brien ~ Łódź");
    q.Parameters()->AddParameter()->SetName("uwaga");
    q.Parameters()->Items(1)->SetValue("weekendend");
    const query::TatMetaSQL loaded = query::TatMetaSQL::LoadFromText(f.LoadMetaSQL(&q, &stream));
    query::TatMetaSQL expected = meta;
    expected.Params[0].Value = "O'Brien ~ Łódź";
    expected.Params[1].Value = "weekendend";
    EXPECT_EQ(loaded, expected);
}

TEST(ExternalPrograms, MissingFileShowsTheMessageAndReturnsNotFound)
{
    platform::ScriptedDialogs script;
    script.answerResult(mrOk);
    // A missing program shows one message with its path in parentheses and returns ENOENT;
    // /bin/true returns 0 and adds no message.
    EXPECT_EQ(ExecuteProgram("/nonexistent/editor"), ENOENT);
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_TRUE(script.asked()[0].text.contains("(/nonexistent/editor)"));
    EXPECT_EQ(ExecuteProgram("/bin/true"), 0);
    EXPECT_EQ(script.asked().size(), 1u);
}

TEST(WaitWindows, DataSourceWaitAdvancesAndWraps)
{
    TfrmOpenDataSource w;
    EXPECT_EQ(w.ProgressBar()->value(), 50);
    // The bar starts at 50 and each tick adds 5, so nine ticks reach 95 and the tenth wraps to 0.
    for (int i = 0; i < 9; ++i)
        w.Timer1Timer();
    EXPECT_EQ(w.ProgressBar()->value(), 95);
    w.Timer1Timer();
    EXPECT_EQ(w.ProgressBar()->value(), 0);
}
