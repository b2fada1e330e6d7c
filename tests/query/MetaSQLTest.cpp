// The meta-SQL object: SQL read back and written again, its meta-SQL text, the tables a
// query reads, syntax errors with their place, and editing.
#include "query/MetaSQL.h"
#include <gtest/gtest.h>

using namespace query;

namespace {

// Turns a QString into a std::string so gtest prints failed values as text.
std::string S(const QString& s)
{
    return s.toStdString();
}

struct RoundTrip {
    const char* sql;      // as typed
    const char* expected; // as written again; nullptr: the same text
};

// Lets gtest show a failing case by its SQL text.
void PrintTo(const RoundTrip& c, std::ostream* os)
{
    *os << c.sql;
}

class SqlRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// SQL -> model -> SQL gives the text (or its written form), the written form reads back to
// the same model, and the model survives its meta-SQL text with parameter values.
TEST_P(SqlRoundTrip, ReadWriteAndMetaText)
{
    const QString sql = QString::fromUtf8(GetParam().sql);
    const QString expected = GetParam().expected ? QString::fromUtf8(GetParam().expected) : sql;
    TatMetaSQL m = TatMetaSQL::FromSQL(sql);
    EXPECT_EQ(S(m.SQL()), S(expected));
    // The written text read back must give an equal model, not only the same text.
    EXPECT_EQ(TatMetaSQL::FromSQL(m.SQL()), m);

    for (qsizetype i = 0; i < m.Params.size(); ++i)
        m.Params[i].Value = QStringLiteral("wartość '%1' ~ endend MetaSql1:").arg(i);
    const QString text = m.SaveToText();
    // A tilde in a string is written as a character code, so none is left in the saved text.
    EXPECT_FALSE(text.contains(u'~'));
    EXPECT_EQ(TatMetaSQL::LoadFromText(text), m) << S(text);
}

// The cases cover DISTINCT, every join kind, aggregates with HAVING, parameters, NULLS ordering,
// quoted non-ASCII names, subselects and schema names. The lower-case case shows the rewrite:
// comments, CR LF and the semicolon go, keywords turn upper case, the bare alias total gets AS,
// JOIN and LEFT JOIN become INNER JOIN and LEFT OUTER JOIN, and ORDER BY 2 loses its asc, while
// the bracketed or is kept as typed.
INSTANTIATE_TEST_SUITE_P(
    Queries, SqlRoundTrip,
    ::testing::Values(
        RoundTrip{"SELECT *\nFROM orders", nullptr},
        RoundTrip{"SELECT DISTINCT o.region, o.year\nFROM orders o", nullptr},
        RoundTrip{"SELECT o.id, c.name\nFROM orders o\nINNER JOIN customers c ON c.id = o.customer_id", nullptr},
        RoundTrip{
            "SELECT o.*, l.item\nFROM orders o\nLEFT OUTER JOIN lines l ON l.region = o.region AND l.year = o.year",
            nullptr},
        RoundTrip{"SELECT o.id\nFROM orders o\nRIGHT OUTER JOIN lines l ON l.order_id = o.id\n"
                  "FULL OUTER JOIN notes n ON n.order_id = o.id AND n.kind > 0",
                  nullptr},
        RoundTrip{"SELECT c.name, COUNT(*) AS n, SUM(o.amount) AS total, MIN(o.sold), MAX(o.sold), AVG(o.price)\n"
                  "FROM orders o\nINNER JOIN customers c ON c.id = o.customer_id\nGROUP BY c.name\n"
                  "HAVING SUM(o.amount) > 100 AND COUNT(*) >= 2\nORDER BY total DESC, c.name",
                  nullptr},
        RoundTrip{
            "SELECT o.id\nFROM orders o\nWHERE o.sold >= :od AND o.sold < :do OR o.region = :region AND o.id <> :od\n"
            "ORDER BY o.sold NULLS LAST, o.id DESC NULLS FIRST",
            nullptr},
        RoundTrip{"SELECT z.\"Wartość netto\" AS \"Łączna wartość\", k.\"Nazwa kontrahenta\"\n"
                  "FROM \"Zamówienia\" z\nINNER JOIN \"Kontrahenci\" k ON k.\"Identyfikator\" = z.\"Kontrahent\"\n"
                  "WHERE z.\"Ważność\" BETWEEN 1 AND 5 AND z.\"Miasto\" = 'Łódź'",
                  nullptr},
        RoundTrip{
            "SELECT x.n, o.amount * 1.23 AS brutto, CASE WHEN o.amount > 0 AND o.qty > 0 THEN 1 ELSE 0 END AS ok\n"
            "FROM orders o, (SELECT COUNT(*) AS n FROM lines) x\n"
            "WHERE o.id IN (SELECT l.order_id FROM lines l WHERE l.qty > 0 OR l.qty IS NULL)",
            nullptr},
        RoundTrip{"SELECT s.orders.id\nFROM s.orders", nullptr},
        // A join named before the table its link needs is written after it, and reads back so.
        RoundTrip{"SELECT *\nFROM a\nLEFT OUTER JOIN b ON b.y = a.y\nINNER JOIN c ON c.x = d.x\n"
                  "INNER JOIN d ON d.z = a.z",
                  "SELECT *\nFROM a\nLEFT OUTER JOIN b ON b.y = a.y\nINNER JOIN d ON d.z = a.z\n"
                  "INNER JOIN c ON c.x = d.x"},
        RoundTrip{
            "  /* zamówienia */ select o.id, sum(amount) total -- suma\r\n from orders o join customers c "
            "on c.id = o.customer_id left join lines l on l.order_id = o.id\r\nwhere o.qty > 1 and (o.x = 2 or o.y = 3) "
            "group by o.id order by 2 asc;",
            "SELECT o.id, SUM(amount) AS total\nFROM orders o\nINNER JOIN customers c ON c.id = o.customer_id\n"
            "LEFT OUTER JOIN lines l ON l.order_id = o.id\nWHERE o.qty > 1 AND (o.x = 2 or o.y = 3)\n"
            "GROUP BY o.id\nORDER BY 2"},
        // A WITH clause stays as written before the SELECT the builder works on.
        RoundTrip{"WITH duze AS (SELECT o.id, o.amount FROM orders o WHERE o.amount > :prog)\n"
                  "SELECT d.id, c.name\nFROM duze d\nINNER JOIN customers c ON c.id = d.id",
                  nullptr},
        RoundTrip{"with recursive drzewo (id, nad) as (select id, parent from nodes where parent is null union all "
                  "select n.id, n.parent from nodes n join drzewo d on n.parent = d.id), liscie as (select id from "
                  "drzewo)\r\nselect * from liscie",
                  "with recursive drzewo (id, nad) as (select id, parent from nodes where parent is null union all "
                  "select n.id, n.parent from nodes n join drzewo d on n.parent = d.id), liscie as (select id from "
                  "drzewo)\nSELECT *\nFROM liscie"}));

// A NUL in a query's text (found by fuzzing: the parser passed over it) is refused where it stands.
TEST(MetaSQL, ANulCharacterIsASyntaxError)
{
    QString sql = QStringLiteral("select a from t\nwhere a = 1 or b = 2");
    // Index 29 is on row 2, since the first line takes indices 0 to 15; 29 - 16 + 1 gives column
    // 14, the r of or.
    sql[29] = QChar(0);
    try {
        TatMetaSQL::FromSQL(sql);
        FAIL() << "read";
    } catch (const EQuerySyntaxError& e) {
        // The error points at the NUL itself rather than at a later token.
        EXPECT_EQ(e.Row(), 2);
        EXPECT_EQ(e.Column(), 14);
    }
}

// Text the reader passes over before the statement names no parameter of the query.
TEST(MetaSQL, ParametersAreTheOnesTheWrittenQueryNames)
{
    // Only od is a parameter: the colon in the text before SELECT names none, and the model reads
    // back from its own SQL unchanged.
    const TatMetaSQL m = TatMetaSQL::FromSQL("[[:[[SELECT o.id FROM orders o WHERE o.sold >= :od");
    ASSERT_EQ(m.Params.size(), 1);
    EXPECT_EQ(S(m.Params[0].Name), "od");
    EXPECT_EQ(TatMetaSQL::FromSQL(m.SQL()), m);
}

TEST(MetaSQL, ReadsTheStructureOfAQuery)
{
    const TatMetaSQL m = TatMetaSQL::FromSQL(
        "SELECT c.name, COUNT(*) AS n, SUM(o.amount) AS total, o.amount * 2\nFROM orders o\n"
        "INNER JOIN customers c ON c.id = o.customer_id\nLEFT OUTER JOIN lines l ON l.id = o.id AND l.qty > :q\n"
        "WHERE o.region = :Region OR o.region = :region\nGROUP BY c.name\nHAVING COUNT(*) > 1\nORDER BY total DESC");
    ASSERT_EQ(m.Tables.size(), 3);
    // The first table keeps its name and alias o, placed at 20,20.
    EXPECT_EQ(m.Tables[0], (TSQLTable{"orders", "", "o", QPoint(20, 20)}));
    // The reference name of the third table is its alias l.
    EXPECT_EQ(m.Tables[2].RefName(), "l");
    ASSERT_EQ(m.Fields.size(), 4);
    EXPECT_EQ(m.Fields[0], (TSQLField{"c", "name", "", agNone, ""}));
    // COUNT(*) is kept as field * with no table, its aggregate and its alias n; the expression in
    // the fourth item has no table or field and stays whole as text.
    EXPECT_EQ(m.Fields[1], (TSQLField{"", "*", "", agCount, "n"}));
    EXPECT_EQ(m.Fields[2], (TSQLField{"o", "amount", "", agSum, "total"}));
    EXPECT_EQ(m.Fields[3], (TSQLField{"", "", "o.amount * 2", agNone, ""}));
    ASSERT_EQ(m.Joins.size(), 2);
    EXPECT_EQ(m.Joins[0].Kind, jkInner);
    EXPECT_EQ(m.Joins[0].Table, "c");
    EXPECT_EQ(m.Joins[0].Links, (QList<TSQLJoinLink>{{"c", "id", "o", "customer_id"}}));
    EXPECT_EQ(m.Joins[1].Kind, jkLeftOuter);
    // The ON of the left join holds a > term beside the equality, so it keeps no links and its
    // whole condition is kept as text.
    EXPECT_TRUE(m.Joins[1].Links.isEmpty());
    EXPECT_EQ(m.Joins[1].Condition, "l.id = o.id AND l.qty > :q");
    // WHERE is split at OR into conditions, each with the word that joins it to the one before;
    // the first has none.
    EXPECT_EQ(m.Where, (QList<TSQLCondition>{{"", "o.region = :Region"}, {"OR", "o.region = :region"}}));
    EXPECT_EQ(m.GroupBy, QStringList{"c.name"});
    EXPECT_EQ(m.Having, (QList<TSQLCondition>{{"", "COUNT(*) > 1"}}));
    // true is the DESC written after total.
    EXPECT_EQ(m.OrderBy, (QList<TSQLOrder>{{"total", true, noDefault}}));
    // Parameters once each, the first spelling kept.
    EXPECT_EQ(m.Params, (QList<TSQLParam>{{"q", "q", ""}, {"Region", "Region", ""}}));
}

// A statement expected to fail, with the row and column, counted from 1, where its error is
// reported.
struct SyntaxCase {
    const char* sql;
    int row;
    int column;
};

void PrintTo(const SyntaxCase& c, std::ostream* os)
{
    *os << c.sql;
}

class SqlSyntaxErrors : public ::testing::TestWithParam<SyntaxCase> {};

// Every error message starts with the row and column it reports.
TEST_P(SqlSyntaxErrors, RowAndColumn)
{
    const QString sql = QString::fromUtf8(GetParam().sql);
    try {
        TatMetaSQL::FromSQL(sql);
        FAIL() << "read";
    } catch (const EQuerySyntaxError& e) {
        EXPECT_EQ(e.Row(), GetParam().row) << S(e.Message());
        EXPECT_EQ(e.Column(), GetParam().column) << S(e.Message());
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("Błąd składni SQL (wiersz %1, kolumna %2): ").arg(GetParam().row).arg(GetParam().column)));
    }
}

// CR LF is one line break: in "from t + u" the + is column 8 of row 2. An open string is reported
// at its quote, column 27; leading spaces put update at column 3; an empty text fails at 1,1; the
// ś of ilość is column 11; in "select ,, distinct" the first comma is column 8.
INSTANTIATE_TEST_SUITE_P(
    Errors, SqlSyntaxErrors,
    ::testing::Values(
        SyntaxCase{"select a\r\nfrom t + u", 2, 8}, SyntaxCase{"select a\nfrom t\nwhere x in (1, 2", 3, 17},
        SyntaxCase{"select a from t where b = 'Łódź", 1, 27}, SyntaxCase{"  update t set a = 1", 1, 3},
        SyntaxCase{"select a from t\nunion select b from u", 2, 1}, SyntaxCase{"", 1, 1},
        SyntaxCase{"select ilość from t", 1, 11},
        // found by fuzzing: empty select items, whose neighbours read otherwise once written without
        // them (an item becomes the statement's DISTINCT, an operator meets FROM)
        SyntaxCase{"select ,, distinct o.a from t o", 1, 8}, SyntaxCase{"select a,\n, -,,\nfrom t", 2, 1},
        SyntaxCase{"select a, (1, 2) x, -,\nfrom t", 1, 22}, SyntaxCase{"select distinct , a from t", 1, 17},
        SyntaxCase{"select a\x01 from t", 1, 9},
        // and AND or OR without a condition beside it, whose condition is written without it
        SyntaxCase{"select a from t\nwhere or a = 1", 2, 1}, SyntaxCase{"select a from t where a = 1 or t.or ", 1, 17},
        SyntaxCase{"select a from t group by a\nhaving count(*) > 1 or or a = 2", 2, 1},
        SyntaxCase{"select a from t\njoin u on u.a = t.a join t on t.b = u.b", 1, 10},
        SyntaxCase{"select a from join u on u.a = 1", 1, 10}, SyntaxCase{"select a from t b, from c", 1, 10},
        SyntaxCase{"select a from t; where b = 1", 1, 18}, SyntaxCase{"select a from t u, \"u\"from v", 1, 10},
        SyntaxCase{"select a from t1 join t2 x y on x.a = y.b", 1, 28},
        SyntaxCase{"select a from t order by\r\nasc", 1, 17}, SyntaxCase{"select a from t\norder by a, desc", 2, 1},
        SyntaxCase{"select o.id, c.name\n)from o\nfrom0 p o\njoin c on c.id = o.c", 2, 1},
        // a WITH clause: each of its queries, and the SELECT that must follow it
        SyntaxCase{"with x as (select a from) select * from x", 1, 21},
        SyntaxCase{"with x as (select a from t)\ndelete from x", 2, 1}, SyntaxCase{"with x (select 1) select 2", 1, 19},
        SyntaxCase{"with as (select 1) select * from t", 1, 6}, SyntaxCase{"with x as select 1", 1, 11}));

TEST(MetaSQL, AStatementCutShortSaysSo)
{
    // Each statement ends before it is complete, from an open parenthesis to a WHERE with nothing
    // after it, and the reason says so.
    for (const char* sql : {"select a from t where (b", "select a from t where", "select a\n  ",
                            "select * from a join c on c.x = a.x(inner join d on d.z = a.z"}) {
        try {
            TatMetaSQL::FromSQL(QString::fromUtf8(sql));
            ADD_FAILURE() << sql;
        } catch (const EQuerySyntaxError& e) {
            EXPECT_EQ(S(e.Reason()), "zapytanie urywa się przed końcem") << sql;
        }
    }
}

TEST(MetaSQL, NestingDeeperThanTheLimitIsASyntaxError)
{
    // The word select and its space take 7 columns, so the first parenthesis is column 8 and the
    // one reported, 8 + 128, is the 129th.
    const QString deep = QStringLiteral("select ") + QString(500, u'(') + u'1' + QString(500, u')')
                         + QStringLiteral(" from t");
    try {
        TatMetaSQL::FromSQL(deep);
        FAIL();
    } catch (const EQuerySyntaxError& e) {
        EXPECT_EQ(e.Column(), 8 + 128);
    }
    // TablesOfSQL also refuses the deep nesting.
    EXPECT_THROW(TablesOfSQL(deep), EQuerySyntaxError);
}

TEST(MetaSQL, TablesReadOnceEachWithSubSelects)
{
    const TatMetaSQL m = TatMetaSQL::FromSQL(
        "SELECT a.id, b.id\nFROM orders a\nINNER JOIN orders b ON b.parent = a.id\n"
        "WHERE a.customer IN (SELECT c.id FROM customers c WHERE c.city IN (SELECT m.name FROM \"Miasta\" m)) "
        "AND EXISTS (SELECT 1 FROM ORDERS x)");
    // Each table is listed once, in the order first met, whatever its letter case or alias; ORDERS
    // in the EXISTS adds nothing, and Miasta loses its quotes.
    EXPECT_EQ(m.TablesRead(), QStringList({"orders", "customers", "Miasta"}));
    // The same holds across UNION and subselects for schema-qualified names: s.T repeats s.t.
    EXPECT_EQ(TablesOfSQL("select a from s.t union select b from \"Łąki\" where c in (select d from s.T)"),
              QStringList({"s.t", "Łąki"}));
    EXPECT_TRUE(TatMetaSQL().TablesRead().isEmpty());
    // The queries of a WITH clause read tables; the names it defines are none.
    EXPECT_EQ(TablesOfSQL("with d as (select * from orders where id in (select o from lines)), e as (select * from d)\n"
                          "select * from e join customers c on c.id = e.c"),
              QStringList({"orders", "lines", "customers"}));
}

TEST(MetaSQL, AWithClauseFromAFileIsTakenOnlyWhenItIsOne)
{
    TatMetaSQL m = TatMetaSQL::FromSQL("with d as (select * from orders) select * from d");
    // The WITH clause is kept as written, without the SELECT after it.
    EXPECT_EQ(S(m.With), "with d as (select * from orders)");
    EXPECT_EQ(TatMetaSQL::LoadFromText(m.SaveToText()), m);
    // LoadFromText refuses a With that holds a second statement, a plain SELECT, or a WITH
    // followed by its SELECT.
    for (const char* with : {"with d as (select * from orders); delete from orders", "select 1",
                             "with d as (select * from orders) select * from d"}) {
        m.With = QString::fromUtf8(with);
        // Each is saved into the text of the model, and loading it must fail.
        EXPECT_THROW(TatMetaSQL::LoadFromText(m.SaveToText()), EMetaSQLError) << with;
    }
}

} // namespace
