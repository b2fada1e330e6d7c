// One token of a statement.
#pragma once
#include "SQL_Parser/FixedPool.h"
#include "SQL_Parser/GaObject.h"
#include "SQL_Parser/SQLToken.h"
#include <QString>
#include <cstdint>
#include <memory>

namespace sqlparser {

class TgaBasicSQLParser;

// A set of token kinds.
using TSQLTokenSet = std::uint32_t;
// Each kind sets the bit at its enum position. For example, {stComma, stPeriod} sets bits 7 and 8,
// which gives 384. A 32-bit set covers the 16 token kinds.
constexpr TSQLTokenSet TokenSet(std::initializer_list<TSQLToken> kinds)
{
    TSQLTokenSet set = 0;
    for (TSQLToken k : kinds)
        set |= TSQLTokenSet(1) << k;
    return set;
}
constexpr bool InTokenSet(TSQLTokenSet set, TSQLToken kind)
{
    return (set >> kind) & 1u;
}

class TgaSQLTokenObj : public TgaObject {
    TGA_CLASS(TgaSQLTokenObj)
public:
    TgaSQLTokenObj() = default;
    // Each new and delete of a token object goes through the pool for this type, so a token must
    // be freed with delete of this class and not through any other allocator.
    static void* operator new(std::size_t size) { return PoolAllocate<TgaSQLTokenObj>(size); }
    static void operator delete(void* p, std::size_t size) { PoolFree<TgaSQLTokenObj>(p, size); }

    QChar EndQuote() const { return FEndQuote; }
    QChar StartQuote() const { return FStartQuote; }
    bool TokenQuoted() const { return FTokenQuoted; }
    const QString& TokenString() const { return FTokenString; }
    TSQLToken TokenType() const { return FTokenType; }
    // The token as written: quotes restored, ":" before a parameter.
    QString TokenAsString() const;
    void AppendTokenAsString(QString& out) const;

    void AssignTokenInfo(const TgaBasicSQLParser& parser);
    void SetTokenInfo(const QString& text, TSQLToken tokenType, bool quoted, QChar startQuote, QChar endQuote);
    bool TokenSymbolIs(const QString& s) const;
    bool TokenSymbolIs(const char* s) const; // a word of ASCII letters

    static std::unique_ptr<TgaSQLTokenObj> CreateDelimitier();
    static std::unique_ptr<TgaSQLTokenObj> CreatePlaceHolder();
    static std::unique_ptr<TgaSQLTokenObj> CreateSubStatementEnd();

private:
    QChar FEndQuote = QChar(u'\0');
    QChar FStartQuote = QChar(u'\0');
    bool FTokenQuoted = false;
    QString FTokenString;
    // A default token is an empty, unquoted symbol with both quote characters set to '\0'.
    TSQLToken FTokenType = stSymbol;
};

// Compares ignoring the case of A to Z only.
bool SameTextAscii(const QString& a, const QString& b);

} // namespace sqlparser
