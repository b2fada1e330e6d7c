/*
 * Tests how TgaAdvancedSQLParser picks a statement class from the first significant word of its
 * text. For the length of one test, ScopedStatementClass registers ListStatement or NestStatement
 * under a keyword. Each test drives the parser through SetText, NextToken and Reset, then reads
 * CurrentStatement and checks its class name, its rebuilt text, its token list and the
 * statement-complete callback. Other tests cover the keyword registry, operator recognition,
 * single token objects, the exceptions raised when the API is misused, and how a bracketed
 * sub-statement is bounded and rewritten.
 */
#include "ParserTestStatements.h"
#include "SQL_Parser/ParserVisitor.h"
#include <gtest/gtest.h>

using namespace sqlparser;
using namespace sqlparser::testing;

namespace {

// Parses the whole text.
TgaCustomSQLStatement* ParseAll(TgaAdvancedSQLParser& p, const QString& text)
{
    // Parsing starts from SetText alone. Reset is called only when the text is empty or the parser
    // did not keep it, and the test below shows that an empty input then yields a placeholder
    // statement holding just an end token.
    p.SetText(text);
    if (text.isEmpty() || p.Text() != text)
        p.Reset();
    // The statement class can change as tokens arrive, so the statement is read only after the end
    // token has been reached.
    while (p.TokenType() != stEnd)
        p.NextToken();
    return p.CurrentStatement();
}

// One parameter row: the input text and the ClassName that the parsed statement must report.
struct SelectionCase {
    const char* text;
    const char* className;
};

// Lets gtest name a failing parameter by its input text.
void PrintTo(const SelectionCase& c, std::ostream* os)
{
    *os << c.text;
}

class StatementSelection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(StatementSelection, ClassByFirstWordAndRoundTrip)
{
    // The keys are spelled 'list' and 'NEST', yet inputs such as 'LIST a' and 'List x' must still
    // select ListStatement, so the lookup is expected to ignore case.
    ScopedStatementClass list(QStringLiteral("list"), StatementClassOf<ListStatement>());
    ScopedStatementClass nest(QStringLiteral("NEST"), StatementClassOf<NestStatement>());
    TgaAdvancedSQLParser p;
    const QString text = QString::fromUtf8(GetParam().text);
    TgaCustomSQLStatement* stm = ParseAll(p, text);
    EXPECT_STREQ(stm->ClassName(), GetParam().className);
    // The current SQL and the original SQL must both rebuild the input exactly, including leading
    // blanks, comments and trailing comment text.
    EXPECT_EQ(stm->AsString(), text);
    EXPECT_EQ(stm->OriginalSQL()->AsString(), text);
}

// Leading blanks and comments are skipped when finding the first word. '(list)' still gives
// ListStatement, an unregistered word such as merge gives TgaUnkownSQLStatement, and text with no
// word at all gives TgaNoSQLStatement. The last case ends inside an unterminated comment and must
// still round-trip.
INSTANTIATE_TEST_SUITE_P(
    FirstWord, StatementSelection,
    ::testing::Values(SelectionCase{"list a, b", "ListStatement"}, SelectionCase{"LIST a", "ListStatement"},
                      SelectionCase{" \r\n/* c */ -- d\r\nList x", "ListStatement"},
                      SelectionCase{"merge into t", "TgaUnkownSQLStatement"}, SelectionCase{"(list)", "ListStatement"},
                      SelectionCase{"  ", "TgaNoSQLStatement"}, SelectionCase{"", "TgaNoSQLStatement"},
                      SelectionCase{"-- only a comment", "TgaNoSQLStatement"},
                      SelectionCase{"nest (a 'b' :c) tail -- x\r\n", "NestStatement"},
                      SelectionCase{"merge \"T\" 'x''y' :\"p q\" 1e5 /* u", "TgaUnkownSQLStatement"}));

TEST(StatementParser, PlaceholderHandsOverItsTokens)
{
    ScopedStatementClass list(QStringLiteral("LIST"), StatementClassOf<ListStatement>());
    TgaAdvancedSQLParser p;
    p.SetText(QStringLiteral(" /* c */list a"));
    EXPECT_STREQ(p.CurrentStatement()->ClassName(), "TgaNoSQLStatement");
    EXPECT_EQ(p.CurrentStatement()->StatementType(), sstNoStatementFound);
    p.NextToken();
    EXPECT_STREQ(p.CurrentStatement()->ClassName(), "TgaNoSQLStatement");
    p.NextToken();
    TgaCustomSQLStatement* stm = p.CurrentStatement();
    EXPECT_STREQ(stm->ClassName(), "ListStatement");
    EXPECT_EQ(stm->AsString(), QStringLiteral(" /* c */list"));
    // The handed-over token list must now report the new statement as its owner.
    EXPECT_EQ(stm->CurrentSQL()->OwnerStatement(), stm);
    EXPECT_EQ(stm->CurrentToken()->TokenString(), QStringLiteral("list"));
}

TEST(StatementParser, EmptyTextGivesPlaceholderWithEndToken)
{
    TgaAdvancedSQLParser p;
    p.Reset();
    TgaCustomSQLStatement* stm = p.CurrentStatement();
    EXPECT_STREQ(stm->ClassName(), "TgaNoSQLStatement");
    // Even with no text, the placeholder holds exactly one token, and that token is the end
    // marker.
    ASSERT_EQ(stm->CurrentSQL()->Count(), 1);
    EXPECT_EQ(stm->CurrentSQL()->FirstToken()->TokenType(), stEnd);
}

TEST(StatementParser, ResetMakesANewStatement)
{
    TgaAdvancedSQLParser p;
    p.SetText(QStringLiteral("merge a"));
    int completed = 0;
    // The callback is attached after SetText, and the counter checks that Reset never fires it.
    p.SetOnStatementComplete([&](TgaBasicSQLParser*) { ++completed; });
    TgaCustomSQLStatement* first = p.CurrentStatement();
    EXPECT_EQ(first->CurrentSQL()->Count(), 1);
    // Reset rebuilds the current statement from the same text, which again holds only the first
    // token 'merge'.
    p.Reset();
    TgaCustomSQLStatement* second = p.CurrentStatement();
    EXPECT_EQ(second->CurrentSQL()->Count(), 1);
    EXPECT_EQ(second->AsString(), QStringLiteral("merge"));
    EXPECT_EQ(completed, 0);
}

TEST(StatementParser, StatementCompleteEvent)
{
    ScopedStatementClass list(QStringLiteral("LIST"), StatementClassOf<ListStatement>());
    TgaAdvancedSQLParser p;
    int completed = 0;
    // The sender must be the parser itself, and parsing one complete statement fires the event
    // exactly once.
    p.SetOnStatementComplete([&](TgaBasicSQLParser* sender) {
        EXPECT_EQ(sender, &p);
        ++completed;
    });
    ParseAll(p, QStringLiteral("list a"));
    EXPECT_EQ(completed, 1);
}

TEST(StatementParser, RegistryOverridesAndRemoves)
{
    // The class is registered as 'LIST' but found as 'list' and 'List'. A nested registration
    // under 'list' overrides it. Removing with a class other than the registered one leaves the
    // entry in place, and once the inner scope ends the ListStatement entry is back. Unregistered
    // words map to TgaUnkownSQLStatement.
    ScopedStatementClass list(QStringLiteral("LIST"), StatementClassOf<ListStatement>());
    EXPECT_EQ(TgaAdvancedSQLParser::GetStatementClassForToken(QStringLiteral("list")),
              StatementClassOf<ListStatement>());
    EXPECT_EQ(TgaAdvancedSQLParser::GetStatementClassForToken(QStringLiteral("List")),
              StatementClassOf<ListStatement>());
    {
        ScopedStatementClass other(QStringLiteral("list"), StatementClassOf<NestStatement>());
        EXPECT_EQ(TgaAdvancedSQLParser::GetStatementClassForToken(QStringLiteral("LIST")),
                  StatementClassOf<NestStatement>());
        TgaAdvancedSQLParser::RemoveStatementClass(QStringLiteral("LIST"), StatementClassOf<TgaUnkownSQLStatement>());
        EXPECT_EQ(TgaAdvancedSQLParser::GetStatementClassForToken(QStringLiteral("LIST")),
                  StatementClassOf<NestStatement>());
    }
    EXPECT_EQ(TgaAdvancedSQLParser::GetStatementClassForToken(QStringLiteral("LIST")),
              StatementClassOf<ListStatement>());
    EXPECT_EQ(TgaAdvancedSQLParser::GetStatementClassForToken(QStringLiteral("nothing")),
              StatementClassOf<TgaUnkownSQLStatement>());
}

TEST(StatementParser, OperatorTokens)
{
    TgaAdvancedSQLParser p;
    // Each text is scanned by its own TgaBasicSQLParser, and the first token is copied into a
    // TgaSQLTokenObj, so IsTokenOperator sees one token with its type and quoting.
    auto isOperator = [&](const QString& text) {
        TgaBasicSQLParser scan;
        scan.SetText(text);
        TgaSQLTokenObj token;
        token.AssignTokenInfo(scan);
        return p.IsTokenOperator(&token);
    };
    for (const char* yes : {"and", "Or", "=", "+", "<", "between", "not"})
        EXPECT_TRUE(isOperator(QString::fromLatin1(yes))) << yes;
    TgaBasicSQLParser scan;
    scan.SetText(QStringLiteral("<>"));
    EXPECT_EQ(scan.TokenString(), QStringLiteral("<")); // "<>" is never one token
    // Quoted forms of operator words are rejected, so the check depends on the token type and not
    // only on its text.
    for (const char* no : {"ORDER", "'and'", "\"or\"", "(", "1"})
        EXPECT_FALSE(isOperator(QString::fromLatin1(no))) << no;
    // The operator table is expected to hold 20 symbols.
    EXPECT_EQ(p.OperatorSymbolList().size(), 20u);
}

TEST(StatementParser, TokenObjects)
{
    auto blank = TgaSQLTokenObj::CreateDelimitier();
    EXPECT_EQ(blank->TokenType(), stDelimitier);
    EXPECT_EQ(blank->TokenAsString(), QStringLiteral(" "));
    EXPECT_EQ(TgaSQLTokenObj::CreatePlaceHolder()->TokenAsString(), QString());
    EXPECT_EQ(TgaSQLTokenObj::CreateSubStatementEnd()->TokenType(), stSubStatementEnd);
    TgaSQLTokenObj t;
    // A parameter token is written back with a leading colon and its quote characters around the
    // name, giving :"a b".
    t.SetTokenInfo(QStringLiteral("a b"), stParameter, true, QChar(u'"'), QChar(u'"'));
    EXPECT_EQ(t.TokenAsString(), QStringLiteral(":\"a b\""));
    t.SetTokenInfo(QStringLiteral("Select"), stSymbol, false, QChar(), QChar());
    // A plain symbol compares case-insensitively, while a quoted symbol with the same text never
    // matches the bare keyword.
    EXPECT_TRUE(t.TokenSymbolIs(QStringLiteral("SELECT")));
    t.SetTokenInfo(QStringLiteral("Select"), stQuotedSymbol, true, QChar(u'"'), QChar(u'"'));
    EXPECT_FALSE(t.TokenSymbolIs(QStringLiteral("SELECT")));
}

TEST(StatementParser, TokenOutsideCurrentSQLIsRejected)
{
    TgaAdvancedSQLParser p;
    p.SetText(QStringLiteral("merge"));
    TgaSQLTokenObj stray;
    try {
        // The token passed to DoTokenAdded is not in CurrentSQL. The first handler fails the test
        // if the error arrives as an EgaSQLParserException rather than a plain Exception.
        p.CurrentStatement()->DoTokenAdded(nullptr, &stray);
        FAIL();
    } catch (const EgaSQLParserException&) {
        FAIL() << "wrong class";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Token added not found from CurrentSQL"));
    }
}

TEST(StatementParser, MirrorOfAnotherStatementIsRejected)
{
    TgaAdvancedSQLParser a;
    TgaAdvancedSQLParser b;
    a.SetText(QStringLiteral("x"));
    b.SetText(QStringLiteral("y"));
    try {
        // A token list may only mirror the CurrentSQL of its own owner statement, and here a's
        // statement is paired with b's list.
        TgaSQLTokenList mirror(a.CurrentStatement(), b.CurrentStatement()->CurrentSQL());
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("List to be mirrored is not the OwnerStatement list"));
    }
}

TEST(StatementParser, InternalChecksRaiseParserErrors)
{
    TgaAdvancedSQLParser p;
    p.SetText(QStringLiteral("merge"));
    TgaCustomSQLStatement* stm = p.CurrentStatement();
    // On a top-level 'merge' statement, both FinishSubStatement and the sub-statement end check
    // raise EgaSQLInternalError.
    EXPECT_THROW(stm->FinishSubStatement(), EgaSQLInternalError);
    auto end = TgaSQLTokenObj::CreateSubStatementEnd();
    EXPECT_THROW(stm->IsStatementEndToken(end.get()), EgaSQLInternalError);
    // A visitor of the base class is refused with a message naming that class. A
    // TgaSQLParserVisitor subclass is accepted and dispatched to VisitUnkownSQLStatement.
    TgaParserVisitorBase notSQL;
    try {
        stm->AcceptParserVisitor(&notSQL);
        FAIL();
    } catch (const EgaSQLInternalError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Incorrect parser visitor class TgaParserVisitorBase"));
    }
    struct Counter : TgaSQLParserVisitor {
        int unknown = 0;
        void VisitUnkownSQLStatement(TgaUnkownSQLStatement*) override { ++unknown; }
    } counter;
    stm->AcceptParserVisitor(&counter);
    EXPECT_EQ(counter.unknown, 1);
}

TEST(StatementParser, SubStatementEndsAtItsMarker)
{
    ScopedStatementClass nest(QStringLiteral("NEST"), StatementClassOf<NestStatement>());
    TgaAdvancedSQLParser p;
    // NestStatement is expected to expose Part with a Sub statement for the bracketed text. The
    // sub-statement's list ends with an stSubStatementEnd marker, and its text 'a b' leaves out
    // the brackets that Part's text includes.
    const QString text = QStringLiteral("nest (a b) tail\r\n");
    auto* stm = static_cast<NestStatement*>(ParseAll(p, text));
    ASSERT_TRUE(stm->Part && stm->Part->Sub);
    TgaCustomSQLStatement* sub = stm->Part->Sub.get();
    EXPECT_EQ(sub->OwnerStm(), stm);
    EXPECT_EQ(sub->AsString(), QStringLiteral("a b"));
    EXPECT_EQ(sub->CurrentSQL()->LastToken()->TokenType(), stSubStatementEnd);
    EXPECT_EQ(stm->Part->AsString(), QStringLiteral("(a b)"));
    EXPECT_EQ(stm->AsString(), text);

    // Rewriting the part drops the sub-statement and nothing after it.
    stm->Part->SetAsString(QStringLiteral("(z)"));
    // The tail after the part survives, and a new Sub is built from the replacement text.
    EXPECT_EQ(stm->AsString(), QStringLiteral("nest (z) tail\r\n"));
    ASSERT_TRUE(stm->Part->Sub);
    EXPECT_EQ(stm->Part->Sub->AsString(), QStringLiteral("z"));
    stm->Part->SetAsString(QStringLiteral("(y y)"));
    EXPECT_EQ(stm->AsString(), QStringLiteral("nest (y y) tail\r\n"));
    // OriginalSQL still holds the parsed text after both rewrites.
    EXPECT_EQ(stm->OriginalSQL()->AsString(), text);
}

} // namespace
