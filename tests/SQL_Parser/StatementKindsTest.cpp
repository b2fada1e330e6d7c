// Whole statements through the registered statement classes: their parts,
// properties and status, edits written back into the text, and round trips.
#include "SQL_Parser/AdvancedSQLParser.h"
#include "SQL_Parser/Exceptions.h"
#include "SQL_Parser/ModifySQLStatements.h"
#include "SQL_Parser/ParserVisitor.h"
#include "SQL_Parser/SelectSQLStatement.h"
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace sqlparser;

namespace {

// Parses the whole text, going on after errors as a client may; returns the
// message of the first error.
struct Parsed {
    TgaAdvancedSQLParser parser;
    // Only the first message is kept, and later errors from the same parse are dropped.
    std::string error;
    // Counted through the statement-complete callback. Sub-selects and union parts count as well,
    // as the tests below expect.
    int completions = 0;

    TgaCustomSQLStatement* Parse(const QString& text, bool viaLines = false)
    {
        // Installed before any text is set, so every completion of this parse is counted.
        parser.SetOnStatementComplete([this](TgaBasicSQLParser*) { ++completions; });
        // Runs one step and records the first message from either exception kind, then returns so
        // that parsing can go on.
        auto guard = [&](const std::function<void()>& step) {
            try {
                step();
            } catch (const EgaSQLParserException& e) {
                if (error.empty())
                    error = e.Message().toStdString();
            } catch (const Exception& e) {
                if (error.empty())
                    error = e.Message().toStdString();
            }
        };
        // viaLines passes the text as lines split at CR LF. The edit cases use it to show that an
        // inserted clause then starts on a new line.
        if (viaLines)
            guard([&] { parser.SetSQLText(text.split(QStringLiteral("\r\n"))); });
        else
            guard([&] { parser.SetText(text); });
        // Each NextToken is guarded on its own, so one error does not stop the walk to stEnd.
        while (parser.TokenType() != stEnd)
            guard([&] { parser.NextToken(); });
        return parser.CurrentStatement();
    }
};

// Collects the items between the Head and Tail sentinels, cast to T without checks. A null list,
// such as an absent column list, gives an empty vector.
template <class T>
std::vector<T*> Items(TgaListOfSQLTokenLists* list)
{
    std::vector<T*> out;
    if (!list)
        return out;
    for (TdllNode* n = list->Head()->dllnNext; n != list->Tail(); n = n->dllnNext)
        out.push_back(static_cast<T*>(n->dllnData));
    return out;
}

std::string S(const QString& s)
{
    return s.toStdString();
}

// The separator depends on whether out is still empty, so leading empty entries add no separator:
// {"", "a"} gives "a".
std::string Join(const std::vector<std::string>& parts)
{
    std::string out;
    for (const auto& p : parts)
        out += (out.empty() ? "" : "|") + p;
    return out;
}

// Shows each table as prefix plus name. This is replaced by "proc name/argcount" for a stored
// procedure call or "derived" for a sub-select, and "=alias" is appended when an alias exists. For
// example, p(1, :q) pp gives "proc p/2=pp".
std::string TablesOf(TgaListOfSQLTokenLists* list)
{
    std::vector<std::string> out;
    for (TgaSQLTable* t : Items<TgaSQLTable>(list)) {
        std::string s = S(t->TablePrefix() + t->TableName());
        if (auto* proc = dynamic_cast<TgaSQLStoredProcReference*>(t->DataReference()))
            s = "proc " + S(proc->StoredProcedureName()) + "/"
                + std::to_string(proc->StoredProcedureParameters()->Count());
        if (dynamic_cast<TgaSQLSelectReference*>(t->DataReference()))
            s = "derived";
        if (!t->TableAlias().isEmpty())
            s += "=" + S(t->TableAlias());
        out.push_back(s);
    }
    return Join(out);
}

// A field with a field reference shows its prefix and name. Any other field shows "expr:" plus its
// trimmed value expression. "=alias" is appended when present, so "a+1 as s" gives "expr:a+1=s".
std::string FieldsOf(TgaSelectSQLStatement* stm)
{
    std::vector<std::string> out;
    for (TgaSQLSelectField* f : Items<TgaSQLSelectField>(stm->StatementFields())) {
        std::string s = f->FieldRef() ? S(f->FieldPrefix() + f->FieldName())
                                      : "expr:" + S(f->ValueExpression()->AsString().trimmed());
        if (!f->FieldAlias().isEmpty())
            s += "=" + S(f->FieldAlias());
        out.push_back(s);
    }
    return Join(out);
}

std::string JoinsOf(TgaSelectSQLStatement* stm)
{
    // Indexed directly by JoinType, so this order must match that enumeration. The cases expect a
    // bare JOIN to read as inner.
    static const char* const kinds[] = {"?", "inner", "left", "right", "full"};
    std::vector<std::string> out;
    for (TgaJoinClause* j : Items<TgaJoinClause>(stm->JoinCaluses()))
        out.push_back(std::string(kinds[j->JoinType()]) + " " + S(j->JoinTable()->TableName())
                      + (j->JoinTable()->TableAlias().isEmpty() ? "" : "=" + S(j->JoinTable()->TableAlias())) + " on "
                      + S(j->JoinOnPredicate()->AsString().trimmed()));
    return Join(out);
}

std::string OrderOf(TgaSelectSQLStatement* stm)
{
    // Indexed by NullHandling. Ascending order is not shown, so "f(c) asc nulls last" gives "f(c)
    // nulls last".
    static const char* const nulls[] = {"", " nulls first", " nulls last"};
    std::vector<std::string> out;
    for (TgaSQLOrderByReference* o : Items<TgaSQLOrderByReference>(stm->OrderByClause())) {
        std::string s = o->OrderField() ? S(o->OrderField()->FieldPrefix() + o->OrderField()->FieldName())
                                        : S(o->Reference()->AsString().trimmed());
        out.push_back(s + (o->OrderedAscending() ? "" : " desc") + nulls[o->NullHandling()]);
    }
    return Join(out);
}

// Expected readings of one SELECT, each formatted by the helpers above. An empty string means that
// part of the statement is empty.
struct SelectCase {
    const char* text;
    const char* fields;
    const char* tables; // FROM list
    const char* joins;
    const char* where;
    const char* groupBy;
    const char* having;
    const char* orderBy;
    // Every table of the statement, including joined tables and the tables of sub-selects, in the
    // order AllTables gives.
    const char* allTables;
};

void PrintTo(const SelectCase& c, std::ostream* os)
{
    *os << c.text;
}

class SelectStatements : public ::testing::TestWithParam<SelectCase> {};

// Every case must parse without error, with status 0, and give back its text unchanged.
TEST_P(SelectStatements, PartsPropertiesAndRoundTrip)
{
    const SelectCase& c = GetParam();
    Parsed p;
    const QString text = QString::fromUtf8(c.text);
    auto* stm = dynamic_cast<TgaSelectSQLStatement*>(p.Parse(text));
    ASSERT_TRUE(stm);
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(stm->StatusCode(), 0);
    EXPECT_EQ(stm->StatementType(), sstSelect);
    EXPECT_EQ(FieldsOf(stm), c.fields);
    EXPECT_EQ(TablesOf(stm->StatementTables()), c.tables);
    EXPECT_EQ(JoinsOf(stm), c.joins);
    // The four clause objects exist even when the text has no such clause, as the empty expected
    // strings show. ASSERT stops before a null would be dereferenced.
    ASSERT_TRUE(stm->WhereClause() && stm->GroupByClause() && stm->HavingClause() && stm->OrderByClause());
    EXPECT_EQ(S(stm->WhereClause()->AsString().trimmed()), c.where);
    EXPECT_EQ(S(stm->GroupByClause()->AsString().trimmed()), c.groupBy);
    EXPECT_EQ(S(stm->HavingClause()->AsString().trimmed()), c.having);
    EXPECT_EQ(OrderOf(stm), c.orderBy);
    EXPECT_EQ(TablesOf(stm->AllTables()), c.allTables);
    EXPECT_EQ(stm->AsString(), text);
    EXPECT_TRUE(stm->StatementPartStack().empty());
    // At least one completion, because unions and sub-selects add more.
    EXPECT_GE(p.completions, 1);
}

// A quoted string after a table serves as its alias ("t 'q'" gives "t=q"). A line comment after
// WHERE stays in the clause text. In a union, the second SELECT's tables appear only in AllTables,
// and its ORDER BY does not belong to the first SELECT.
INSTANTIATE_TEST_SUITE_P(
    Clauses, SelectStatements,
    ::testing::Values(
        SelectCase{"select distinct a, b x from t1 left join t2 on t1.id = t2.id where a > 0 order by b", "a|b=x", "t1",
                   "left t2 on t1.id = t2.id", "a > 0", "", "", "b", "t1|t2"},
        SelectCase{"SELECT s.a AS x, t.* FROM s.orders AS o, u\r\n", "s.a=x|t.*", "s.orders=o|u", "", "", "", "", "",
                   "s.orders=o|u"},
        SelectCase{"select a+1 as s, count(a, b), \"Net Value\" nv from t 'q'",
                   "expr:a+1=s|expr:count(a, b)|\"Net Value\"=nv", "t=q", "", "", "", "", "", "t=q"},
        SelectCase{"select * from t", "*", "t", "", "", "", "", "", "t"},
        SelectCase{"select a, sum(b) from t group by a, 2 having count(*) > 1 order by 1 desc, a nulls first, "
                   "f(c) asc nulls last",
                   "a|expr:sum(b)", "t", "", "", "a, 2", "count(*) > 1", "1 desc|a nulls first|f(c) nulls last", "t"},
        SelectCase{"select a from t1 join t2 on x = y inner join t3 z on z.k = w right outer join t4 on 1=1", "a", "t1",
                   "inner t2 on x = y|inner t3=z on z.k = w|right t4 on 1=1", "", "", "", "", "t1|t2|t3=z|t4"},
        SelectCase{"/* c */ select a from (select b from u where c in (select d from v)) x, p(1, :q) pp "
                   "where exists (select 1 from w) and a = (select max(e) from y) -- end\r\n",
                   "a", "derived=x|proc p/2=pp", "", "exists (select 1 from w) and a = (select max(e) from y) -- end",
                   "", "", "", "derived=x|u|v|proc p/2=pp|w|y"},
        SelectCase{"select a from t union select b from u order by 1", "a", "t", "", "", "", "", "", "t|u"},
        SelectCase{"select a from t ;\r\n", "a", "t", "", "", "", "", "", "t"}));

// A union's second SELECT is parsed as its own statement, reachable through NextUnionPart.
// SelectType tells plain selects from DISTINCT ones.
TEST(SelectStatement, StatesPlaceholdersAndUnion)
{
    Parsed p;
    auto* stm = static_cast<TgaSelectSQLStatement*>(p.Parse(QStringLiteral("select a from t union select b from u")));
    EXPECT_EQ(stm->StatementState(), sssStatementComplete);
    ASSERT_TRUE(stm->NextUnionPart());
    EXPECT_EQ(FieldsOf(stm->NextUnionPart()), "b");
    EXPECT_EQ(p.completions, 2); // the union part, then the statement
    EXPECT_EQ(stm->SelectType(), sstSelectAll);

    Parsed d;
    auto* distinct = static_cast<TgaSelectSQLStatement*>(d.Parse(QStringLiteral("select distinct a from t")));
    EXPECT_EQ(distinct->SelectType(), sstSelectDistinct);
}

// Expected statement class name, status code and first error message for a text that fails. An
// empty error means no exception reached the guard.
struct ErrorCase {
    const char* text;
    const char* cls;
    int status;
    const char* error;
};

void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.text;
}

class ErrorStatements : public ::testing::TestWithParam<ErrorCase> {};

// Whatever fails, the statement keeps the full text, including tokens after the error.
TEST_P(ErrorStatements, StatusMessageAndRoundTrip)
{
    const ErrorCase& c = GetParam();
    Parsed p;
    const QString text = QString::fromUtf8(c.text);
    TgaCustomSQLStatement* stm = p.Parse(text);
    EXPECT_STREQ(stm->ClassName(), c.cls);
    EXPECT_EQ(stm->StatusCode(), c.status);
    EXPECT_EQ(p.error, c.error);
    EXPECT_EQ(stm->AsString(), text);
}

// In these cases, a SELECT with status 257 also raises an exception, while DELETE, INSERT and
// UPDATE set 257 or 258 without one. Part errors leave status 0. An unknown leading word gives
// TgaUnkownSQLStatement with no error, and text ending inside an open parenthesis reports the open
// part's text.
INSTANTIATE_TEST_SUITE_P(
    Failures, ErrorStatements,
    ::testing::Values(
        ErrorCase{"select a", "TgaSelectSQLStatement", 257, "Statement status code is 257"},
        ErrorCase{"select a where b", "TgaSelectSQLStatement", 257, "Statement status code is 257"},
        ErrorCase{"select a from t ; select b", "TgaSelectSQLStatement", 257, "Statement status code is 257"},
        ErrorCase{"select a from t order by x nulls foo", "TgaSelectSQLStatement", 0,
                  "\"ORDERY BY ... NULLS [FIRST|LAST]\": \"NULLS\" not followed by \"FIRST\" or \"LAST\""},
        ErrorCase{"select a from t group x", "TgaSelectSQLStatement", 0,
                  "\"GROUP BY\": \"GROUP\" not followed by \"BY\""},
        ErrorCase{"select a from t + u", "TgaSelectSQLStatement", 0,
                  "Statement part parser \"TgaSQLTable\" does not accept token \"+\" in it's current state"},
        ErrorCase{"select a from ( x) t", "TgaSelectSQLStatement", 0,
                  "Only blanks and comments may come before SELECT in a sub-select"},
        ErrorCase{"select a from t where x in (a/**/select 1)", "TgaSelectSQLStatement", 0,
                  "A sub-select must start with \"(\""},
        ErrorCase{"select a from t where x ) and y", "TgaSelectSQLStatement", 0,
                  "Cant \"ExecuteTokeAdded\": stament part inavlid, part parser class: \"TgaSQLWhereExpression\""},
        ErrorCase{"select a from t1 join t2 x y", "TgaSelectSQLStatement", 0,
                  "JOIN ON predicate must start with \"ON\" keyword"},
        ErrorCase{"delete t", "TgaDeleteSQLStatement", 257, ""},
        ErrorCase{"delete 5 from t", "TgaDeleteSQLStatement", 258, ""},
        ErrorCase{"delete from t x", "TgaDeleteSQLStatement", 0, "Alias not allowed for table reference"},
        ErrorCase{"insert t values (1)", "TgaInsertSQLStatement", 257, ""},
        ErrorCase{"insert into t values (1) values (2)", "TgaInsertSQLStatement", 257, ""},
        ErrorCase{"update t where a = 1", "TgaUpdateSQLStatement", 257, ""},
        ErrorCase{"merge into t", "TgaUnkownSQLStatement", 0, ""},
        // A non-name before "(" where a table stands.
        ErrorCase{"select a from 'x'(1)", "TgaSelectSQLStatement", 0,
                  "Statement part parser \"TgaSQLTable\" does not accept token \"'x'\" in it's current state"},
        ErrorCase{"select a from 'x'(", "TgaSelectSQLStatement", 0,
                  "Statement part parser \"TgaSQLTable\" does not accept token \"'x'\" in it's current state"},
        ErrorCase{"select a from #(1", "TgaSelectSQLStatement", 0,
                  "Statement part parser \"TgaSQLTable\" does not accept token \"#\" in it's current state"},
        ErrorCase{"update 'x'(", "TgaUpdateSQLStatement", 0,
                  "Statement part parser \"TgaSQLTable\" does not accept token \"'x'\" in it's current state"},
        ErrorCase{"delete from 'x'(", "TgaDeleteSQLStatement", 0,
                  "Statement part parser \"TgaSQLTable\" does not accept token \"'x'\" in it's current state"},
        ErrorCase{"select f(a", "TgaSelectSQLStatement", 0, "Unexpected end of statement inside \"f(a\""},
        ErrorCase{"select a from t where x in (select b from u", "TgaSelectSQLStatement", 0,
                  "Unexpected end of statement inside \"(select b from u\""},
        ErrorCase{"insert into t values (1, f(2;", "TgaInsertSQLStatement", 0,
                  "Unexpected end of statement inside \"f(2\""}));

TEST(SelectStatement, NestingHasALimit)
{
    // Builds a WHERE nested depth levels deep with the given opener, closed by depth parentheses.
    const auto nested = [](int depth, const char* open) {
        return QStringLiteral("select a from t where ") + QString::fromLatin1(open).repeated(depth)
               + QStringLiteral("x = 1") + QStringLiteral(")").repeated(depth);
    };
    // At 20 levels every opener parses cleanly. At 150 levels the depth is already reported over
    // 256, so each level takes more than one place in that count. The text still comes back whole.
    for (const char* open : {"(", "f(", "x in (select a from t where "}) {
        Parsed fine;
        const QString text = nested(20, open);
        EXPECT_EQ(fine.Parse(text)->AsString(), text);
        EXPECT_EQ(fine.error, "") << open;
        Parsed deep;
        const QString tooDeep = nested(150, open);
        EXPECT_EQ(deep.Parse(tooDeep)->AsString(), tooDeep);
        EXPECT_EQ(deep.error, "Statement parts nested deeper than 256") << open;
    }
}

// Checks the parts of INSERT, UPDATE and DELETE statements and how many completions each parse
// reports.
TEST(ModifyStatements, PartsAndCompletion)
{
    {
        Parsed p;
        auto* stm = static_cast<TgaInsertSQLStatement*>(
            p.Parse(QStringLiteral("insert into s.t (a, b) values (1, 'x')")));
        EXPECT_EQ(stm->StatementType(), sstInsert);
        EXPECT_EQ(stm->StatementState(), issStatementComplete);
        EXPECT_EQ(S(stm->StatementTable()->TablePrefix() + stm->StatementTable()->TableName()), "s.t");
        ASSERT_TRUE(stm->InsertFields());
        std::vector<std::string> fields;
        for (auto* f : Items<TgaSQLFieldReference>(stm->InsertFields()))
            fields.push_back(S(f->FieldName()));
        EXPECT_EQ(Join(fields), "a|b");
        ASSERT_TRUE(stm->InsertValues());
        std::vector<std::string> values;
        for (auto* v : Items<TgaSQLExpression>(stm->InsertValues()))
            values.push_back(S(v->AsString()));
        EXPECT_EQ(Join(values), "1|'x'");
        EXPECT_EQ(p.completions, 1);
    }
    {
        Parsed p;
        auto* stm = static_cast<TgaInsertSQLStatement*>(p.Parse(QStringLiteral("insert into t values (1, 2)")));
        // Without a column list InsertFields is null, unlike the SELECT clauses, which exist even
        // when empty.
        EXPECT_FALSE(stm->InsertFields());
        EXPECT_EQ(stm->InsertValues()->Count(), 2);
    }
    {
        Parsed p;
        const QString text = QStringLiteral("insert into t select * from u where x in (select y from v)");
        auto* stm = static_cast<TgaInsertSQLStatement*>(p.Parse(text));
        // The SELECT of an INSERT ... SELECT is a statement object of its own. AllTables of the
        // INSERT gathers the target, source and nested tables in text order.
        ASSERT_TRUE(stm->SelectStm());
        auto* sub = static_cast<TgaSelectSQLStatement*>(stm->SelectStm());
        EXPECT_EQ(sub->StatementState(), sssStatementComplete);
        EXPECT_EQ(S(sub->WhereClause()->AsString()), "x in (select y from v)");
        EXPECT_EQ(TablesOf(stm->AllTables()), "t|u|v");
        EXPECT_EQ(stm->AsString(), text);
        EXPECT_EQ(p.completions, 3); // inner sub-select, sub-select, INSERT
    }
    {
        Parsed p;
        const QString text = QStringLiteral(
            "update t set a = 1, b = (select x from u where y = 2), c = f(d, e) where b = 2");
        auto* stm = static_cast<TgaUpdateSQLStatement*>(p.Parse(text));
        EXPECT_EQ(stm->StatementType(), sstUpdate);
        EXPECT_EQ(S(stm->StatementTable()->TableName()), "t");
        std::vector<std::string> sets;
        for (auto* e : Items<TgaSQLExpression>(stm->UpdateExpressions()))
            sets.push_back(S(e->AsString().trimmed()));
        // Each SET assignment is one whole expression, including a sub-select or a call with
        // commas inside.
        EXPECT_EQ(Join(sets), "a = 1|b = (select x from u where y = 2)|c = f(d, e)");
        EXPECT_EQ(S(stm->WhereClause()->AsString()), "b = 2");
        EXPECT_EQ(TablesOf(stm->AllTables()), "t|u");
        EXPECT_EQ(stm->AsString(), text);
    }
    {
        Parsed p;
        auto* stm = static_cast<TgaDeleteSQLStatement*>(p.Parse(QStringLiteral("delete from t where a = 1")));
        EXPECT_EQ(stm->StatementType(), sstDelete);
        EXPECT_EQ(S(stm->WhereClause()->AsString()), "a = 1");
        EXPECT_EQ(p.completions, 1);
    }
    {
        // A statement with a wrong clause order still completes at its end.
        Parsed p;
        auto* stm = static_cast<TgaDeleteSQLStatement*>(p.Parse(QStringLiteral("delete t")));
        EXPECT_EQ(stm->StatementState(), dssStatementComplete);
        // WhereClause exists even though the text has none.
        ASSERT_TRUE(stm->WhereClause());
        EXPECT_EQ(p.completions, 1);
    }
}

// An edit of a parsed statement and the text it gives.
struct EditCase {
    const char* text;
    std::function<void(TgaCustomSQLStatement*)> edit;
    const char* result;
    // Parse the text as CR LF split lines, so that an inserted clause starts on a new line.
    bool viaLines;
};

void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.text << " -> " << c.result;
}

// Casts without checking, so use it only on statements parsed from SELECT texts.
TgaSelectSQLStatement* Sel(TgaCustomSQLStatement* s)
{
    return static_cast<TgaSelectSQLStatement*>(s);
}

TgaSQLSelectField* Field(TgaCustomSQLStatement* s, std::size_t i)
{
    // at() throws std::out_of_range for an index past the last item, which fails the test instead
    // of reading past the list.
    return Items<TgaSQLSelectField>(Sel(s)->StatementFields()).at(i);
}

// The index runs over AllTables, which includes joined tables. In the join case, index 1 is u.
TgaSQLTable* Table(TgaCustomSQLStatement* s, std::size_t i)
{
    return Items<TgaSQLTable>(s->AllTables()).at(i);
}

TgaSQLOrderByReference* Order(TgaCustomSQLStatement* s, std::size_t i)
{
    return Items<TgaSQLOrderByReference>(Sel(s)->OrderByClause()).at(i);
}

class Edits : public ::testing::TestWithParam<EditCase> {};

TEST_P(Edits, TextAfterEdit)
{
    const EditCase& c = GetParam();
    Parsed p;
    TgaCustomSQLStatement* stm = p.Parse(QString::fromUtf8(c.text), c.viaLines);
    // The parse must succeed first, so the result reflects only the edit.
    ASSERT_EQ(p.error, "");
    c.edit(stm);
    EXPECT_EQ(S(stm->AsString()), c.result);
}

// Writing an empty clause inserts its keyword at the clause's place, for example WHERE before
// ORDER BY. A text that already starts with the keyword is used as written. After a line comment,
// the new clause starts on a new line; on the same line it would be commented out.
INSTANTIATE_TEST_SUITE_P(
    Writes, Edits,
    ::testing::Values(
        EditCase{"select a from t order by a",
                 [](auto* s) { Sel(s)->WhereClause()->SetAsString(QStringLiteral("x = 1")); },
                 "select a from t where x = 1 order by a", false},
        EditCase{"select a from t", [](auto* s) { Sel(s)->WhereClause()->SetAsString(QStringLiteral("x = 1")); },
                 "select a from t where x = 1 ", false},
        EditCase{"select a from t where b = 2 group by a",
                 [](auto* s) { Sel(s)->WhereClause()->SetAsString(QStringLiteral("WHERE c > 3")); },
                 "select a from t WHERE c > 3 group by a", false},
        EditCase{"select a from t where b = 2", [](auto* s) { Sel(s)->WhereClause()->SetAsString(QString()); },
                 "select a from t  ", false},
        EditCase{"select a from t -- note",
                 [](auto* s) { Sel(s)->OrderByClause()->SetAsString(QStringLiteral("a desc")); },
                 "select a from t -- note\r\norder by a desc ", false},
        EditCase{"select a from t order by b",
                 [](auto* s) { Sel(s)->OrderByClause()->SetAsString(QStringLiteral("order by c, d")); },
                 "select a from t order by c, d ", false},
        EditCase{"select a from t", [](auto* s) { Sel(s)->GroupByClause()->SetAsString(QStringLiteral("a")); },
                 "select a from t group by a ", false},
        EditCase{"select a from t order by x", [](auto* s) { Order(s, 0)->SetNullHandling(onhNullLast); },
                 "select a from t order by x NULLS LAST", false},
        EditCase{"select a from t order by x, y",
                 [](auto* s) {
                     Order(s, 0)->SetNullHandling(onhNullsFirst);
                     Order(s, 0)->SetOrderedAscending(false);
                     Order(s, 1)->SetNullHandling(onhNullLast);
                     // Setting onhNotSpecified removes the NULLS clause just added, so y ends
                     // bare, while x gets DESC and NULLS FIRST in upper case.
                     Order(s, 1)->SetNullHandling(onhNotSpecified);
                 },
                 "select a from t order by x DESC NULLS FIRST, y", false},
        EditCase{"select a from t order by x desc nulls last",
                 [](auto* s) {
                     // "asc" replaces "desc" in place. NULLS FIRST then replaces the old nulls
                     // clause, leaving two blanks before it.
                     Order(s, 0)->SetOrderDescriptorStr(QStringLiteral("asc"));
                     Order(s, 0)->SetNullHandling(onhNullsFirst);
                 },
                 "select a from t order by x asc  NULLS FIRST", false},
        EditCase{"select a, b from t",
                 [](auto* s) {
                     Field(s, 0)->SetFieldAlias(QStringLiteral("x"));
                     // An alias with a blank must be quoted; ErrorsOfEdits shows the unquoted "p
                     // q" being refused.
                     Field(s, 1)->SetFieldAlias(QStringLiteral("\"Y z\""));
                 },
                 "select a x, b \"Y z\" from t", false},
        EditCase{"select a as x, s.b y from t",
                 [](auto* s) {
                     Field(s, 0)->SetFieldAlias(QStringLiteral("z"));
                     // An empty alias removes the alias together with the blank before it.
                     Field(s, 1)->SetFieldAlias(QString());
                     Field(s, 1)->SetFieldPrefix(QStringLiteral("u"));
                     Field(s, 0)->SetFieldName(QStringLiteral("c"));
                 },
                 "select c as z, u.b from t", false},
        EditCase{"select a from t, s.u where x = 1",
                 [](auto* s) {
                     Table(s, 0)->SetTableAlias(QStringLiteral("x"));
                     // The second alias write replaces the first.
                     Table(s, 0)->SetTableAlias(QStringLiteral("y"));
                     Table(s, 1)->SetTableName(QStringLiteral("v"));
                     // A prefix may hold several dotted parts, so "q.r" with name v gives q.r.v.
                     Table(s, 1)->SetTablePrefix(QStringLiteral("q.r"));
                 },
                 "select a from t y, q.r.v where x = 1", false},
        EditCase{"select a from t join u on t.i = u.i",
                 [](auto* s) {
                     Table(s, 1)->SetTableAlias(QStringLiteral("uu"));
                     // Clearing the prefix of a table that has none leaves the text unchanged.
                     Table(s, 0)->SetTablePrefix(QString());
                 },
                 "select a from t join u uu on t.i = u.i", false},
        EditCase{"delete from t",
                 [](auto* s) {
                     // Parsed from lines, the new WHERE goes on its own line. The next case parses
                     // the same text in one piece, and the clause follows a blank instead.
                     static_cast<TgaDeleteSQLStatement*>(s)->WhereClause()->SetAsString(QStringLiteral("id = 5"));
                 },
                 "delete from t\r\nwhere id = 5 ", true},
        EditCase{"delete from t",
                 [](auto* s) {
                     static_cast<TgaDeleteSQLStatement*>(s)->WhereClause()->SetAsString(QStringLiteral("id = 5"));
                 },
                 "delete from t where id = 5 ", false},
        EditCase{"update t set a = 1",
                 [](auto* s) {
                     // A quoted name containing a blank is accepted as a table name.
                     static_cast<TgaUpdateSQLStatement*>(s)->StatementTable()->SetTableName(QStringLiteral("\"T 2\""));
                 },
                 "update \"T 2\" set a = 1", false},
        // List and clause writes keep the separators around them; an emptied clause leaves its blank.
        EditCase{"select a from t where x = 1",
                 [](auto* s) { Sel(s)->StatementTables()->SetAsString(QStringLiteral("u")); },
                 "select a from u where x = 1", false},
        EditCase{"select a from t, v where x = 1",
                 [](auto* s) { Sel(s)->StatementTables()->SetAsString(QStringLiteral("u, w")); },
                 "select a from u, w where x = 1", false},
        EditCase{"select a from t where b = 2 order by a",
                 [](auto* s) { Sel(s)->WhereClause()->SetAsString(QString()); }, "select a from t  order by a", false},
        EditCase{"select a from t group by a having count(*) > 1 order by a",
                 [](auto* s) { Sel(s)->HavingClause()->SetAsString(QString()); },
                 "select a from t group by a  order by a", false},
        EditCase{"select a from t join u on t.i = u.i where x = 1",
                 [](auto* s) { Sel(s)->WhereClause()->SetAsString(QStringLiteral("y = 2")); },
                 "select a from t join u on t.i = u.i where y = 2 ", false}));

// Edits that do not fit the item throw and leave the text unchanged. An expression field has no
// name to set, names and aliases with unquoted blanks are refused, and the first table here is a
// sub-select with no name or prefix. An order descriptor must be a single word.
TEST(Edits, ErrorsOfEdits)
{
    Parsed p;
    auto* stm = Sel(p.Parse(QStringLiteral("select a+1, b from (select c from d) x order by b")));
    EXPECT_THROW(Field(stm, 0)->SetFieldName(QStringLiteral("z")), Exception);
    EXPECT_THROW(Field(stm, 1)->SetFieldAlias(QStringLiteral("p q")), Exception);
    EXPECT_THROW(Field(stm, 1)->SetFieldName(QStringLiteral("p q")), Exception);
    EXPECT_THROW(Table(stm, 0)->SetTableName(QStringLiteral("z")), Exception);
    EXPECT_THROW(Order(stm, 0)->SetOrderDescriptorStr(QStringLiteral("a b")), Exception);
    try {
        Table(stm, 0)->SetTablePrefix(QStringLiteral("z"));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(S(e.Message()), "Not table refernce - can't change table prefixies");
    }
    Parsed d;
    auto* del = static_cast<TgaDeleteSQLStatement*>(d.Parse(QStringLiteral("delete from t")));
    try {
        // DELETE refuses a table alias when edited, just as it does when parsed.
        del->StatementTable()->SetTableAlias(QStringLiteral("x"));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(S(e.Message()), "Using table alias is not allowed");
    }
    EXPECT_EQ(S(stm->AsString()), "select a+1, b from (select c from d) x order by b");
}

// A list write that is not one parenthesised list, or has text after it, throws and keeps both the
// statement and the list as they were. A valid write replaces the list and leaves a trailing
// blank.
TEST(Edits, AFailedListWriteLeavesTheStatementAsItWas)
{
    Parsed p;
    auto* stm = static_cast<TgaInsertSQLStatement*>(p.Parse(QStringLiteral("insert into t (a, b) values (1, 2)")));
    EXPECT_THROW(stm->InsertValues()->SetAsString(QStringLiteral("x")), Exception);
    EXPECT_EQ(S(stm->AsString()), "insert into t (a, b) values (1, 2)");
    EXPECT_EQ(S(stm->InsertValues()->AsString()), "(1, 2)");
    EXPECT_THROW(stm->InsertValues()->SetAsString(QStringLiteral("(1, 2) x")), Exception);
    EXPECT_EQ(S(stm->AsString()), "insert into t (a, b) values (1, 2)");
    stm->InsertValues()->SetAsString(QStringLiteral("(3, 4)"));
    EXPECT_EQ(S(stm->AsString()), "insert into t (a, b) values (3, 4) ");

    Parsed q;
    auto* sel = Sel(q.Parse(QStringLiteral("select a from t where x = 1")));
    EXPECT_THROW(sel->StatementTables()->SetAsString(QStringLiteral("u)")), Exception);
    EXPECT_EQ(S(sel->AsString()), "select a from t where x = 1");
    // The table list still has one item, so the failed write left no partial items behind.
    EXPECT_EQ(Items<TgaSQLTable>(sel->StatementTables()).size(), 1u);
}

// Counts the visits of each kind.
class CountingVisitor : public TgaSQLParserVisitor {
public:
    void VisitSelectSQLStatement(TgaSelectSQLStatement*) override { ++Selects; }
    void VisitSQLTable(TgaSQLTable*) override { ++Tables; }
    void VisitSQLWhereExpression(TgaSQLWhereExpression*) override { ++Wheres; }
    void VisitSQLExpressionFunction(TgaSQLExpressionFunction*) override { ++Functions; }
    void VisitSQLOrderByList(TgaSQLOrderByList*) override { ++OrderLists; }
    int Selects = 0, Tables = 0, Wheres = 0, Functions = 0, OrderLists = 0;
};

// Each call dispatches to the one Visit method for its object's kind, and these overrides do not
// descend into children, so every counter reaches exactly one.
TEST(Visitor, EntryPointsOfTheStatementClasses)
{
    Parsed p;
    auto* stm = Sel(p.Parse(QStringLiteral("select f(a) from t where a = 1 order by a")));
    CountingVisitor v;
    stm->AcceptParserVisitor(&v);
    stm->WhereClause()->AcceptParserVisitor(&v);
    stm->OrderByClause()->AcceptParserVisitor(&v);
    for (TgaSQLTable* t : Items<TgaSQLTable>(stm->AllTables()))
        t->AcceptParserVisitor(&v);
    auto* value = static_cast<TgaSQLMultipartExpression*>(Field(stm, 0)->ValueExpression());
    // The first sub-part of the value expression f(a) is the function call.
    value->FirstSubPart()->AcceptParserVisitor(&v);
    EXPECT_EQ(v.Selects, 1);
    EXPECT_EQ(v.Wheres, 1);
    EXPECT_EQ(v.OrderLists, 1);
    EXPECT_EQ(v.Tables, 1);
    EXPECT_EQ(v.Functions, 1);
    TgaParserVisitorBase other;
    // A plain TgaParserVisitorBase is refused by the statement with a parser exception.
    EXPECT_THROW(stm->AcceptParserVisitor(&other), EgaSQLParserException);
}

TEST(Expressions, SubPartsOfAWhereClause)
{
    Parsed p;
    auto* stm = Sel(
        p.Parse(QStringLiteral("select x from t where a.x = :p and f(b) > 3 or not exists (select 1 from u)")));
    std::vector<std::string> kinds;
    // Indexed by ExpressionType, so this order must match that enumeration. The parameter :p
    // counts as a constant, and NOT and EXISTS each count as an operator.
    static const char* const names[] = {"?", "multi", "field", "const", "func", "op", "subselect", "unrec"};
    for (TgaSQLExpressionPart* part : stm->WhereClause()->SubParts())
        kinds.push_back(names[part->ExpressionType()]);
    EXPECT_EQ(Join(kinds), "field|op|const|op|func|op|const|op|op|op|subselect");
    auto* first = static_cast<TgaSQLFieldReference*>(stm->WhereClause()->FirstSubPart());
    // The prefix keeps its trailing dot.
    EXPECT_EQ(S(first->FieldPrefix()), "a.");
    EXPECT_EQ(S(first->FieldName()), "x");
    // Expression parts are linked in both directions.
    EXPECT_EQ(first->NextExpressionPart()->PreviousExpressionPart(), first);
}

} // namespace
