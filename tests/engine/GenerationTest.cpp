/*
 * Tests report generation end to end against a database file filled in SetUp. Each fixture test
 * assembles a report with ReportBuilder, prepares it, and checks the layout in one of two ways: as
 * a per-page list of band names with repeats collapsed (BandsByPage), or as text dumps of single
 * pages or the whole report. The fixture switches the default locale to Polish so masked numbers
 * come out with decimal commas, and switches it back to C afterwards. The GenerationControl tests
 * drive TQRGenerator directly with a loop band printed ten million times. They check that a cancel
 * check, Cancel(), or a page file that cannot grow stops the run with EQRCancelled or an EQRError
 * message.
 */
#include "ReportFixture.h"
#include "engine/generation/QRGenerator.h"
#include "engine/model/QRError.h"
#include "engine/output/QRPageDump.h"
#include "platform/data/DataSource.h"
#include <QLocale>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// Each test gets a fresh temporary folder and database, so tests do not share rows.
class Generation : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        db = dir.file(QStringLiteral("shop.db"));
        // Order 2 (Nowak) gets no LINES rows, which the master-detail test relies on to show that
        // an empty sub-detail prints nothing.
        QStringList sql = {
            "CREATE TABLE ITEMS (ID INTEGER, NAME VARCHAR(20), CATEGORY VARCHAR(10), AMOUNT DOUBLE)",
            "CREATE TABLE ORDERS (ORDER_ID INTEGER, CUSTOMER VARCHAR(20))",
            "CREATE TABLE LINES (ORDER_ID INTEGER, ITEM VARCHAR(20), QTY INTEGER)",
            "INSERT INTO ORDERS VALUES (1, 'Kowalski'), (2, 'Nowak'), (3, 'Wiśniewski')",
            "INSERT INTO LINES VALUES (1, 'śruba', 10), (1, 'nakrętka', 20), (3, 'podkładka', 5)",
        };
        // Item i gets amount i * 1.5 and a category by id: 1–3 are A, 4–5 are B and 6–100 are C.
        // For example, i = 47 gives 'Pozycja 47', C and 70.5.
        for (int i = 1; i <= 100; ++i)
            sql << QStringLiteral("INSERT INTO ITEMS VALUES (%1, 'Pozycja %1', '%2', %3)")
                       .arg(i)
                       .arg(i <= 3 ? "A" : (i <= 5 ? "B" : "C"))
                       .arg(i * 1.5);
        ExecSql(db, sql);
    }
    // Restoring the C locale keeps the Polish formatting from leaking into tests that run later in
    // the same process.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Band names per page: "page 1: Title, Detail x 3, ...".
    static QStringList BandsByPage(const TQRPreparedReport& r)
    {
        QStringList pages;
        for (int i = 0; i < r.PageCount(); ++i) {
            QStringList names;
            QString last;
            int run = 0;
            // flush appends the pending run, as "name xN" when it repeats. run is 0 only before
            // the first band, so a page with no bands gives an empty string. For example, bands
            // Detail, Detail, Footer become "Detail x2, Footer".
            const auto flush = [&] {
                if (run)
                    names << (run > 1 ? QStringLiteral("%1 x%2").arg(last).arg(run) : last);
            };
            const TQRPreparedPage page = r.Page(i);
            for (const TQRPageBand& b : page.bands) {
                // Bands are compared by the name the report resolves for them, and a run continues
                // only while consecutive bands share that name.
                const QString name = r.Name(b.name);
                if (name == last) {
                    ++run;
                    continue;
                }
                flush();
                last = name;
                run = 1;
            }
            flush();
            pages << names.join(QStringLiteral(", "));
        }
        return pages;
    }

    // dir owns the temporary folder; db is the database path inside it, set in SetUp.
    testsupport::TempDir dir;
    QString db;
};

TEST_F(Generation, ListReportBreaksPagesAndNumbersThem)
{
    ReportBuilder b;
    TADOQuery* q = b.Query("qItems", db, "SELECT ID, NAME, AMOUNT FROM ITEMS ORDER BY ID");
    b.Report().SetDataSet(q);
    TQRBand* header = b.Band("PageHeader", QR::rbPageHeader, 30);
    // The page count "z 3" already appears on page 2, so the count must be filled in after all
    // pages exist.
    b.SysData(header, "Strona", QR::qrsPageNumber, "Strona ", 0);
    b.SysData(header, "Stron", QR::qrsPageCount, "z ", 120);
    b.Label(b.Band("Title", QR::rbTitle, 40), "TitleLabel", "Lista pozycji", 0);
    b.Label(b.Band("Columns", QR::rbColumnHeader, 20), "NameHeader", "Nazwa", 0);
    TQRBand* detail = b.Band("Detail", QR::rbDetail, 20);
    b.DBText(detail, "Name", q, "NAME", 0);
    TQRDBText* amount = b.DBText(detail, "Amount", q, "AMOUNT", 200);
    amount->SetMask("#,##0.00");
    amount->SetAlignment(QR::taRightJustify);
    b.SysData(b.Band("Footer", QR::rbPageFooter, 30), "FooterPage", QR::qrsPageNumber, "- ", 0);
    // The summary sums AMOUNT over all 100 rows and is printed once, on the last page.
    b.Expr(b.Band("Summary", QR::rbSummary, 25), "Total", "SUM(AMOUNT)", 200)->SetMask("#,##0.00");

    const auto prepared = PrepareReport(b.Report());
    ASSERT_TRUE(prepared);
    // Page 1: 46 details between the title/column header and the footer; page 2: 48; page 3: the rest.
    EXPECT_EQ(BandsByPage(*prepared),
              QStringList({"PageHeader, Title, Columns, Detail x46, Footer", "PageHeader, Columns, Detail x48, Footer",
                           "PageHeader, Columns, Detail x6, Summary, Footer"}));
    // Page 2 has no Title, so Columns sits directly under the header and the first detail lands at
    // 87.8 = 67.8 + 20. Its row is 47 because page 1 held 46 details, and 47 * 1.5 = 70.5 prints
    // as "70,50".
    const QString page2 = DumpPreparedPage(*prepared, 1);
    EXPECT_TRUE(page2.startsWith(QStringLiteral("page 2/3\n"
                                                "  band PageHeader rbPageHeader 37.8,37.8 718.1x30.0\n"
                                                "    text 37.8,39.8 \"Strona 2\"\n"
                                                "    text 157.8,39.8 \"z 3\"\n"
                                                "  band Columns rbColumnHeader 37.8,67.8 718.1x20.0\n"
                                                "    text 37.8,69.8 \"Nazwa\"\n"
                                                "  band Detail rbDetail 37.8,87.8 718.1x20.0\n"
                                                "    text 37.8,89.8 \"Pozycja 47\"\n"
                                                "    text 237.8,89.8 right \"70,50\"\n")))
        << page2.toStdString();
    EXPECT_TRUE(page2.contains(QStringLiteral("  band Footer rbPageFooter 37.8,1054.7 718.1x30.0\n"
                                              "    text 37.8,1056.7 \"- 2\"\n")));
    // 1.5 * (1 + ... + 100)
    EXPECT_TRUE(DumpPreparedPage(*prepared, 2, false)
                    .contains(QStringLiteral("  band Summary rbSummary\n    text \"7\u00a0575,00\"\n")))
        << DumpPreparedPage(*prepared, 2, false).toStdString();
}

TEST_F(Generation, GroupsPrintSumsPerGroupAndAGrandTotal)
{
    ReportBuilder b;
    TADOQuery* q = b.Query("qItems", db,
                           "SELECT NAME, CATEGORY, AMOUNT FROM ITEMS WHERE ID IN (1, 2, 3, 4, 5, 6) ORDER BY ID");
    b.Report().SetDataSet(q);
    // The group band is its own header: it prints whenever qItems.CATEGORY changes from the
    // previous row.
    auto* group = b.Add<TQRGroup>("Group", &b.Report());
    group->SetExpression("qItems.CATEGORY");
    group->SetHeight(20);
    b.Expr(group, "GroupName", "'Kategoria ' + CATEGORY", 0);
    TQRBand* footer = b.Band("GroupFooter", QR::rbGroupFooter, 20);
    group->SetFooterBand(footer);
    TQRExpr* groupSum = b.Expr(footer, "GroupSum", "SUM(AMOUNT)", 200);
    // Resetting after each footer prints gives per-category sums: A is 1.5 + 3 + 4.5 = 9, B is 6 +
    // 7.5 = 13.5 and C is 9.
    groupSum->SetResetAfterPrint(true);
    groupSum->SetMask("0.00");
    // COUNT is not reset, so the group footers show the running totals 3, 5 and 6 instead of 3, 2
    // and 1.
    b.Expr(footer, "GroupCount", "COUNT", 300);
    b.Expr(footer, "GroupLabel", "'Razem ' + CATEGORY", 0);
    TQRBand* detail = b.Band("Detail", QR::rbDetail, 20);
    b.DBText(detail, "Name", q, "NAME", 0);
    // The grand total is 1.5 * (1 + … + 6) = 31.5, unaffected by the group sums' resets.
    b.Expr(b.Band("Summary", QR::rbSummary, 20), "Total", "SUM(AMOUNT)", 200)->SetMask("0.00");

    const auto prepared = PrepareReport(b.Report());
    ASSERT_TRUE(prepared);
    EXPECT_EQ(
        DumpPreparedReport(*prepared, false),
        QStringLiteral("page 1/1\n"
                       "  band Group rbGroupHeader\n    text \"Kategoria A\"\n"
                       "  band Detail rbDetail\n    text \"Pozycja 1\"\n"
                       "  band Detail rbDetail\n    text \"Pozycja 2\"\n"
                       "  band Detail rbDetail\n    text \"Pozycja 3\"\n"
                       "  band GroupFooter rbGroupFooter\n    text \"9,00\"\n    text \"3\"\n    text \"Razem A\"\n"
                       "  band Group rbGroupHeader\n    text \"Kategoria B\"\n"
                       "  band Detail rbDetail\n    text \"Pozycja 4\"\n"
                       "  band Detail rbDetail\n    text \"Pozycja 5\"\n"
                       "  band GroupFooter rbGroupFooter\n    text \"13,50\"\n    text \"5\"\n    text \"Razem B\"\n"
                       "  band Group rbGroupHeader\n    text \"Kategoria C\"\n"
                       "  band Detail rbDetail\n    text \"Pozycja 6\"\n"
                       "  band GroupFooter rbGroupFooter\n    text \"9,00\"\n    text \"6\"\n    text \"Razem C\"\n"
                       "  band Summary rbSummary\n    text \"31,50\"\n"));
}

TEST_F(Generation, MasterDetailPrintsTheLinesOfEachOrder)
{
    ReportBuilder b;
    TADOQuery* orders = b.Query("qOrders", db, "SELECT ORDER_ID, CUSTOMER FROM ORDERS ORDER BY ORDER_ID");
    b.Report().SetDataSet(orders);
    // dsLines follows the current order row, and tLines filters LINES on ORDER_ID through it.
    auto* link = new TDataSource;
    b.Report().InsertComponent(link);
    link->SetName("dsLines");
    link->SetDataSet(orders);
    auto* lines = new TADOTable;
    b.Report().InsertComponent(lines);
    lines->SetName("tLines");
    lines->SetConnectionString(OdbcString(db));
    lines->SetTableName("LINES");
    lines->SetDataSource(link);
    lines->SetMasterFields("ORDER_ID");
    // Lines are ordered by ORDER_ID and then ITEM, which is why "nakrętka" prints before "śruba"
    // for order 1.
    lines->SetIndexFieldNames("ORDER_ID;ITEM");
    TQRBand* detail = b.Band("Order", QR::rbDetail, 20);
    b.DBText(detail, "Customer", orders, "CUSTOMER", 0);
    auto* sub = b.Add<TQRSubDetail>("Line", &b.Report());
    sub->SetHeight(18);
    sub->SetDataSet(lines);
    sub->SetMaster(&b.Report());
    // Nowak has no lines, so with this off neither a Line band nor its footer follows that order.
    sub->SetPrintIfEmpty(false);
    b.Expr(sub, "LineText", "ITEM + ' x ' + STR(QTY)", 20);
    TQRBand* subFooter = b.Band("LineFooter", QR::rbGroupFooter, 18);
    sub->SetFooterBand(subFooter);
    TQRExpr* lineSum = b.Expr(subFooter, "LineSum", "SUM(tLines.QTY)", 20);
    // Tying the sum to the sub-detail and resetting it after print gives 30 for order 1 and 5 for
    // order 3, rather than a running 35.
    lineSum->SetMaster(sub);
    lineSum->SetResetAfterPrint(true);

    const auto prepared = PrepareReport(b.Report());
    ASSERT_TRUE(prepared);
    EXPECT_EQ(DumpPreparedReport(*prepared, false),
              QString::fromUtf8("page 1/1\n"
                                "  band Order rbDetail\n    text \"Kowalski\"\n"
                                "  band Line rbSubDetail\n    text \"nakrętka x 20\"\n"
                                "  band Line rbSubDetail\n    text \"śruba x 10\"\n"
                                "  band LineFooter rbGroupFooter\n    text \"30\"\n"
                                "  band Order rbDetail\n    text \"Nowak\"\n"
                                "  band Order rbDetail\n    text \"Wiśniewski\"\n"
                                "  band Line rbSubDetail\n    text \"podkładka x 5\"\n"
                                "  band LineFooter rbGroupFooter\n    text \"5\"\n"));
}

TEST_F(Generation, ColumnsFillDownThenAcross)
{
    ReportBuilder b;
    TADOQuery* q = b.Query("qItems", db, "SELECT ID FROM ITEMS WHERE ID <= 45 ORDER BY ID");
    b.Report().SetDataSet(q);
    // In page-width pixels, the two columns of 340.2 leave 718.1 − 680.4 = 37.7 between them.
    b.Report().Page()->SetColumns(2);
    b.Report().Page()->SetColumnSpace(10);
    b.Label(b.Band("Head", QR::rbColumnHeader, 20), "HeadLabel", "Nr", 0);
    b.DBText(b.Band("Detail", QR::rbDetail, 100), "Id", q, "ID", 0);
    b.Label(b.Band("Summary", QR::rbSummary, 20), "End", "Koniec", 0);

    const auto prepared = PrepareReport(b.Report());
    ASSERT_TRUE(prepared);
    // 1046.9 pixels of page: a header and ten details per column, two columns per page.
    EXPECT_EQ(BandsByPage(*prepared), QStringList({"Head, Detail x10, Head, Detail x10",
                                                   "Head, Detail x10, Head, Detail x10", "Head, Detail x5, Summary"}));
    const QString page1 = DumpPreparedPage(*prepared, 0);
    // The first detail sits right under the 20-pixel column header at 37.8 + 20 = 57.8.
    EXPECT_TRUE(
        page1.contains(QStringLiteral("  band Detail rbDetail 37.8,57.8 340.2x100.0\n    text 37.8,59.8 \"1\"\n")));
    // The second column starts at 37.8 + 340.2 + 37.7 = 415.7 and repeats the column header. With
    // a header of 20 plus ten details of 100 the column uses 1020 pixels, and an eleventh detail
    // would need 1120.
    EXPECT_TRUE(page1.contains(QStringLiteral("  band Head rbColumnHeader 415.7,37.8 340.2x20.0\n")));
    EXPECT_TRUE(
        page1.contains(QStringLiteral("  band Detail rbDetail 415.7,57.8 340.2x100.0\n    text 415.7,59.8 \"11\"\n")));
    // The summary spans the full page width rather than a column. It sits at 37.8 + 20 + 5 * 100 =
    // 557.8, below the last 5 of the 45 rows.
    EXPECT_TRUE(
        DumpPreparedPage(*prepared, 2).contains(QStringLiteral("  band Summary rbSummary 37.8,557.8 718.1x20.0\n")));
}

} // namespace

namespace {

// A loop band printed ten million times: a minute of work unless stopped.
std::unique_ptr<ReportBuilder> LongReport()
{
    auto b = std::make_unique<ReportBuilder>();
    auto* loop = b->Add<TQRLoopBand>("Loop", &b->Report());
    // Ten million loop prints make a run long enough that it can only end by being stopped.
    loop->SetPrintCount(10000000);
    loop->SetHeight(20);
    b->Label(loop, "LoopText", "pętla", 0);
    return b;
}

} // namespace

TEST(GenerationControl, GenerationStopsBetweenBandsWhenCancelled)
{
    auto b = LongReport();
    TQRGenerator generator(b->Report());
    int asked = 0;
    // The check returns true only on its 500th call. asked staying at 500 afterwards shows the
    // check is not called again once it has stopped the run.
    generator.SetCancelCheck([&] { return ++asked == 500; });
    EXPECT_THROW(generator.Generate(), EQRCancelled);
    EXPECT_EQ(asked, 500);
    // Pages finished before the stop are still counted.
    EXPECT_GT(generator.PagesDone(), 0);

    // Cancel() from the check (a window's button) or before the start stops it as well.
    TQRGenerator other(b->Report());
    // The check itself never returns true; calling Cancel() on the generator is enough to stop the
    // run.
    other.SetCancelCheck([&] {
        other.Cancel();
        return false;
    });
    EXPECT_THROW(other.Generate(), EQRCancelled);
}

TEST(GenerationControl, AFullTemporaryFolderStopsGenerationWithAMessage)
{
    auto b = LongReport();
    b->Report().Page()->SetPaperSize(QR::A4);
    testsupport::TempDir temp;
    // Pointing TMPDIR at a fresh folder puts the page file where the size limit below applies.
    qputenv("TMPDIR", temp.path().toLocal8Bit()); // the page file goes here
    // Files are limited to 64 KiB while the report is prepared, so writing a page fails. Any
    // EQRError message is returned as the result instead of escaping the lambda.
    const QString result = testsupport::RunWithFileSizeLimit(64 * 1024, [&] {
        try {
            PrepareReport(b->Report());
            return QStringLiteral("generated");
        } catch (const EQRError& e) {
            return e.Message();
        }
    });
    // TMPDIR is unset again so later tests use the default temporary folder.
    qunsetenv("TMPDIR");
    // The message must name the failed page write, the system's reason, and that generation was
    // stopped.
    EXPECT_TRUE(result.startsWith("Nie można zapisać strony ")) << result.toStdString();
    EXPECT_TRUE(result.contains(QStringLiteral("Plik jest za duży"))) << result.toStdString();
    EXPECT_TRUE(result.contains("Generowanie raportu zostało przerwane")) << result.toStdString();
}
