/*
 * Tests how TADOQuery and TADOTable walk rows of the sales database that CreateSalesDatabase
 * builds. They check field types, the cursor flags Bof, Eof, RecNo and RecordCount, nulls, table
 * ordering, the AfterScroll signal, master-detail links through TDataSource, parameters and
 * TDataSetFilter filters. The last tests finish a statement in the middle of a walk with
 * FinishStatement. The fixture's Query helper gives an unopened query on that database, and the
 * tests open it, walk it with Next until Eof, and check values.
 */
#include "DataSetFixture.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/DataSetFilter.h"
#include <gtest/gtest.h>
#include <memory>

using namespace datatest;

class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseTestOdbcConfig();
        CreateSalesDatabase(db);
    }
    // Returns the query unopened, so a test can add a filter, parameters or signal connections
    // before Open.
    std::unique_ptr<TADOQuery> Query(const QString& sql)
    {
        auto q = std::make_unique<TADOQuery>();
        q->SetConnectionString(OdbcString(db));
        q->SetSQLText(sql);
        return q;
    }
    testsupport::TempDir tmp;
    // tmp is declared before db, so it is constructed first, and tmp.file can run in db's
    // initializer.
    QString db = tmp.file("sales.db");
};

TEST_F(DataSetTest, QueryWalksRowsWithFieldsOfTheFrameworkTypes)
{
    auto q = Query("SELECT REGION, YEAR, TITLE, AMOUNT, PRICE, SOLD FROM ORDERS ORDER BY YEAR, REGION");
    q->Open();
    ASSERT_TRUE(q->Active());
    EXPECT_EQ(q->FieldNames(), QStringList({"REGION", "YEAR", "TITLE", "AMOUNT", "PRICE", "SOLD"}));
    // FieldByName matches names regardless of case; "region" finds REGION. A text column reports
    // its declared size, here 10.
    EXPECT_EQ(q->FieldByName("region")->DataType(), "String");
    EXPECT_EQ(q->FieldByName("REGION")->Size(), 10);
    EXPECT_EQ(q->FieldByName("YEAR")->DataType(), "Integer");
    EXPECT_EQ(q->FieldByName("AMOUNT")->DataType(), "Float");
    EXPECT_EQ(q->FieldByName("SOLD")->DataType(), "DateTime");
    // Straight after Open on a non-empty result, the cursor is on row 1 with Bof set and Eof
    // clear.
    EXPECT_TRUE(q->Bof());
    EXPECT_FALSE(q->Eof());
    EXPECT_EQ(q->RecNo(), 1);

    QStringList titles;
    // Next from the last row sets Eof without moving, so RecNo stays 3 rather than becoming 4.
    for (; !q->Eof(); q->Next())
        titles << q->FieldByName("TITLE")->AsString();
    EXPECT_EQ(titles, QStringList({"Północ 23", "Północ 24", "Południe 24"}));
    EXPECT_EQ(q->RecNo(), 3);
    // The last row stays current at the end.
    EXPECT_EQ(q->FieldByName("REGION")->AsString(), "SOUTH");
    EXPECT_EQ(q->RecordCount(), 3);

    // First sets Bof again. Ordered by YEAR then REGION, row 1 is the 2023 northern order.
    q->First();
    EXPECT_TRUE(q->Bof());
    EXPECT_EQ(q->RecNo(), 1);
    EXPECT_EQ(q->Fields(1)->AsInteger(), 2023);
    EXPECT_DOUBLE_EQ(q->FieldByName("AMOUNT")->AsFloat(), 10.5);
    EXPECT_DOUBLE_EQ(q->FieldByName("PRICE")->AsFloat(), 1.25);
    EXPECT_EQ(q->FieldByName("SOLD")->AsDateTime(), QDateTime(QDate(2023, 5, 1), QTime(10, 0)));
    // Close drops the fields and releases the connection.
    q->Close();
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(q->FieldCount(), 0);
    EXPECT_TRUE(OpenDataConnections().isEmpty());
}

TEST_F(DataSetTest, NullsAndMissingFields)
{
    auto q = Query("SELECT NOTE FROM ORDERS WHERE YEAR = 2024 AND REGION = 'NORTH'");
    q->Open();
    // The NOTE of the 2024 northern order is null. Value() must then be invalid or a null
    // QVariant, never a real value.
    EXPECT_TRUE(q->FieldByName("NOTE")->IsNull());
    EXPECT_FALSE(q->FieldByName("NOTE")->Value().isValid() && !q->FieldByName("NOTE")->Value().isNull());
    // FindField gives nullptr for an unknown name, while FieldByName throws with the field named
    // in the message.
    EXPECT_EQ(q->FindField("NOPE"), nullptr);
    try {
        q->FieldByName("NOPE");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Nie znaleziono pola 'NOPE'");
    }
}

// An empty result has both Bof and Eof set and RecNo 0. Its seven fields still exist and read as
// null.
TEST_F(DataSetTest, EmptyResult)
{
    auto q = Query("SELECT * FROM ORDERS WHERE 1 = 0");
    q->Open();
    EXPECT_TRUE(q->IsEmpty());
    EXPECT_TRUE(q->Eof());
    EXPECT_TRUE(q->Bof());
    EXPECT_EQ(q->RecNo(), 0);
    EXPECT_EQ(q->RecordCount(), 0);
    EXPECT_EQ(q->FieldCount(), 7);
    EXPECT_TRUE(q->FieldByName("TITLE")->IsNull());
}

// A table opened by name comes back sorted by its index field names, here ITEM.
TEST_F(DataSetTest, TableOpensByNameInIndexFieldOrder)
{
    TADOTable t;
    t.SetConnectionString(OdbcString(db));
    t.SetTableName("LINES");
    t.SetIndexFieldNames("ITEM");
    t.Open();
    QStringList items;
    for (; !t.Eof(); t.Next())
        items << t.FieldByName("ITEM")->AsString();
    EXPECT_EQ(items, QStringList({"n23-a", "n23-b", "n24-a", "s24-a", "s24-b", "wrong-year"}));
}

// AfterScroll fires on Open and on each Next that moves. With three orders that is Open plus two
// moves, 3 in all; the third Next stays on the last row and fires nothing.
TEST_F(DataSetTest, AfterScrollFollowsTheCursor)
{
    auto q = Query("SELECT YEAR FROM ORDERS");
    int scrolls = 0;
    QObject::connect(q.get(), &TDataSet::AfterScroll, [&] { ++scrolls; });
    q->Open();
    q->Next();
    q->Next();
    q->Next(); // past the end: no move
    EXPECT_EQ(scrolls, 3);
}

// The master fields REGION;YEAR are matched in order against the detail's fields. Each move of the
// master restricts the detail again and puts it back on its first row, which is why the inner walk
// starts fresh each time. The wrong-year line matches no order, so it never appears.
TEST_F(DataSetTest, DetailTableFollowsItsMasterOnTwoFields)
{
    auto master = Query("SELECT REGION, YEAR FROM ORDERS ORDER BY REGION, YEAR");
    TDataSource link;
    link.SetDataSet(master.get());
    TADOTable detail;
    detail.SetConnectionString(OdbcString(db));
    detail.SetTableName("LINES");
    detail.SetDataSource(&link);
    detail.SetMasterFields("REGION;YEAR");
    detail.SetIndexFieldNames("REGION;YEAR;ITEM");
    master->Open();
    detail.Open();

    QStringList seen;
    for (; !master->Eof(); master->Next()) {
        QStringList items;
        for (; !detail.Eof(); detail.Next())
            items << detail.FieldByName("ITEM")->AsString();
        seen << master->FieldByName("REGION")->AsString() + "/" + master->FieldByName("YEAR")->AsString() + ":"
                    + items.join(",");
    }
    EXPECT_EQ(seen, QStringList({"NORTH/2023:n23-a,n23-b", "NORTH/2024:n24-a", "SOUTH/2024:s24-a,s24-b"}));
    // Returning the master to its first row brings the detail back to NORTH/2023, which has two
    // lines.
    master->First();
    EXPECT_EQ(detail.RecordCount(), 2);
    EXPECT_EQ(detail.FieldByName("ITEM")->AsString(), "n23-a");
}

TEST_F(DataSetTest, QueryParametersTakeTypedValuesAndTheMastersFields)
{
    auto q = Query("SELECT ITEM FROM LINES\n"
                   "WHERE REGION = :Region AND YEAR = :YEAR AND ITEM <> ':notaparam' ORDER BY ITEM");
    // Only :Region and :YEAR count as parameters, because ':notaparam' sits inside quotes. Names
    // keep the case they were written in.
    q->RefreshParameters();
    ASSERT_EQ(q->Parameters()->Count(), 2);
    EXPECT_EQ(q->Parameters()->Items(0)->Name(), "Region");
    // FindParam ignores case. With ftInteger set, the text "2024" is used as the number 2024.
    q->Parameters()->FindParam("region")->SetDataType(DB::ftString);
    q->Parameters()->FindParam("region")->SetValue("SOUTH");
    q->Parameters()->FindParam("year")->SetDataType(DB::ftInteger);
    q->Parameters()->FindParam("year")->SetValue("2024");
    q->Open();
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->FieldByName("ITEM")->AsString(), "s24-a");
    q->Close();

    // With a master, parameters named like the master's fields follow its current row.
    auto master = Query("SELECT REGION, YEAR FROM ORDERS ORDER BY REGION, YEAR");
    TDataSource link;
    link.SetDataSet(master.get());
    // With a master attached, REGION and YEAR take their values from the master's current row. The
    // first row, NORTH/2023, gives two lines; after Next, NORTH/2024 gives one line, n24-a.
    q->SetDataSource(&link);
    master->Open();
    q->Open();
    EXPECT_EQ(q->RecordCount(), 2);
    master->Next();
    EXPECT_EQ(q->FieldByName("ITEM")->AsString(), "n24-a");
    EXPECT_EQ(q->RecordCount(), 1);
}

TEST_F(DataSetTest, FilterSkipsRowsAndCountsOnlyThoseItKeeps)
{
    struct Case {
        const char* filter;
        const char* items;
    };
    // String comparison ignores case, so 'north' matches NORTH. LIKE takes * or % as wildcards.
    // [ITEM] is a bracketed field name, and '' inside quotes is a single quote. An unknown field
    // name is not caught by SetFilter but makes Open throw.
    const Case cases[] = {
        {"REGION = 'north'", "n23-a,n23-b,n24-a"},
        {"QTY >= 4 AND YEAR = 2024", "s24-a,s24-b"},
        {"(REGION = 'SOUTH' OR QTY < 2) AND NOT_A_KEYWORD_ITEM <> 'x'", ""},
        {"ITEM LIKE 'n2*'", "n23-a,n23-b,n24-a"},
        {"ITEM LIKE '%-b' OR [ITEM] = 'wrong-year'", "n23-b,s24-b,wrong-year"},
        {"ITEM <> NULL AND QTY > 8", "wrong-year"},
        {"ITEM = NULL", ""},
        {"ITEM = 'it''s'", ""},
    };
    for (const auto& c : cases) {
        auto q = Query("SELECT * FROM LINES ORDER BY ITEM");
        q->SetFilter(QString::fromUtf8(c.filter));
        q->SetFiltered(true);
        const bool badField = QString::fromUtf8(c.filter).contains("NOT_A_KEYWORD");
        if (badField) {
            EXPECT_THROW(q->Open(), EDatabaseError);
            EXPECT_FALSE(q->Active());
            continue;
        }
        q->Open();
        QStringList items;
        for (; !q->Eof(); q->Next())
            items << q->FieldByName("ITEM")->AsString();
        EXPECT_EQ(items.join(","), QString::fromUtf8(c.items)) << c.filter;
        // RecordCount counts only the rows the filter keeps.
        EXPECT_EQ(q->RecordCount(), items.size()) << c.filter;
        if (!items.isEmpty()) { // the last kept row stays current at the end
            EXPECT_EQ(q->FieldByName("ITEM")->AsString(), items.last()) << c.filter;
        }
    }

    // Switching the filter on an open data set reads it again.
    auto q = Query("SELECT * FROM LINES ORDER BY ITEM");
    q->Open();
    EXPECT_EQ(q->RecordCount(), 6);
    // A new filter changes nothing while filtering is off. SetFiltered(true) on the open set reads
    // it again, going from 6 rows to 3 and moving to the first row kept.
    q->SetFilter("YEAR = 2023");
    EXPECT_EQ(q->RecordCount(), 6);
    q->SetFiltered(true);
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_EQ(q->FieldByName("ITEM")->AsString(), "n23-a");
    // On an open data set, a filter with bad syntax is refused by SetFilter itself.
    EXPECT_THROW(q->SetFilter("YEAR =="), EDatabaseError);
}

// To count, RecordCount must read to the end of the statement in the middle of a walk. Afterwards
// the walk still goes on from row 2, giving the rest of the rows in order: 3 and 6 in total,
// filtered and unfiltered.
TEST_F(DataSetTest, ACountBeforeTheWalkEndsKeepsTheRowsItReadForTheWalk)
{
    for (const bool filtered : {false, true}) {
        auto q = Query("SELECT * FROM LINES ORDER BY ITEM");
        q->SetFilter("REGION = 'north'");
        q->SetFiltered(filtered);
        q->Open();
        q->Next();
        const int counted = q->RecordCount();
        QStringList items{q->FieldByName("ITEM")->AsString()};
        for (q->Next(); !q->Eof(); q->Next())
            items << q->FieldByName("ITEM")->AsString();
        EXPECT_EQ(counted, filtered ? 3 : 6);
        EXPECT_EQ(items.join(","), filtered ? "n23-b,n24-a" : "n23-b,n24-a,s24-a,s24-b,wrong-year");
    }
}

// While a statement's rows are being read, another program cannot write to the SQLite database; once
// nobody reads on (FinishStatement, or the walk's end) it writes at once, and the data set reads on
// from its row as if the statement had never ended.
TEST_F(DataSetTest, AFinishedStatementHoldsNothingAndTheWalkGoesOnFromItsRow)
{
    const QString big = tmp.file("big.db");
    // 20000 rows, made by a recursive WITH clause, so that reading the first rows leaves the
    // statement unfinished.
    Exec(big, {"CREATE TABLE T (N INTEGER)", "CREATE TABLE U (N INTEGER)",
               "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20000) "
               "INSERT INTO T SELECT x FROM c"});
    // Returns an empty string when the other program's insert succeeds, and its error text
    // otherwise.
    const auto write = [&] { return RunInAnotherProgram(big, "INSERT INTO U VALUES (1)"); };
    for (const bool filtered : {false, true}) {
        TADOQuery q;
        q.SetConnectionString(OdbcString(big));
        q.SetSQLText("SELECT N FROM T ORDER BY N");
        // Dropping N = 3 makes the filtered walk skip from 2 to 4, and its count 19999.
        q.SetFilter("N <> 3");
        q.SetFiltered(filtered);
        q.Open();
        q.Next();
        EXPECT_FALSE(write().isEmpty()) << "the statement being read holds the database";
        // After FinishStatement, row 2 with N = 2 stays current, and the next Next still gives the
        // following row.
        q.FinishStatement();
        EXPECT_EQ(write(), "");
        EXPECT_EQ(q.FieldValue(0).toInt(), 2);
        EXPECT_EQ(q.RecNo(), 2);
        q.Next();
        EXPECT_EQ(q.FieldValue(0).toInt(), filtered ? 4 : 3);
        q.FinishStatement();
        EXPECT_EQ(q.RecordCount(), filtered ? 19999 : 20000);
        EXPECT_EQ(write(), "");
        int last = 0;
        for (; !q.Eof(); q.Next())
            last = q.FieldValue(0).toInt();
        EXPECT_EQ(q.RecNo(), filtered ? 19999 : 20000);
        EXPECT_EQ(last, 20000);
        // After the walk has ended, First still goes back to N = 1.
        q.First();
        EXPECT_EQ(q.FieldValue(0).toInt(), 1);
        q.FinishStatement();
        for (q.First(); !q.Eof(); q.Next())
            last = q.FieldValue(0).toInt();
        EXPECT_EQ(last, 20000);
        // The walk's end finished the statement.
        EXPECT_EQ(write(), "");
    }
}

// The filter parser limits nesting to 400 levels. Both 30000 nested parentheses and a chain of
// 30000 ANDs are refused, so each joined term counts as one level.
TEST(DataSetFilter, DeepFiltersAreRefusedAndLikeRunsInLinearTime)
{
    const QStringList fields{"ITEM", "QTY"};
    const int n = 30000;
    for (const QString& text :
         {QString(n, '(') + "QTY = 1" + QString(n, ')'), "QTY = 1" + QString(" AND QTY = 1").repeated(n)}) {
        try {
            TDataSetFilter filter(text, fields);
            ADD_FAILURE() << "accepted " << text.left(20).toStdString();
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().startsWith("Błędny filtr: zagnieżdżenie głębsze niż 400 poziomów"))
                << e.Message().left(80).toStdString();
        }
    }
    struct Case {
        QString pattern;
        QString item;
        bool matches;
    };
    // LIKE ignores case, must match the whole text (so "%-b" fails on s24-bb), lets * match an
    // empty text and treats "%%" like a single wildcard.
    const Case cases[] = {
        {"n2*", "N23-a", true},
        {"%-b", "s24-b", true},
        {"%-b", "s24-bb", false},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXcYb", false},
        {"*", "", true},
        {"a%%b", "ab", true},
        // Many wildcards against a long text that almost matches: quadratic at worst, never exponential.
        {QString("*a").repeated(500) + "b", QString(20000, 'a'), false},
    };
    for (const Case& c : cases) {
        const TDataSetFilter filter("ITEM LIKE '" + c.pattern + "'", fields);
        // Matches takes the row's values in the order of the fields list, here ITEM then QTY.
        EXPECT_EQ(filter.Matches({c.item, 1}), c.matches) << c.pattern.left(20).toStdString();
    }
}
