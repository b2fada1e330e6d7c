/*
 * Tests comma-separated statement part lists through a fixture that registers two list statement
 * keywords and parses a text to its end. Parameterized cases check the list text, each part's text
 * and that the statement text comes back unchanged. Rewrite cases replace one part or the whole
 * list, then check the statement, the list, its parts and that OriginalSQL still holds the parsed
 * text. Further tests cover the rule that PLIST must open with "(", the part stack while a part is
 * open, the placeholder left by an emptied list, the errors raised when tokens reach finished or
 * invalid parts, part creation, and token trimming.
 */
#include "ParserTestStatements.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace sqlparser;
using namespace sqlparser::testing;

namespace {

// Registers LIST and PLIST as keywords of ListStatement for the fixture's lifetime. The
// registrations are declared before the parser, so they are made before it is constructed and
// removed only after it is destroyed, since members are destroyed in reverse order.
struct ListFixture {
    ListFixture()
        : list(QStringLiteral("LIST"), StatementClassOf<ListStatement>()),
          plist(QStringLiteral("PLIST"), StatementClassOf<ListStatement>())
    {
    }
    // Feeds the whole text through the parser token by token until stEnd, so every part has
    // received its tokens. It then returns the current statement cast to ListStatement, which
    // assumes the text starts with LIST or PLIST.
    ListStatement* Parse(const QString& text)
    {
        parser.SetText(text);
        while (parser.TokenType() != stEnd)
            parser.NextToken();
        return static_cast<ListStatement*>(parser.CurrentStatement());
    }
    ScopedStatementClass list;
    ScopedStatementClass plist;
    TgaAdvancedSQLParser parser;
};

// Walks the node chain from the node after the Head sentinel up to Tail and collects each part's
// text. An empty list yields an empty vector.
std::vector<std::string> Parts(TgaSQLStatementPartList* list)
{
    std::vector<std::string> out;
    for (TdllNode* n = list->Head()->dllnNext; n != list->Tail(); n = n->dllnNext)
        out.push_back(static_cast<TgaSQLStatementPart*>(n->dllnData)->AsString().toStdString());
    return out;
}

// One parse case: the statement text, the expected text of the list alone, and the expected text
// of each part in order.
struct ListCase {
    const char* text;
    const char* listText;
    std::vector<std::string> parts;
};

// Lets gtest name a failing parameter by its SQL text instead of a byte dump.
void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.text;
}

class CommaLists : public ::testing::TestWithParam<ListCase> {};

TEST_P(CommaLists, PartsListTextAndRoundTrip)
{
    ListFixture f;
    const QString text = QString::fromUtf8(GetParam().text);
    ListStatement* stm = f.Parse(text);
    // ASSERT stops the test here if no list was built, because the following lines dereference it.
    ASSERT_TRUE(stm->List);
    EXPECT_EQ(stm->List->AsString().toStdString(), GetParam().listText);
    EXPECT_EQ(Parts(stm->List.get()), GetParam().parts);
    EXPECT_TRUE(stm->List->ParseComplete());
    // An empty stack shows that every part opened during the parse was closed again.
    EXPECT_TRUE(stm->StatementPartStack().empty());
    EXPECT_EQ(stm->AsString(), text);
}

INSTANTIATE_TEST_SUITE_P(
    WithAndWithoutParentheses, CommaLists,
    ::testing::Values(ListCase{"list a, b ,c", "a, b ,c", {"a", "b ", "c"}}, ListCase{"list a", "a", {"a"}},
                      ListCase{"list f(a, b), c", "f(a, b), c", {"f(a, b)", "c"}},
                      ListCase{"list ,a,,b /* x */", ",a,,b /* x */", {"a", "b /* x */"}},
                      ListCase{"list a,\r\n  b\r\n", "a,\r\n  b\r\n", {"a", "b\r\n"}},
                      ListCase{"plist (1, 2)", "(1, 2)", {"1", "2"}},
                      ListCase{"plist  /* c */ (1 , g(2, 3) ) tail", "(1 , g(2, 3) )", {"1 ", "g(2, 3) "}},
                      ListCase{"plist ()", "()", {}}, ListCase{"plist (a,)", "(a,)", {"a"}}));

// A PLIST whose list does not begin with "(" throws EgaSQLInvalidParseState during the parse. FAIL
// catches the case where no exception is raised.
TEST(PartList, ParenthesisedListMustOpenWithParenthesis)
{
    ListFixture f;
    try {
        f.Parse(QStringLiteral("plist x"));
        FAIL();
    } catch (const EgaSQLInvalidParseState& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Parenthes enclosed statement part list must start with \"(\""));
    }
}

TEST(PartList, PartStackFollowsOpenParts)
{
    ListFixture f;
    f.parser.SetText(QStringLiteral("list f(a, b"));
    // Stopping at the "(" of the unclosed call leaves the part for f( open, so it is the single
    // entry on the part stack.
    while (f.parser.TokenString() != QStringLiteral("("))
        f.parser.NextToken();
    auto* stm = static_cast<ListStatement*>(f.parser.CurrentStatement());
    ASSERT_EQ(stm->StatementPartStack().size(), 1u);
    EXPECT_EQ(stm->TopStatementPart(), stm->List->CurrentPart());
    // While that part is open, neither the statement nor the list may end.
    EXPECT_FALSE(stm->CanParseEnd());
    EXPECT_FALSE(stm->List->CanParseEnd());
    while (f.parser.TokenType() != stEnd)
        f.parser.NextToken();
    // At the end of the text, the unclosed call still becomes one part with its text as written,
    // and the stack is emptied.
    EXPECT_EQ(Parts(stm->List.get()), std::vector<std::string>{"f(a, b"});
    EXPECT_TRUE(stm->StatementPartStack().empty());
}

// One rewrite: which part to replace, the new text, and the expected statement text, list text and
// parts afterwards. name becomes the gtest case name through the lambda at the end of the
// instantiation.
struct RewriteCase {
    const char* name;
    const char* text;
    int part; // -1: the list itself
    const char* written;
    const char* statement;
    const char* listText;
    std::vector<std::string> parts;
};

class Rewrites : public ::testing::TestWithParam<RewriteCase> {};

// Parses, writes the new text into one part or into the list, then checks that the statement, list
// and parts show the write while OriginalSQL still returns the text as first parsed.
TEST_P(Rewrites, RewrittenInPlace)
{
    const RewriteCase& c = GetParam();
    ListFixture f;
    ListStatement* stm = f.Parse(QString::fromUtf8(c.text));
    TgaSQLStatementPartList* list = stm->List.get();
    if (c.part < 0) {
        list->SetAsString(QString::fromUtf8(c.written));
    } else {
        // Starts at the first real node after the Head sentinel and steps part times. Every case
        // keeps the index within the parsed parts.
        TdllNode* n = list->Head()->dllnNext;
        for (int i = 0; i < c.part; ++i)
            n = n->dllnNext;
        static_cast<TgaSQLStatementPart*>(n->dllnData)->SetAsString(QString::fromUtf8(c.written));
    }
    EXPECT_EQ(stm->AsString().toStdString(), c.statement);
    EXPECT_EQ(list->AsString().toStdString(), c.listText);
    EXPECT_EQ(Parts(list), c.parts);
    EXPECT_EQ(stm->OriginalSQL()->AsString(), QString::fromUtf8(c.text));
}

// Writing the last part of "a, b\r\n" drops the trailing "\r\n". A whole-list write leaves one
// blank after the list. In ParenList that blank joins the existing one before "tail", giving two.
// Writing an empty part keeps both commas around it ("a, , c").
INSTANTIATE_TEST_SUITE_P(
    PartsAndLists, Rewrites,
    ::testing::Values(
        RewriteCase{"MiddlePart", "list a, b, c", 1, "x y", "list a, x y, c", "a, x y, c", {"a", "x y", "c"}},
        RewriteCase{"FirstPart", "list a, b", 0, "(q)", "list (q), b", "(q), b", {"(q)", "b"}},
        RewriteCase{"LastPart", "list a, b\r\n", 1, "z", "list a, z", "a, z", {"a", "z"}},
        RewriteCase{"EmptyPart", "list a, b, c", 1, "", "list a, , c", "a, , c", {"a", "", "c"}},
        RewriteCase{"ListFromText", "list a, b\r\n", -1, "x,y", "list x,y ", "x,y ", {"x", "y "}},
        RewriteCase{"EmptyList", "list a, b\r\n", -1, "", "list ", "", {}},
        RewriteCase{
            "ParenList", "plist (1, 2) tail", -1, "(3,4,5)", "plist (3,4,5)  tail", "(3,4,5) ", {"3", "4", "5"}}),
    [](const auto& info) { return std::string(info.param.name); });

// With LIST, the whole "a tail" is the list. After it is emptied, one placeholder token marks its
// place, and a later write of "b" lands right after "list" with a trailing blank.
TEST(PartList, EmptyListKeepsPlaceholderAtItsPlace)
{
    ListFixture f;
    ListStatement* stm = f.Parse(QStringLiteral("list a tail"));
    stm->List->SetAsString(QString());
    TgaSQLTokenList* window = stm->List->TokenList();
    ASSERT_EQ(window->IsEmpty(), false);
    EXPECT_EQ(window->FirstToken()->TokenType(), stPlaceHolder);
    EXPECT_EQ(window->FirstToken(), window->LastToken());
    stm->List->SetAsString(QStringLiteral("b"));
    EXPECT_EQ(stm->AsString(), QStringLiteral("list b "));
}

// A completed part rejects further tokens with a parse-finished error that names its part class.
// The completed list rejects them the same way under its own class name.
TEST(PartList, FinishedAndInvalidPartsRejectTokens)
{
    ListFixture f;
    ListStatement* stm = f.Parse(QStringLiteral("list a, b"));
    auto* first = static_cast<TgaSQLStatementPart*>(stm->List->FirstItem());
    TgaSQLTokenObj* token = first->FirstToken();
    try {
        first->ExecuteTokenAdded(nullptr, token);
        FAIL();
    } catch (const EgaSQLInvalidParseState& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral(
                      "Cant \"ExecuteTokeAdded\": stament part parse finished, part parser class: \"NestingPart\""));
    }
    // The part is now both finished and invalid, and the message reports the invalid state.
    first->SetIsInvalid(true);
    try {
        first->ExecuteTokenAdded(nullptr, token);
        FAIL();
    } catch (const EgaSQLInvalidParseState& e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("Cant \"ExecuteTokeAdded\": stament part inavlid, part parser class: \"NestingPart\""));
    }
    try {
        stm->List->ExecuteTokenAdded(nullptr, token);
        FAIL();
    } catch (const EgaSQLInvalidParseState& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral(
                      "Cant \"ExecuteTokeAdded\": stament part parse finished, part parser class: \"TestPartList\""));
    }
}

// A part class that accepts only a number token as its first token, used to check how parts
// validate and take tokens.
class NumberPart : public TgaSQLStatementPart {
    TGA_CLASS(NumberPart)
public:
    using TgaSQLStatementPart::TgaSQLStatementPart;
    bool IsTokenValidAsFirst(const TgaSQLTokenObj* token) const override { return token->TokenType() == stNumber; }
};

// Builds parts by hand on a statement whose parse is still at its first token, to check creation
// and the first-token rule.
TEST(PartList, PartCreationAndTokenChecks)
{
    TgaAdvancedSQLParser p;
    p.SetText(QStringLiteral("merge 'x y' 1"));
    TgaCustomSQLStatement* stm = p.CurrentStatement();
    auto part = gaNew<NumberPart>(stm);
    // A new part begins at the statement's current token, so before any token is added its text is
    // "merge".
    EXPECT_EQ(part->AsString(), QStringLiteral("merge"));
    try {
        // "merge" is not a number, so the part rejects it. The exception carries both the part and
        // the token.
        part->ExecuteTokenAdded(nullptr, stm->CurrentToken());
        FAIL();
    } catch (const EgaSQLInvalidTokenEncountered& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral(
                      "Statement part parser \"NumberPart\" does not accept token \"merge\" in it's current state"));
        EXPECT_EQ(e.StatementPart(), part.get());
        EXPECT_EQ(e.Token(), stm->CurrentToken());
    }
    // Whitespace runs are tokens of their own, so two steps move from "merge" past the blank to
    // the quoted string.
    p.NextToken();
    p.NextToken();
    auto* stringToken = stm->CurrentToken();
    auto quoted = gaNew<NumberPart>(stm);
    try {
        quoted->ExecuteTokenAdded(nullptr, stringToken);
        FAIL();
    } catch (const EgaSQLInvalidTokenEncountered& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"'x y'\"")));
    }
    try {
        // This part began at "merge", so the string may be refused either as outside its range or
        // as not a number. The test accepts either message.
        part->ExecuteTokenAdded(nullptr, stringToken);
        FAIL();
    } catch (const EgaSQLParserException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Token beeing added is not part"))
                    || e.Message().contains(QStringLiteral("does not accept")));
    }
    // Two more steps reach "1", which a fresh NumberPart accepts.
    p.NextToken();
    p.NextToken();
    auto number = gaNew<NumberPart>(stm);
    number->ExecuteTokenAdded(nullptr, stm->CurrentToken());
    EXPECT_TRUE(number->ParseStarted());
    // Taking its first token pushes the part onto the statement's part stack, and completing it
    // pops it off again.
    EXPECT_EQ(stm->TopStatementPart(), number.get());
    number->SetParseComplete(true);
    EXPECT_EQ(number->AsString(), QStringLiteral("1"));
    EXPECT_EQ(stm->TopStatementPart(), nullptr);

    try {
        // A part cannot exist without an owning statement.
        gaNew<TgaSQLStatementPart>(nullptr);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Can't create statement part without owner statement"));
    }
    // A list built directly on the statement outside a parse is expected to raise an internal
    // error.
    EXPECT_THROW(gaNew<TgaSQLStatementPartList>(stm, &CreateStatementPart<NumberPart>), EgaSQLInternalError);
}

// "  a b  " yields five tokens: two blank runs, two words and the blank between them. Trimming
// delimiters from both ends leaves "a b". Tokenizing empty text leaves the holder empty, and an
// unclosed quote throws.
TEST(PartList, TrimAndTokenize)
{
    TgaSQLTokenHolderList holder(nullptr, true);
    TokenizeSQLText(QStringLiteral("  a b  "), &holder);
    EXPECT_EQ(holder.Count(), 5);
    TrimTokenList(&holder, true, TokenSet({stDelimitier}));
    EXPECT_EQ(holder.AsString(), QStringLiteral("a b"));
    TokenizeSQLText(QString(), &holder);
    EXPECT_TRUE(holder.IsEmpty());
    EXPECT_THROW(TokenizeSQLText(QStringLiteral("'open"), &holder), Exception);
}

} // namespace
