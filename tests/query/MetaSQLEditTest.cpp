// Editing the meta-SQL object as the builder's canvas does, and meta-SQL texts from outside.
#include "query/MetaSQL.h"
#include "query/ObjectText.h"
#include <gtest/gtest.h>

using namespace query;

namespace {

std::string S(const QString& s)
{
    return s.toStdString();
}

TEST(MetaSQLEdit, SelfJoinGetsAnAliasAndJoinsFollowTheLinks)
{
    TatMetaSQL m;
    m.AddTable("orders", {10, 10});
    // A second ORDERS gets the next free alias, orders_1, because the plain name is already taken.
    EXPECT_EQ(m.AddTable("orders").Alias, "orders_1");
    m.AddTable("\"Zamówienia\"");
    // For a quoted name the suffix goes inside the quotes, so the alias stays one quoted
    // identifier.
    EXPECT_EQ(m.AddTable("\"Zamówienia\"").Alias, "\"Zamówienia_1\"");
    m.RemoveTable("\"Zamówienia_1\"");
    m.RemoveTable("\"Zamówienia\"");
    m.AddTable("customers");

    m.SetFieldSelected("orders", "id", true);
    // The repeated selection and the field of an unknown table add nothing, which leaves two
    // fields.
    m.SetFieldSelected("orders", "id", true);
    m.SetFieldSelected("customers", "\"Nazwa\"", true);
    m.SetFieldSelected("nosuch", "x", true);
    EXPECT_EQ(m.Fields.size(), 2);

    // Dropping a field on another table's field brings that table in by an inner join; a
    // second link between the same tables goes to the same join.
    EXPECT_EQ(m.AddJoinLink("orders", "customer_id", "customers", "id"), 0);
    // The reverse link between the same two tables returns join 0 and is ANDed onto its ON clause,
    // as the expected SQL shows.
    EXPECT_EQ(m.AddJoinLink("customers", "region", "orders", "region"), 0);
    EXPECT_EQ(m.AddJoinLink("orders", "parent", "orders_1", "id"), 1);
    EXPECT_EQ(m.AddJoinLink("orders", "id", "orders", "id"), -1);
    m.Joins[1].Kind = jkLeftOuter;
    EXPECT_EQ(S(m.SQL()),
              "SELECT orders.id, customers.\"Nazwa\"\nFROM orders\n"
              "INNER JOIN customers ON orders.customer_id = customers.id AND customers.region = orders.region\n"
              "LEFT OUTER JOIN orders orders_1 ON orders.parent = orders_1.id");
    // Linking two joined tables never makes a join wait for itself.
    EXPECT_EQ(m.AddJoinLink("customers", "x", "orders_1", "y"), 1);
    EXPECT_EQ(TatMetaSQL::FromSQL(m.SQL()).SQL(), m.SQL());

    m.SetGrouped(m.Fields[0].BaseText(), true);
    // Order 2 writes DESC and order 1 an ascending term; terms keep the order they were set in, so
    // customers."Nazwa" comes first.
    m.SetOrder(m.Fields[1].ValueText(), 2);
    m.SetOrder("orders.id", 1);
    EXPECT_TRUE(m.IsGrouped("ORDERS.ID"));
    EXPECT_TRUE(m.SQL().endsWith("\nGROUP BY orders.id\nORDER BY customers.\"Nazwa\" DESC, orders.id")) << S(m.SQL());

    // Removing a table takes its fields, their grouping and order, and its joins with it.
    m.RemoveTable("customers");
    EXPECT_EQ(S(m.SQL()),
              "SELECT orders.id\nFROM orders\nLEFT OUTER JOIN orders orders_1 ON orders.parent = orders_1.id\n"
              "GROUP BY orders.id\nORDER BY orders.id");
    // With no field selected the list becomes *, and once its join is gone orders_1 is listed in
    // FROM after a comma.
    m.SetFieldSelected("orders", "id", false);
    m.RemoveJoin(0);
    EXPECT_EQ(S(m.SQL()), "SELECT *\nFROM orders, orders orders_1");
}

// The joins are set directly in the order c, b, d. The join of c links to b, which is joined only
// later, so b is written first; d needs only a and stays after c.
TEST(MetaSQLEdit, JoinsAreWrittenAfterTheTablesTheyName)
{
    TatMetaSQL m;
    for (const char* t : {"a", "b", "c", "d"})
        m.AddTable(t);
    m.Joins = {TSQLJoin{jkInner, "c", {{"c", "x", "b", "x"}}, ""},
               TSQLJoin{jkLeftOuter, "b", {{"b", "y", "a", "y"}}, ""},
               TSQLJoin{jkInner, "d", {{"d", "z", "a", "z"}}, ""}};
    EXPECT_EQ(S(m.SQL()), "SELECT *\nFROM a\nLEFT OUTER JOIN b ON b.y = a.y\nINNER JOIN c ON c.x = b.x\n"
                          "INNER JOIN d ON d.z = a.z");
}

TEST(MetaSQLEdit, UnqualifiedFieldsBelongToTheOnlyTable)
{
    TatMetaSQL m = TatMetaSQL::FromSQL("SELECT id, name FROM customers");
    // The unqualified name is matched to customers, the only table, without regard to case; name
    // is field 1.
    EXPECT_EQ(m.FindField("customers", "NAME"), 1);
    m.SetFieldSelected("customers", "id", false);
    EXPECT_EQ(S(m.SQL()), "SELECT name\nFROM customers");
    // A field under an aggregate is still the table's selected field.
    m.SetFieldAggregate(0, agMax);
    EXPECT_EQ(m.FindField("customers", "name"), 0);
}

TEST(MetaSQLEdit, ParametersFollowTheSqlAndKeepTheirValues)
{
    TatMetaSQL m = TatMetaSQL::FromSQL("SELECT * FROM t WHERE a = :A AND b = :b");
    m.Params[0].Value = "5";
    m.Where.removeLast();
    m.Where.append(TSQLCondition{"OR", "c = :c"});
    // SyncParams rebuilds the list from the conditions: A keeps its spelling and its value 5, b is
    // dropped, and the new c comes with an empty value.
    m.SyncParams();
    EXPECT_EQ(m.Params, (QList<TSQLParam>{{"A", "A", "5"}, {"c", "c", ""}}));
    m.Where.append(TSQLCondition{"AND", "d = 'open"});
    m.SyncParams(); // an open quote leaves them as they were
    EXPECT_EQ(m.Params.size(), 2);
}

// What the meta-SQL holder builds for a query with parameters: one line, its own
// parameter definitions, and the builder's object taken from the saved text.
TEST(MetaSQLText, ReadsTheHoldersOneLineForm)
{
    TatMetaSQL m = TatMetaSQL::FromSQL("SELECT o.id FROM orders o WHERE o.year = :rok");
    const QString saved = m.SaveToText();
    QString line =
        "object TatQueryDefContainer MetaSqlDefs = <item MetaSQLName = 'MetaSql1' Title = 'Uzyj kreatora "
        "by utworzyc zapytanie SQL' ParamDefs = <item Name = 'rok' Caption = 'rok' ListItems = <  item   end> "
        "Width = 50 Value = '2024' Text = '2024' end >end>"
        + saved.mid(saved.indexOf("object MetaSql1:"));
    // Joining the lines can bring two end keywords together; they are split again so the reader
    // sees separate words.
    line.remove("\r\n");
    line.replace("endend", "end end");
    ASSERT_FALSE(line.contains("endend"));
    m.Params[0].Value = "2024";
    EXPECT_EQ(TatMetaSQL::LoadFromText(line), m);
}

TEST(MetaSQLText, BrokenTextsAreRefusedWithAMessage)
{
    // Each text is broken in one way: empty, cut in half, trailing text, another container class
    // or object name, an unknown aggregate, a bad number, an open string, a code or list where a
    // string belongs, or forty nested parentheses.
    const QString good = TatMetaSQL::FromSQL("SELECT o.id, SUM(o.x) FROM orders o GROUP BY o.id").SaveToText();
    QString deep = "object TatQueryDefContainer\r\n A = ";
    for (int i = 0; i < 40; ++i)
        deep += "(";
    const QStringList broken{
        "",
        good.left(good.size() / 2),
        good + "x",
        QString(good).replace("TatQueryDefContainer", "TForm"),
        QString(good).replace("object MetaSql1", "object Other"),
        QString(good).replace("agSum", "agMedian"),
        QString(good).replace("Left = 20", "Left = 2x0"),
        QString(good).replace("'orders'", "'orders"),
        QString(good).replace("'orders'", "#99999999"),
        QString(good).replace("Name = 'orders'", "Name = <>"),
        deep,
    };
    for (const QString& text : broken) {
        try {
            TatMetaSQL::LoadFromText(text);
            ADD_FAILURE() << S(text);
        } catch (const EMetaSQLError& e) {
            EXPECT_TRUE(e.Message().startsWith("Błędna definicja kreatora zapytań")) << S(e.Message());
        }
    }
}

TEST(MetaSQLText, StringsStayReadableByTheHolder)
{
    EXPECT_EQ(ObjectTextString(""), "''");
    EXPECT_EQ(ObjectTextString("it's ~ ok"), "'it''s '#126' ok'");
    EXPECT_EQ(ObjectTextString("Łódź\r\n"), "#321#243'd'#378#13#10");
    // The d of endend and the colon after MetaSql1 are written as character codes, so an escaped
    // string never holds the words the holder test splits or searches on.
    EXPECT_EQ(ObjectTextString("weekendend MetaSql1:"), "'weekenden'#100' MetaSql1'#58");
    for (const QString& s : {QString("it's ~ ok"), QString("Łódź\r\nendendend"), QString("''")}) {
        const TObjectTextNode n = ReadObjectText("object X\r\n  S = " + ObjectTextString(s) + " + 'tail'\r\nend");
        ASSERT_TRUE(n.Prop("s"));
        EXPECT_EQ(n.Prop("s")->text, s + "tail");
    }
}

} // namespace
