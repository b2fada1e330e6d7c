/*
 * Tests for how TgaBasicSQLParser splits text into tokens. Scan collects each token's kind and
 * text up to and including stEnd, and Rebuild puts the quotes and the ':' of parameters back so
 * the token texts can be compared with the input. A table of cases checks both for each input.
 * Separate tests cover an unclosed quote, extra symbol-quote items, the token callback with
 * SetText and SetSQLText, and a far-east locale set through the global TgaSQLLocale::SetCurrent.
 */
#include "SQL_Parser/BasicSQLParser.h"
#include "SQL_Parser/Exceptions.h"
#include "SQL_Parser/SQLLocale.h"
#include <gtest/gtest.h>
#include <string_view>
#include <vector>

using namespace sqlparser;

namespace {

// Pairs a token's kind and text so whole token lists compare with EXPECT_EQ and print through the
// operator<< below.
struct Tok {
    TSQLToken kind;
    QString text;
    bool operator==(const Tok& o) const { return kind == o.kind && text == o.text; }
};

std::ostream& operator<<(std::ostream& os, const Tok& t)
{
    return os << SQLTokenName(t.kind) << " «" << t.text.toStdString() << "»";
}

std::vector<Tok> Scan(const QString& text)
{
    TgaBasicSQLParser p;
    std::vector<Tok> out;
    p.SetText(text);
    // An unchanged text is not rescanned (see the SameTextScansOnce test), so for the empty text
    // Reset is what puts the parser on its first token.
    if (text.isEmpty())
        p.Reset();
    for (;;) {
        // Pushed before the stEnd check, so every list ends with the end token and its empty text,
        // which KindsTextsAndRoundTrip appends to the expected list.
        out.push_back({p.TokenType(), p.TokenString()});
        if (p.TokenType() == stEnd)
            break;
        p.NextToken();
    }
    return out;
}

// The text rebuilt from the tokens as written.
QString Rebuild(const QString& text)
{
    TgaBasicSQLParser p;
    QString out;
    p.SetText(text);
    while (p.TokenType() != stEnd) {
        QString t = p.TokenString();
        // Quoted tokens come without their quotes, so they are added back; e.g. 'it''s' scans as
        // the strings "it" and "s", and rebuilding each with its quotes gives back 'it''s'.
        if (p.TokenQuoted())
            t = p.StartQuote() + t + p.EndQuote();
        // Prepended after the quotes are restored, so the parameter :"a b" comes back as :"a b"
        // and not as ":a b" in quotes.
        if (p.TokenType() == stParameter)
            t.prepend(u':');
        out += t;
        p.NextToken();
    }
    return out;
}

struct ScanCase {
    std::u16string_view text;
    std::vector<Tok> tokens; // stEnd left out
};

// Lets gtest show a failing case by its input text rather than by the bytes of the struct.
void PrintTo(const ScanCase& c, std::ostream* os)
{
    *os << QString::fromUtf16(c.text.data(), qsizetype(c.text.size())).toStdString();
}

class TokenizerTable : public ::testing::TestWithParam<ScanCase> {};

TEST_P(TokenizerTable, KindsTextsAndRoundTrip)
{
    const ScanCase& c = GetParam();
    // The length is passed explicitly so the case with an embedded NUL keeps its third character;
    // S reads only up to the terminator and would drop it.
    const QString text = QString::fromUtf16(c.text.data(), qsizetype(c.text.size()));
    std::vector<Tok> expected = c.tokens;
    expected.push_back({stEnd, QString()});
    EXPECT_EQ(Scan(text), expected);
    EXPECT_EQ(Rebuild(text), text);
}

const QString S(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// The cases pin down decisions made on a token's first character. An unclosed block comment runs
// to the end, a lone or doubled ':' yields an empty parameter or a ':' symbol, digits may take
// '-', '+' and several periods, and '<' and '>' never join with '='.
INSTANTIATE_TEST_SUITE_P(
    FirstCharacterRules, TokenizerTable,
    ::testing::Values(
        ScanCase{u"", {}}, ScanCase{u" \t\r\n x", {{stDelimitier, S(u" \t\r\n ")}, {stSymbol, S(u"x")}}},
        ScanCase{u"select a,b from t -- x\r\n",
                 {{stSymbol, S(u"select")},
                  {stDelimitier, S(u" ")},
                  {stSymbol, S(u"a")},
                  {stComma, S(u",")},
                  {stSymbol, S(u"b")},
                  {stDelimitier, S(u" ")},
                  {stSymbol, S(u"from")},
                  {stDelimitier, S(u" ")},
                  {stSymbol, S(u"t")},
                  {stDelimitier, S(u" ")},
                  {stComment, S(u"-- x")},
                  {stDelimitier, S(u"\r\n")}}},
        ScanCase{u"// line\nx", {{stComment, S(u"// line")}, {stDelimitier, S(u"\n")}, {stSymbol, S(u"x")}}},
        ScanCase{u"/* a */b", {{stComment, S(u"/* a */")}, {stSymbol, S(u"b")}}},
        ScanCase{u"/*/b", {{stComment, S(u"/*/")}, {stSymbol, S(u"b")}}},
        ScanCase{u"/**/x/* * */", {{stComment, S(u"/**/")}, {stSymbol, S(u"x")}, {stComment, S(u"/* * */")}}},
        ScanCase{u"/* a", {{stComment, S(u"/* a")}}},
        ScanCase{u"a/b", {{stSymbol, S(u"a")}, {stOther, S(u"/")}, {stSymbol, S(u"b")}}},
        ScanCase{u"x/", {{stSymbol, S(u"x")}, {stOther, S(u"/")}}},
        ScanCase{u"\"My Table\"", {{stQuotedSymbol, S(u"My Table")}}},
        ScanCase{u"'abc' 'it''s'",
                 {{stString, S(u"abc")}, {stDelimitier, S(u" ")}, {stString, S(u"it")}, {stString, S(u"s")}}},
        ScanCase{u":name", {{stParameter, S(u"name")}}}, ScanCase{u":\"a b\"", {{stParameter, S(u"a b")}}},
        ScanCase{u": x", {{stParameter, QString()}, {stDelimitier, S(u" ")}, {stSymbol, S(u"x")}}},
        ScanCase{u":,", {{stParameter, QString()}, {stComma, S(u",")}}}, ScanCase{u":", {{stParameter, QString()}}},
        ScanCase{u"::a", {{stSymbol, S(u":")}, {stParameter, S(u"a")}}},
        ScanCase{u"1e+5 12.50 1-2 1.2.3 .5",
                 {{stNumber, S(u"1e+5")},
                  {stDelimitier, S(u" ")},
                  {stNumber, S(u"12.50")},
                  {stDelimitier, S(u" ")},
                  {stNumber, S(u"1-2")},
                  {stDelimitier, S(u" ")},
                  {stNumber, S(u"1.2.3")},
                  {stDelimitier, S(u" ")},
                  {stPeriod, S(u".")},
                  {stNumber, S(u"5")}}},
        ScanCase{u"a.b", {{stSymbol, S(u"a")}, {stPeriod, S(u".")}, {stSymbol, S(u"b")}}},
        ScanCase{u"x-1", {{stSymbol, S(u"x")}, {stOther, S(u"-")}, {stNumber, S(u"1")}}},
        ScanCase{u"(a)=,",
                 {{stLParen, S(u"(")}, {stSymbol, S(u"a")}, {stRParen, S(u")")}, {stEQ, S(u"=")}, {stComma, S(u",")}}},
        ScanCase{u"<>>=", {{stOther, S(u"<")}, {stOther, S(u">")}, {stOther, S(u">")}, {stEQ, S(u"=")}}},
        ScanCase{u"$x _x1 #x",
                 {{stSymbol, S(u"$x")},
                  {stDelimitier, S(u" ")},
                  {stSymbol, S(u"_x1")},
                  {stDelimitier, S(u" ")},
                  {stOther, S(u"#")},
                  {stSymbol, S(u"x")}}},
        ScanCase{u"a\"b", {{stSymbol, S(u"a\"b")}}}, ScanCase{u"żółw", {{stSymbol, S(u"żó")}, {stSymbol, S(u"łw")}}},
        ScanCase{u"\u02D9a \u02DAa",
                 {{stSymbol, S(u"\u02D9a")}, {stDelimitier, S(u" ")}, {stOther, S(u"\u02DA")}, {stSymbol, S(u"a")}}},
        ScanCase{std::u16string_view(u"a\u0000b", 3),
                 {{stSymbol, S(u"a")}, {stDelimitier, QString(QChar(u'\0'))}, {stSymbol, S(u"b")}}},
        ScanCase{u"- -", {{stOther, S(u"-")}, {stDelimitier, S(u" ")}, {stOther, S(u"-")}}}));

TEST(Tokenizer, UnclosedQuoteRaisesAndScanningEnds)
{
    TgaBasicSQLParser p;
    p.SetText(S(u"x 'abc"));
    // SetText has already scanned "x", so the first NextToken gives the space in front of the
    // quote.
    ASSERT_EQ(p.NextToken(), stDelimitier);
    try {
        p.NextToken();
        FAIL() << "no exception";
    } catch (const EgaSQLParserException&) {
        // This handler comes before the base-class handler, so the test fails if the
        // unclosed-quote error is thrown as the parser exception subclass.
        FAIL() << "wrong class";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), S(u"No end quote (') found in SQL text for start quote (')"));
    }
    // After the failure the previous kind stays but its text is emptied, and scanning ends: the
    // next token is stEnd, and asking for one past it throws EAbort.
    EXPECT_EQ(p.TokenType(), stDelimitier);
    EXPECT_TRUE(p.TokenString().isEmpty());
    EXPECT_EQ(p.NextToken(), stEnd);
    EXPECT_THROW(p.NextToken(), EAbort);
    EXPECT_EQ(p.TokenType(), stEnd);
}

TEST(Tokenizer, UnknownQuoteTypeAndParameterWithoutQuoteItem)
{
    TgaBasicSQLParser p;
    // A new item has no quote type yet, and SetText rejects it at once; the test then gives it
    // qtSymbol and scans again.
    TgaSQLQuoteInfoItem* item = p.SymbolQuotes()->Add();
    item->StartDelimitier = QChar(u'[');
    item->EndDelimitier = QChar(u']');
    try {
        p.SetText(S(u"[a]"));
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), S(u"The type of quote [<text>] is unknown"));
    }
    item->QuotedIdentifierType = qtSymbol;
    p.SetText(S(u"[a b]"));
    EXPECT_EQ(p.TokenType(), stQuotedSymbol);
    EXPECT_EQ(p.TokenString(), S(u"a b"));
    EXPECT_EQ(p.StartQuote(), QChar(u'['));
    EXPECT_EQ(p.EndQuote(), QChar(u']'));

    // Clearing the list also removes the default apostrophe quote. The parameter therefore stays
    // empty, and the apostrophe then comes through as stOther.
    p.SymbolQuotes()->Clear();
    p.SetText(S(u":'x'"));
    EXPECT_EQ(p.TokenType(), stParameter);
    EXPECT_TRUE(p.TokenString().isEmpty());
    EXPECT_EQ(p.NextToken(), stOther);
}

TEST(Tokenizer, SameTextScansOnceAndSQLTextAddsLineBreaks)
{
    TgaBasicSQLParser p;
    int tokens = 0;
    p.SetOnTokenParsed([&](TgaBasicSQLParser* sender) {
        EXPECT_EQ(sender, &p);
        ++tokens;
    });
    p.SetText(S(u"a b"));
    p.SetText(S(u"a b"));
    // There is only one call: SetText scans just the first token, and the second, identical text
    // scans nothing.
    EXPECT_EQ(tokens, 1);
    p.SetSQLText({S(u"select 1"), S(u"from t")});
    // Every line, the last included, gets a CR LF, and the text is scanned up to its first token.
    EXPECT_EQ(p.Text(), S(u"select 1\r\nfrom t\r\n"));
    EXPECT_EQ(p.TokenString(), S(u"select"));
}

TEST(Tokenizer, QuotedStartIsSymbolOnlyWhereNoEarlierRuleClaimsIt)
{
    TgaBasicSQLParser p;
    TgaSQLQuoteInfoItem* item = p.SymbolQuotes()->Insert(0);
    // 'a' is made a string quote at the front of the list, yet "abca" stays a single symbol, so a
    // letter is claimed by the symbol rule before any quote rule is tried.
    item->StartDelimitier = item->EndDelimitier = QChar(u'a');
    item->QuotedIdentifierType = qtString;
    p.SetText(S(u"abca"));
    EXPECT_EQ(p.TokenType(), stSymbol);
    EXPECT_EQ(p.TokenString(), S(u"abca"));
}

class FarEastLocale : public TgaSQLLocale {
public:
    bool IsFarEast() const override { return true; }
    int PrimaryLanguage() const override { return LangJapanese; }
    bool IsLeadByte(unsigned char b) const override { return b == 0x81; }
};

TEST(Tokenizer, FarEastSymbols)
{
    // The locale is process-wide. The Restore destructor resets it on any exit from the test body,
    // so later tests scan with the default locale.
    TgaSQLLocale::SetCurrent(std::make_shared<FarEastLocale>());
    struct Restore {
        ~Restore() { TgaSQLLocale::SetCurrent(nullptr); }
    } restore;
    // Katakana-range low bytes continue a symbol; U+00E9 does not.
    EXPECT_EQ(Scan(S(u"a\u00B1\u30B1b c")).front(), (Tok{stSymbol, S(u"a\u00B1\u30B1b")}));
    // The symbol stops before U+00E9 and keeps only "a".
    EXPECT_EQ(Scan(S(u"a\u00E9")).front(), (Tok{stSymbol, S(u"a")}));
    // A lead byte takes the next character with it, and never past the end.
    EXPECT_EQ(Scan(S(u"a\u0081(b")).front(), (Tok{stSymbol, S(u"a\u0081(b")}));
    // The lead byte at the very end is kept and nothing is read beyond the text.
    EXPECT_EQ(Scan(S(u"a\u0081")).front(), (Tok{stSymbol, S(u"a\u0081")}));
}

} // namespace
