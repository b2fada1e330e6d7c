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
    EXPECT_EQ(items->value("CREATED"), QVariant(QDate(2022, 7, 6)));
    EXPECT_EQ(items->value("PRICE"), QVariant(1.5));
    EXPECT_EQ(items->fieldDefs()[1].size, 50);
    other->locate({"ITEM_TAG"}, {1});
    EXPECT_EQ(other->asInteger("ITEM_VISIBLE"), 0) << "a table the statement does not write stays";

    sql.exec("insert into local (item_tag, item_caption, created) values (:tag, :cap, :d)",
             {{"tag", 4}, {"CAP", "Źródło"}, {"d", QDate(2023, 1, 2)}});
    sql.exec("delete from local where item_tag = 1");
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
    EXPECT_EQ(sql.exec("select count(*) from popup")->value(0), QVariant(3));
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
    EXPECT_TRUE(errorOf(sql, "update local set item_tag = 'abc'").contains("ITEM_TAG"));
    items->locate({"ITEM_TAG"}, {2});
    EXPECT_EQ(items->asString("ITEM_CAPTION"), "Otwórz") << "a failed statement leaves the table";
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
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(items->recordCount(), 3);
    items->first();
    EXPECT_EQ(items->asInteger("ITEM_VISIBLE"), 0);
    EXPECT_NO_THROW(sql.exec("update local set item_visible=1; -- done\n;"));
}

TEST(LocalSql, FormatSettingsApplyWhereTextMeetsValues)
{
    auto items = itemTable();
    LocalSql sql;
    EXPECT_EQ(sql.formats().currencyString, "zł");
    EXPECT_EQ(sql.formats().thousandSeparator, ' ');
    platform::LocalSqlFormats f;
    f.decimalSeparator = ',';
    f.thousandSeparator = '.';
    f.dateSeparator = '.';
    sql.setFormats(f);
    sql.addTable("local", items.get());
    sql.exec("update local set price = :p, created = '2024.02.29' where item_tag = 3", {{"p", "1.234,50 zł"}});
    items->locate({"ITEM_TAG"}, {3});
    EXPECT_DOUBLE_EQ(items->asFloat("PRICE"), 1234.5);
    EXPECT_EQ(items->value("CREATED"), QVariant(QDate(2024, 2, 29)));
    auto mixed = sql.exec("select case when item_tag = 1 then 'brak' else price end as v from local order by item_tag");
    EXPECT_EQ(mixed->fieldDefs()[0].type, FieldType::String);
    mixed->next();
    EXPECT_EQ(mixed->asString("v"), "2,25");
}

TEST(LocalSql, AnEndlessStatementStopsAtAnulujAndLeavesTheTables)
{
    auto items = itemTable();
    LocalSql sql;
    sql.addTable("local", items.get());
    int polls = 0;
    {
        const platform::TStatementWaitScope anuluj([&polls](qint64 elapsedMs) {
            ++polls;
            return elapsedMs >= 600;
        });
        EXPECT_THROW(sql.exec("insert into local (item_tag) with recursive n(i) as "
                              "(select 1 union all select i + 1 from n) select max(i) from n"),
                     ECommandCancelled);
    }
    EXPECT_GT(polls, 0);
    EXPECT_EQ(items->recordCount(), 3);
    // the next statement runs as usual
    sql.exec("delete from local where item_tag = 3");
    EXPECT_EQ(items->recordCount(), 2);
}
