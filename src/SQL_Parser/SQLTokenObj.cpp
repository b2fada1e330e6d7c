/*
 * Implements the token object: it rebuilds a token's written form, copies token data from the
 * basic scanner or from explicit values, tests for a symbol while ignoring ASCII case, and makes
 * the synthetic delimiter, placeholder and sub-statement end tokens. Case folding touches only a
 * to z, so letters outside ASCII must match exactly.
 */
#include "SQL_Parser/SQLTokenObj.h"
#include "SQL_Parser/BasicSQLParser.h"

namespace sqlparser {

bool SameTextAscii(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        // Subtracting 32 maps a–z onto A–Z. For example, "select" and "SELECT" compare equal,
        // while "é" and "É" do not.
        if (x >= u'a' && x <= u'z')
            x -= 32;
        if (y >= u'a' && y <= u'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

void TgaSQLTokenObj::AppendTokenAsString(QString& out) const
{
    // A parameter gets back its ":" prefix and a quoted token gets its own opening and closing
    // quotes. For example, a parameter with the text id is written as ":id".
    if (FTokenType == stParameter)
        out += u':';
    if (FTokenQuoted) {
        out += FStartQuote;
        out += FTokenString;
        out += FEndQuote;
    } else {
        out += FTokenString;
    }
}

QString TgaSQLTokenObj::TokenAsString() const
{
    // A plain unquoted token returns its stored string without building a new one.
    if (FTokenType != stParameter && !FTokenQuoted)
        return FTokenString;
    QString out;
    AppendTokenAsString(out);
    return out;
}

void TgaSQLTokenObj::AssignTokenInfo(const TgaBasicSQLParser& parser)
{
    FTokenType = parser.TokenType();
    FTokenString = parser.TokenString();
    FStartQuote = parser.StartQuote();
    FEndQuote = parser.EndQuote();
    FTokenQuoted = parser.TokenQuoted();
}

void TgaSQLTokenObj::SetTokenInfo(const QString& text, TSQLToken tokenType, bool quoted, QChar startQuote,
                                  QChar endQuote)
{
    FTokenString = text;
    FTokenType = tokenType;
    FTokenQuoted = quoted;
    FStartQuote = startQuote;
    FEndQuote = endQuote;
}

bool TgaSQLTokenObj::TokenSymbolIs(const QString& s) const
{
    return FTokenType == stSymbol && SameTextAscii(FTokenString, s);
}

bool TgaSQLTokenObj::TokenSymbolIs(const char* s) const
{
    if (FTokenType != stSymbol)
        return false;
    const qsizetype n = FTokenString.size();
    const QChar* text = FTokenString.constData();
    // Walks the token text and the C string together and fails as soon as the C string ends early.
    // A longer C string fails on the final check, so the symbol "AS" does not match "ASC".
    for (qsizetype i = 0; i < n; ++i, ++s) {
        char16_t x = text[i].unicode();
        if (x >= u'a' && x <= u'z')
            x -= 32;
        char y = *s;
        if (y >= 'a' && y <= 'z')
            y -= 32;
        if (!y || x != char16_t(y))
            return false;
    }
    return *s == 0;
}

std::unique_ptr<TgaSQLTokenObj> TgaSQLTokenObj::CreateDelimitier()
{
    auto t = std::make_unique<TgaSQLTokenObj>();
    // The delimiter is a single space and is not quoted.
    t->SetTokenInfo(QStringLiteral(" "), stDelimitier, false, QChar(u'\0'), QChar(u'\0'));
    return t;
}

std::unique_ptr<TgaSQLTokenObj> TgaSQLTokenObj::CreatePlaceHolder()
{
    auto t = std::make_unique<TgaSQLTokenObj>();
    t->SetTokenInfo(QString(), stPlaceHolder, false, QChar(u'\0'), QChar(u'\0'));
    return t;
}

std::unique_ptr<TgaSQLTokenObj> TgaSQLTokenObj::CreateSubStatementEnd()
{
    auto t = std::make_unique<TgaSQLTokenObj>();
    t->SetTokenInfo(QString(), stSubStatementEnd, false, QChar(u'\0'), QChar(u'\0'));
    return t;
}

} // namespace sqlparser
