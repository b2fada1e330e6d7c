/*
 * Tests how report generation reacts to BeforePrint events, to child, loop and strings bands, and
 * to bad definitions. The fixture writes a four-row table into a temporary database. Each test
 * builds a report with ReportBuilder and prepares it. It then either compares the
 * DumpPreparedReport text page by page, or catches the EQRError and checks how the message begins.
 */
#include "ReportFixture.h"
#include "engine/model/QRError.h"
#include "engine/generation/QRGenerator.h"
#include "engine/output/QRPageDump.h"
#include <QLocale>
#include <gtest/gtest.h>

using namespace enginetest;

namespace {

class GenerationEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = dir.file(QStringLiteral("small.db"));
        ExecSql(db, {"CREATE TABLE T (ID INTEGER, NAME VARCHAR(10))",
                     "INSERT INTO T VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd')"});
    }
    testsupport::TempDir dir;
    QString db;
};

TEST_F(GenerationEvents, BeforePrintSkipsBandsAndSwitchesControlsAtRunTime)
{
    ReportBuilder b;
    TADOQuery* q = b.Query("q", db, "SELECT ID, NAME FROM T ORDER BY ID");
    b.Report().SetDataSet(q);
    TQRBand* detail = b.Band("Detail", QR::rbDetail, 20);
    b.DBText(detail, "Name", q, "NAME", 0);
    TQRLabel* mark = b.Label(detail, "Mark", "*", 200);
    TQRBand* disabled = b.Band("Hidden", QR::rbSummary, 20);
    disabled->SetEnabled(false);
    QStringList senders;
    // The band handler runs once per record before the band prints, so four names are collected
    // even though one band is dropped. Setting print to false for ID 2 skips that record. Enabling
    // Mark only for ID 3 shows the star on c alone, with d drawn after it is disabled again.
    detail->BeforePrint = [&](QObject* sender, bool& print) {
        senders << qobject_cast<TQRCustomBand*>(sender)->Name();
        const int id = q->FieldByName("ID")->AsInteger();
        print = id != 2;
        mark->SetEnabled(id == 3);
    };
    bool reportEvent = false;
    // The report's own handler must receive the report itself as sender.
    b.Report().BeforePrint = [&](QObject* sender, bool&) { reportEvent = sender == &b.Report(); };

    auto prepared = PrepareReport(b.Report());
    ASSERT_TRUE(prepared);
    EXPECT_TRUE(reportEvent);
    EXPECT_EQ(senders.size(), 4);
    EXPECT_EQ(DumpPreparedReport(*prepared, false),
              QStringLiteral("page 1/1\n"
                             "  band Detail rbDetail\n    text \"a\"\n"
                             "  band Detail rbDetail\n    text \"c\"\n    text \"*\"\n"
                             "  band Detail rbDetail\n    text \"d\"\n"));

    // The report's own event can stop the whole run.
    b.Report().BeforePrint = [](QObject*, bool& print) { print = false; };
    // When the report's handler sets print to false, PrepareReport returns nullptr instead of a
    // prepared report.
    EXPECT_EQ(PrepareReport(b.Report()), nullptr);
}

TEST_F(GenerationEvents, ChildLoopAndStringsBandsAndForcedPages)
{
    ReportBuilder b;
    b.Label(b.Band("Title", QR::rbTitle, 20), "TitleText", "Tytuł", 0);
    TQRBand* detail = b.Band("Detail", QR::rbDetail, 20);
    b.Label(detail, "DetailText", "jeden", 0);
    auto* child = b.Add<TQRChildBand>("Child", &b.Report());
    child->SetParentBand(detail);
    child->SetHeight(10);
    b.Label(child, "ChildText", "dziecko", 0);
    auto* loop = b.Add<TQRLoopBand>("Loop", &b.Report());
    loop->SetPrintCount(2);
    loop->SetHeight(10);
    b.Label(loop, "LoopText", "pętla", 0);
    auto* strings = b.Add<TQRStringsBand>("Strings", &b.Report());
    strings->SetItems({"x", "y", "z"});
    strings->SetHeight(10);
    TQRBand* summary = b.Band("Summary", QR::rbSummary, 20);
    summary->SetForceNewPage(true);
    b.SysData(summary, "Page", QR::qrsPageNumber, "s. ", 0);

    auto prepared = PrepareReport(b.Report());
    ASSERT_TRUE(prepared);
    // The child band prints straight after its parent and dumps as rbChild. The loop band prints
    // twice, and the strings band three times with no text, both dumped as rbDetail. ForceNewPage
    // moves Summary to page 2, so its page number reads 2.
    EXPECT_EQ(DumpPreparedReport(*prepared, false), QString::fromUtf8("page 1/2\n"
                                                                      "  band Title rbTitle\n    text \"Tytuł\"\n"
                                                                      "  band Detail rbDetail\n    text \"jeden\"\n"
                                                                      "  band Child rbChild\n    text \"dziecko\"\n"
                                                                      "  band Loop rbDetail\n    text \"pętla\"\n"
                                                                      "  band Loop rbDetail\n    text \"pętla\"\n"
                                                                      "  band Strings rbDetail\n"
                                                                      "  band Strings rbDetail\n"
                                                                      "  band Strings rbDetail\n"
                                                                      "page 2/2\n"
                                                                      "  band Summary rbSummary\n    text \"s. 2\"\n"));
}

struct BadCase {
    const char* what;
    std::function<void(ReportBuilder&, TADOQuery*, TQRBand*)> build;
    const char* message;
};

TEST_F(GenerationEvents, BadInputNamesTheControlAndTheCause)
{
    // Each case breaks one thing and expects a message naming the control and the cause. For the
    // data set only the prefix is fixed, since the rest is the database's own text.
    const BadCase cases[] = {
        {"expression", [](ReportBuilder& b, TADOQuery*, TQRBand* d) { b.Expr(d, "Suma", "SUM(ID", 0); },
         "Suma: błąd w wyrażeniu \"SUM(ID\": oczekiwano \")\" na końcu wyrażenia"},
        {"expression field", [](ReportBuilder& b, TADOQuery*, TQRBand* d) { b.Expr(d, "Cena", "CENA * 2", 0); },
         "Cena: błąd w wyrażeniu \"CENA * 2\": nie znaleziono pola \"CENA\""},
        {"database text", [](ReportBuilder& b, TADOQuery* q, TQRBand* d) { b.DBText(d, "Opis", q, "OPIS", 0); },
         "Opis: nie znaleziono pola \"OPIS\" w zbiorze danych \"q\""},
        {"data set", [](ReportBuilder&, TADOQuery* q, TQRBand*) { q->SetSQLText("SELECT * FROM BRAK"); },
         "Raport: nie można otworzyć zbioru danych \"q\": "},
    };
    for (const BadCase& c : cases) {
        ReportBuilder b;
        TADOQuery* q = b.Query("q", db, "SELECT ID, NAME FROM T");
        b.Report().SetDataSet(q);
        TQRBand* detail = b.Band("Detail", QR::rbDetail, 20);
        c.build(b, q, detail);
        try {
            PrepareReport(b.Report());
            // Reached only when PrepareReport does not throw, marking that case as failed.
            ADD_FAILURE() << c.what;
        } catch (const EQRError& e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.message)))
                << c.what << ": " << e.Message().toStdString();
        }
    }
}

// A 60 KB expression: the message that reaches the user quotes a few hundred characters of it.
TEST_F(GenerationEvents, TheMessageOfALongExpressionQuotesItShortened)
{
    ReportBuilder b;
    TADOQuery* q = b.Query("q", db, "SELECT ID, NAME FROM T");
    b.Report().SetDataSet(q);
    // 12,000 repetitions of the five characters " + ID" after "SUM(ID" make 60,006 characters with
    // no closing bracket.
    const QString text = "SUM(ID" + QString(" + ID").repeated(12000);
    b.Expr(b.Band("Detail", QR::rbDetail, 20), "Suma", text, 0);
    try {
        PrepareReport(b.Report());
        ADD_FAILURE() << "no error";
    } catch (const EQRError& e) {
        // The message must quote the first 300 characters followed by an ellipsis (U+2026). The
        // whole message must stay under that quote plus 100 characters.
        const QString quoted = "Suma: błąd w wyrażeniu \"" + text.left(300) + QChar(0x2026) + "\": ";
        EXPECT_TRUE(e.Message().startsWith(quoted)) << e.Message().left(400).toStdString();
        EXPECT_LT(e.Message().size(), quoted.size() + 100) << e.Message().toStdString();
    }
}

} // namespace
