/*
 * Tests LocalSql, which runs one SQL statement over MemTable objects registered under table names,
 * using SQLite's engine and messages. Tables are copied in; a statement that writes them is copied
 * back with each field's type and size kept. A SELECT gives a new MemTable, while an update gives
 * back nullptr. Anything but a single statement over the given tables is refused with a
 * LocalSqlError, as are SQLite's own tables and several functions. Values, row counts and running
 * time are held to limits, and a TStatementWaitScope callback can stop a statement with
 * ECommandCancelled.
 */
#include "platform/LocalSql.h"
#include "TestSupport.h"
#include "platform/data/StatementWait.h"
#include <QFileInfo>
#include <gtest/gtest.h>

using platform::FieldType;
using platform::LocalSql;
using platform::LocalSqlError;
using platform::MemTable;

namespace {

// Fields are added before createDataSet and rows after it; ITEM_VISIBLE runs 0, 1, 0, and the
// third row has NULL PRICE and CREATED.
std::unique_ptr<MemTable> itemTable()
{
    auto t = std::make_unique<MemTable>("items");
    t->addField("ITEM_TAG", FieldType::Integer);
    t->addField("ITEM_CAPTION", FieldType::String, 50);
    t->addField("ITEM_VISIBLE", FieldType::SmallInt);
    t->addField("PRICE", FieldType::Float);
    t->addField("CREATED", FieldType::Date);
    t->createDataSet();
    t->appendRecord({1, "Zapisz", 0, 1.5, QDate(2022, 7, 6)});
    t->appendRecord({2, "Otwórz", 1, 2.25, QDate(2022, 7, 7)});
    t->appendRecord({3, "Drukuj", 0, QVariant(), QVariant()});
    return t;
}

// The statement really runs: an empty result means it succeeded, and any effect on the tables
// stays.
QString errorOf(LocalSql& sql, const QString& statement)
{
    try {
        sql.exec(statement);
    } catch (const LocalSqlError& e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST(LocalSql, UpdateIsCopiedBackWithFieldTypes)
{
    auto items = itemTable();
    auto other = itemTable();
    // The filter hides tag 2 and the cursor sits on the last visible row, so the update must still
    // reach the hidden row.
    items->setFilter([](const MemTable& m) { return m.asInteger("ITEM_TAG") != 2; });
    items->setFiltered(true);
    items->last();
    LocalSql sql;
    sql.addTable("local", items.get());
    sql.addTable("other", other.get());
    EXPECT_EQ(sql.exec("update local set item_visible=1"), nullptr);

    items->setFiltered(false);
    EXPECT_EQ(items->recordCount(), 3);
    for (items->first(); !items->eof(); items->next()) {
        EXPECT_EQ(items->value("ITEM_VISIBLE"), QVariant(1)) << "hidden rows are updated too";
    }
    items->first();
    // After the copy back, the date is still a QDate, the price a double and the caption's size
    // 50.
    EXPECT_EQ(items->value("CREATED"), QVariant(QDate(2022, 7, 6)));
    EXPECT_EQ(items->value("PRICE"), QVariant(1.5));
    EXPECT_EQ(items->fieldDefs()[1].size, 50);
    other->locate({"ITEM_TAG"}, {1});
    EXPECT_EQ(other->asInteger("ITEM_VISIBLE"), 0) << "a table the statement does not write stays";

    // Parameter names match regardless of case, so CAP binds :cap; ITEM_VISIBLE is left unset and
    // comes back NULL.
    sql.exec("insert into local (item_tag, item_caption, created) values (:tag, :cap, :d)",
             {{"tag", 4}, {"CAP", "Źródło"}, {"d", QDate(2023, 1, 2)}});
    sql.exec("delete from local where item_tag = 1");
    // Three rows: one was inserted and tag 1 deleted; the cursor is then on the first row,
    // numbered 0.
    EXPECT_EQ(items->recordCount(), 3);
    EXPECT_EQ(items->recNo(), 0);
    EXPECT_EQ(items->asInteger("ITEM_TAG"), 2) << "cursor on the first row";
    ASSERT_TRUE(items->locate({"ITEM_TAG"}, {4}));
    EXPECT_EQ(items->asString("ITEM_CAPTION"), "Źródło");
    EXPECT_EQ(items->value("CREATED"), QVariant(QDate(2023, 1, 2)));
    EXPECT_TRUE(items->isNull("ITEM_VISIBLE"));
}

TEST(LocalSql, SelectReturnsTypedRows)
{
    auto items = itemTable();
    LocalSql sql;
    sql.addTable("popup", items.get());
    // Trace: item_visible = 1 picks tag 2, and :Tag, bound by tag, picks tag 1. Descending order
    // puts tag 2 first, so there are two rows and ITEM_TAG 2 is current.
    auto rows = sql.exec("SELECT item_tag, item_caption, created FROM popup WHERE item_visible = :vis "
                         "OR item_tag = :Tag ORDER BY item_tag DESC",
                         {{"vis", 1}, {"tag", 1}});
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->recordCount(), 2);
    EXPECT_EQ(rows->fieldDefs()[0].type, FieldType::Integer);
    EXPECT_EQ(rows->fieldDefs()[1].type, FieldType::String);
    EXPECT_EQ(rows->fieldDefs()[1].size, 50);
    EXPECT_EQ(rows->fieldDefs()[2].type, FieldType::Date);
    EXPECT_EQ(rows->asInteger("ITEM_TAG"), 2);
    EXPECT_EQ(rows->value("CREATED"), QVariant(QDate(2022, 7, 7)));

    auto count = sql.exec("SELECT COUNT(*) as x from popup where item_caption = 'Drukuj'");
    EXPECT_EQ(count->fieldDefs()[0].type, FieldType::Integer);
    EXPECT_EQ(count->asInteger("x"), 1);
    // An unnamed count(*) column is read by index.
    EXPECT_EQ(sql.exec("select count(*) from popup")->value(0), QVariant(3));
    // Group 0 holds tags 1 and 3: sum(price) of 1.5 and NULL is 1.5, and max of Zapisz and Drukuj
    // is Zapisz; the ordering puts this group first. The repeated column gets the suffix _1.
    auto sum = sql.exec("select sum(price) as total, max(item_caption) as top, item_visible, item_visible "
                        "from popup group by item_visible order by item_visible");
    EXPECT_EQ(sum->fieldDefs()[0].type, FieldType::Float);
    EXPECT_EQ(sum->fieldDefs()[3].name, "ITEM_VISIBLE_1"); // a plain column keeps the table field name
    EXPECT_DOUBLE_EQ(sum->asFloat("total"), 1.5);
    EXPECT_EQ(sum->asString("top"), "Zapisz");
    EXPECT_EQ(sql.exec("select * from popup where item_tag > 9")->recordCount(), 0);
}

TEST(LocalSql, BadStatementsCarryTheEngineMessage)
{
    auto items = itemTable();
    LocalSql sql;
    sql.addTable("local", items.get());
    EXPECT_TRUE(errorOf(sql, "updte local set item_visible=1").contains("near \"updte\": syntax error"));
    EXPECT_TRUE(errorOf(sql, "update local set no_such=1").contains("no such column: no_such"));
    EXPECT_TRUE(errorOf(sql, "select * from nowhere").contains("no such table: nowhere"));
    // Text put into the integer ITEM_TAG is refused with a message naming the field.
    EXPECT_TRUE(errorOf(sql, "update local set item_tag = 'abc'").contains("ITEM_TAG"));
    items->locate({"ITEM_TAG"}, {2});
    EXPECT_EQ(items->asString("ITEM_CAPTION"), "Otwórz") << "a failed statement leaves the table";
    // A text that is only a comment runs nothing and gives nullptr.
    EXPECT_EQ(sql.exec("  -- nothing to run\n"), nullptr);
}

TEST(LocalSql, OnlyOneStatementOverTheGivenTables)
{
    testsupport::TempDir tmp;
    auto items = itemTable();
    LocalSql sql;
    sql.addTable("local", items.get());
    const QString file = tmp.file("other.db");
    const QStringList refused = {
        "ATTACH DATABASE '" + file + "' AS other",
        "VACUUM INTO '" + file + "'",
        "-- kopia\n/* bazy */ vacuum main into '" + file + "'",
        "VACUUM",
        " ; ;VACUUM",
        "(VACUUM)",
        "DETACH DATABASE main",
        "PRAGMA table_info(local)",
        "PRAGMA writable_schema = 1",
        "select * from pragma_table_info('local')",
        "select * from sqlite_master",
        "EXPLAIN select 1",
        "REINDEX",
        "ANALYZE",
        "select sqlite_version()",
        "CREATE TABLE x (a)",
        "DROP TABLE local",
        "BEGIN",
        "select load_extension('/tmp/libevil.so')",
        "update local set item_visible=1; delete from local",
        "select 1; select 2",
    };
    for (const QString& statement : refused)
        EXPECT_FALSE(errorOf(sql, statement).isEmpty()) << statement.toStdString();
    EXPECT_TRUE(errorOf(sql, refused[0]).contains("ATTACH"));
    EXPECT_TRUE(errorOf(sql, refused[1]).startsWith("Instrukcja VACUUM jest niedozwolona"));
    EXPECT_TRUE(errorOf(sql, "select sqlite_version()").startsWith("Funkcja sqlite_version jest niedozwolona"));
    // No refused VACUUM INTO or ATTACH created the file, and the table kept its three rows
    // unchanged.
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(items->recordCount(), 3);
    items->first();
    EXPECT_EQ(items->asInteger("ITEM_VISIBLE"), 0);
    // A trailing comment and empty statements after the one statement are allowed.
    EXPECT_NO_THROW(sql.exec("update local set item_visible=1; -- done\n;"));
}

TEST(LocalSql, FormatSettingsApplyWhereTextMeetsValues)
{
    auto items = itemTable();
    LocalSql sql;
    // The defaults are zł as the currency and a space between thousands.
    EXPECT_EQ(sql.formats().currencyString, "zł");
    EXPECT_EQ(sql.formats().thousandSeparator, ' ');
    platform::LocalSqlFormats f;
    f.decimalSeparator = ',';
    f.thousandSeparator = '.';
    f.dateSeparator = '.';
    sql.setFormats(f);
    sql.addTable("local", items.get());
    // With '.' between thousands and ',' before decimals, 1.234,50 zł reads as 1234.5, and the
    // date separator '.' lets 2024.02.29 read as a leap day.
    sql.exec("update local set price = :p, created = '2024.02.29' where item_tag = 3", {{"p", "1.234,50 zł"}});
    items->locate({"ITEM_TAG"}, {3});
    EXPECT_DOUBLE_EQ(items->asFloat("PRICE"), 1234.5);
    EXPECT_EQ(items->value("CREATED"), QVariant(QDate(2024, 2, 29)));
    // Text and numbers in one column make it a String column; next moves to tag 2, whose 2.25 is
    // written with the decimal comma.
    auto mixed = sql.exec("select case when item_tag = 1 then 'brak' else price end as v from local order by item_tag");
    EXPECT_EQ(mixed->fieldDefs()[0].type, FieldType::String);
    mixed->next();
    EXPECT_EQ(mixed->asString("v"), "2,25");
}

TEST(LocalSql, AnEndlessStatementStopsAtAnulujOrItsTimeOutAndLeavesTheTables)
{
    auto items = itemTable();
    LocalSql sql;
    sql.addTable("local", items.get());
    int polls = 0;
    {
        // The callback gets the elapsed milliseconds and returns true to stop, here once 600 ms
        // have passed.
        const platform::TStatementWaitScope anuluj([&polls](qint64 elapsedMs) {
            ++polls;
            return elapsedMs >= 600;
        });
        EXPECT_THROW(sql.exec("insert into local (item_tag) with recursive n(i) as "
                              "(select 1 union all select i + 1 from n) select max(i) from n"),
                     ECommandCancelled);
    }
    EXPECT_GT(polls, 0);
    // The cancelled insert added nothing.
    EXPECT_EQ(items->recordCount(), 3);
    // the next statement runs as usual
    sql.exec("delete from local where item_tag = 3");
    EXPECT_EQ(items->recordCount(), 2);

    // so does the time-out
    sql.setTimeout(1);
    try {
        sql.exec("update local set item_tag = (with recursive n(i) as "
                 "(select 1 union all select i + 1 from n) select max(i) from n)");
        ADD_FAILURE();
    } catch (const ECommandTimeout& e) {
        EXPECT_EQ(e.Seconds(), 1);
    }
    // Tags 1 and 2 are left as they were by the timed-out update.
    EXPECT_EQ(sql.exec("select count(*) from local where item_tag < 3")->value(0), QVariant(2));
}

TEST(LocalSql, ValuesAndRowsAreHeldToTheirLimits)
{
    auto items = itemTable();
    LocalSql sql;
    sql.addTable("local", items.get());
    // With 1000 as the row limit, each case must be refused with the message for its limit and
    // leave the table untouched.
    sql.setMaxRows(1000);
    const QString endless = "with recursive n(i) as (select 1 union all select i + 1 from n) ";
    const QString tooLong = QStringLiteral("Wartość przekracza limit 1\u00a0000\u00a0000 znaków lokalnego SQL");
    const QString tooMany = QStringLiteral("Polecenie przekracza limit 1\u00a0000 wierszy lokalnego SQL");
    // Widths and precisions far past 1 000 000 characters are caught whether written with a
    // negative precision, after %% or %n, or through format. hex doubles 2 000 000 characters to 4
    // 000 000, and 1 000 004 is just over.
    const struct {
        QString statement;
        QString refusal;
    } cases[] = {
        {"select printf('%.*c', 900000000, 'x')", tooLong},
        {"select printf('%s%-5.*c', 'a', -900000000, 'x')", tooLong},
        {"select printf('%%%.900000000c', 'x')", tooLong},
        {"select printf('%n%.*c', 900000000, 'x')", tooLong},
        {"update local set item_caption = format('%900000000d', 1)", tooLong},
        {"select hex(printf('%.*c', 2000000, 'x')) from local", tooLong},
        {"update local set item_caption = printf('%.*c', 1000004, 'x')", tooLong},
        {endless + "select i from n", tooMany},
        {"insert into local (item_tag) " + endless + "select i from n", tooMany},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(errorOf(sql, c.statement).startsWith(c.refusal)) << errorOf(sql, c.statement).toStdString();
    EXPECT_EQ(items->recordCount(), 3);
    items->first();
    EXPECT_EQ(items->asString("ITEM_CAPTION"), "Zapisz");

    // what the limits allow runs: the longest text the program holds, as many rows as the limit
    EXPECT_EQ(sql.exec("select replace(printf('%.*c', 1000000, 'x'), 'x', 'ż') as v")->asString("v"),
              QString(1000000, QChar(u'ż')));
    // printf with a NULL format gives NULL, not an error.
    EXPECT_TRUE(sql.exec("select printf(null) as v")->isNull("v"));
    // limit 1000 stops at exactly the row limit, and the insert then makes 3 + 1000 = 1003 rows.
    EXPECT_EQ(sql.exec(endless + "select i from n limit 1000")->recordCount(), 1000);
    sql.exec("insert into local (item_tag) " + endless + "select i from n limit 1000");
    EXPECT_EQ(items->recordCount(), 1003);
}

TEST(LocalSql, AnulujStopsTheWholeWorkAndNothingIsLeftRunning)
{
    // Five million rows: copied in, added and copied back, each part looking at "Anuluj".
    auto items = itemTable();
    LocalSql sql;
    // The row limit is raised above five million so that only the cancel can stop the insert.
    sql.setMaxRows(10'000'000);
    sql.addTable("local", items.get());
    const QString insert =
        "insert into local (item_tag, item_caption) with recursive n(i) as "
        "(select 1 union all select i + 1 from n where i < 5000000) select i, 'pozycja ' || i from n";
    bool asked = false;
    {
        // The callback records that it was asked and stops at once.
        const platform::TStatementWaitScope anuluj([&asked](qint64) { return asked = true; });
        EXPECT_THROW(sql.exec(insert), ECommandCancelled);
    }
    EXPECT_TRUE(asked);
    EXPECT_EQ(items->recordCount(), 3);
    // No engine call is still running once the cancel has returned.
    EXPECT_EQ(platform::StatementCallsLeftRunning(), 0);

    // A table of half a million rows: copying it in and out takes longer than the wait before "Anuluj".
    sql.exec(QString(insert).replace("5000000", "500000"));
    // That is 500000 inserted rows plus the three first ones.
    ASSERT_EQ(items->recordCount(), 500003);
    asked = false;
    {
        const platform::TStatementWaitScope anuluj([&asked](qint64) { return asked = true; });
        EXPECT_THROW(sql.exec("update local set item_visible = 7"), ECommandCancelled);
    }
    EXPECT_TRUE(asked);
    // The cancelled update changed no row.
    EXPECT_FALSE(items->locate({"ITEM_VISIBLE"}, {7}));
    EXPECT_EQ(platform::StatementCallsLeftRunning(), 0);
}

TEST(LocalSql, CommonTableExpressionsRunWhateverColumnsTheyRead)
{
    auto items = itemTable();
    LocalSql sql;
    sql.addTable("local", items.get());
    // Trace: c reads item_tag from three rows, giving three 'a' rows; the values list gives two
    // rows; a one-row c crossed with local gives three.
    EXPECT_EQ(sql.exec("with c as (select item_tag from local) select 'a' as v from c")->recordCount(), 3);
    EXPECT_EQ(sql.exec("with c(x) as (values (1), (2)) select count(*) from c")->value(0), QVariant(2));
    EXPECT_EQ(sql.exec("with c as (select 1) select 'a' from c, local")->recordCount(), 3);
    // exists over c is true, so every row gets 5.
    sql.exec("with c as (select 1) update local set item_visible = 5 where exists (select * from c)");
    items->first();
    EXPECT_EQ(items->asInteger("ITEM_VISIBLE"), 5);
    // SQLite's own tables stay out of reach, whether their columns are read or not
    for (const char* statement :
         {"select count(*) from sqlite_master", "select 'a' from pragma_database_list", "select 1 from sqlite_schema"})
        EXPECT_TRUE(errorOf(sql, statement).contains("jest niedostępna w lokalnym SQL")) << statement;
}
