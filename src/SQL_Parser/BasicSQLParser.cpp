/*
 * Implements the tokenizer. NextToken looks at the character at the scan position, and the one
 * after it, to pick a Scan routine, which moves FCurrentPos past the token. NextToken then stores
 * the kind, the bounds and the text and calls DoOnTokenParsed. Character classes come from
 * 256-entry tables built at compile time, and characters above 255 fall outside them. Locale data
 * read on each Reset can switch symbol scanning to a far-east mode, where a lead byte takes two
 * units.
 */
#include "SQL_Parser/BasicSQLParser.h"
#include "SQL_Parser/Exceptions.h"
#include "SQL_Parser/SQLLocale.h"
#include <array>

namespace sqlparser {

namespace {

using CharTable = std::array<bool, 256>;

// Evaluated at compile time. The captureless lambdas below convert to the function pointer.
constexpr CharTable MakeTable(bool (*test)(int))
{
    CharTable t{};
    for (int c = 0; c < 256; ++c)
        t[std::size_t(c)] = test(c);
    return t;
}

constexpr bool IsLetter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Characters that may continue an unquoted symbol. '"' and '$' are included, so a"b scans as one
// symbol.
constexpr CharTable kSymbolNext = MakeTable(
    [](int c) { return c == '"' || c == '$' || (c >= '0' && c <= '9') || IsLetter(c) || c == '_' || c >= 0x7F; });
constexpr CharTable kSymbolNextFarEast = MakeTable(
    [](int c) { return c == '"' || c == '$' || (c >= '0' && c <= '9') || IsLetter(c) || c == '_'; });
// Lenient on purpose or not, both "1e+5" and "1-2" scan as one number token each.
constexpr CharTable kNumberNext = MakeTable(
    [](int c) { return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'E' || c == 'e'; });

bool StartsSymbol(char16_t c)
{
    // Digits and '"' can continue a symbol but cannot start one.
    return c == u'$' || IsLetter(c) || c == u'_' || (c >= 0x7F && c <= 0x2D9);
}

bool InTable(const CharTable& table, char16_t c)
{
    // Characters from 256 up are never in a table, so they end a number and a normal-mode symbol.
    return c < 256 && table[c];
}

} // namespace

const char* SQLTokenName(TSQLToken token)
{
    static const char* const names[] = {"stSymbol",    "stQuotedSymbol", "stString",          "stDelimitier",
                                        "stParameter", "stNumber",       "stComment",         "stComma",
                                        "stPeriod",    "stEQ",           "stLParen",          "stRParen",
                                        "stOther",     "stPlaceHolder",  "stSubStatementEnd", "stEnd"};
    // Indexed by the enum value. The names follow the enum order and the index is not
    // range-checked.
    return names[token];
}

TgaBasicSQLParser::TgaBasicSQLParser() : FSymbolQuotes(this)
{
    // Default quote kinds: double quotes give a quoted symbol, apostrophes a string.
    TgaSQLQuoteInfoItem* dq = FSymbolQuotes.Add();
    dq->StartDelimitier = dq->EndDelimitier = QChar(u'"');
    dq->QuotedIdentifierType = qtSymbol;
    TgaSQLQuoteInfoItem* ap = FSymbolQuotes.Add();
    ap->StartDelimitier = ap->EndDelimitier = QChar(u'\'');
    ap->QuotedIdentifierType = qtString;
}

TgaBasicSQLParser::~TgaBasicSQLParser() = default;

void TgaBasicSQLParser::SetSQLText(const QStringList& lines)
{
    FSQLText = lines;
    SQLTextChanged();
}

void TgaBasicSQLParser::SQLTextChanged()
{
    QString text;
    // Each line gets CR LF, the last one included. For example, {"SELECT 1"} becomes "SELECT
    // 1\r\n".
    for (const QString& line : FSQLText) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    SetText(text);
}

void TgaBasicSQLParser::SetText(const QString& text)
{
    // Setting the same text keeps the scan position and the current token.
    if (text == FText)
        return;
    FText = text;
    // FBuf points into FText's UTF-16 data, so it has to be re-pointed whenever FText changes.
    FBuf = reinterpret_cast<const char16_t*>(FText.utf16());
    Reset();
}

void TgaBasicSQLParser::ReadLocale()
{
    const TgaSQLLocale& locale = TgaSQLLocale::Current();
    FFarEast = locale.IsFarEast();
    FJapanese = locale.PrimaryLanguage() == TgaSQLLocale::LangJapanese;
    // The lead-byte table stays all false outside far-east locales.
    FLeadBytes.reset();
    if (FFarEast) {
        for (int b = 0; b < 256; ++b)
            FLeadBytes[std::size_t(b)] = locale.IsLeadByte(static_cast<unsigned char>(b));
    }
}

void TgaBasicSQLParser::Reset()
{
    FBuf = reinterpret_cast<const char16_t*>(FText.utf16());
    ReadLocale();
    FSourcePtr = 0;
    FCurrentPos = 0;
    // Clearing a stEnd left from earlier text keeps NextToken from throwing. The first token is
    // scanned right away, so DoOnTokenParsed fires during Reset.
    FToken = stSymbol;
    NextToken();
}

void TgaBasicSQLParser::DoOnTokenParsed()
{
    if (FOnTokenParsed)
        FOnTokenParsed(this);
}

TSQLToken TgaBasicSQLParser::NextToken()
{
    // Once stEnd has been returned, another call throws EAbort, so callers must stop at stEnd.
    if (FToken == stEnd)
        throw EAbort();
    FTokenString.clear();
    FTokenQuoted = false;
    FStartQuote = FEndQuote = QChar(u' ');
    FTokenStart = FSourcePtr;
    // -1 means the token ends where scanning stops. ScanQuoted sets it earlier so that the end
    // quote is left out.
    FTokenEnd = -1;
    FCurrentPos = FSourcePtr;

    TSQLToken kind;
    const qsizetype size = FText.size();
    if (FCurrentPos >= size) {
        kind = stEnd;
    } else {
        const char16_t c = FBuf[FCurrentPos];
        // At returns 0 past the end, so the lookahead is valid on the last character.
        const char16_t n = At(FCurrentPos + 1);
        try {
            // The order of the checks matters. ':' is tested before StartsSymbol, and a single '-'
            // or '/' falls through to ScanOther.
            if (c <= 0x20)
                kind = ScanBlanks();
            else if (c == u'(' || c == u')' || c == u',' || c == u'.' || c == u'=')
                kind = ScanSpecialChar();
            else if (c == u'/')
                kind = n == u'*' ? ScanComment(true) : n == u'/' ? ScanComment(false) : ScanOther();
            else if (c >= u'0' && c <= u'9')
                kind = ScanNumber();
            else if (c == u':')
                kind = n == u':' ? ScanSymbol() : ScanParameter();
            else if (StartsSymbol(c))
                kind = ScanSymbol();
            else if (c == u'-' && n == u'-')
                kind = ScanComment(false);
            else if (FSymbolQuotes.FindStart(c))
                kind = ScanQuoted();
            else
                kind = ScanOther();
        } catch (const Exception&) {
            // The failed token is dropped and scanning goes on at the end of
            // the text, so a caller that tries again is not stuck here.
            FTokenString.clear();
            FTokenQuoted = false;
            FStartQuote = FEndQuote = QChar(u' ');
            FSourcePtr = size;
            throw;
        }
    }
    FToken = kind;
    FSourcePtr = FCurrentPos;
    if (FTokenEnd < 0)
        FTokenEnd = FCurrentPos;
    // For quoted tokens the text leaves out the quotes, and for parameters it starts after the
    // ':'.
    FTokenString = QString(reinterpret_cast<const QChar*>(FBuf + FTokenStart), FTokenEnd - FTokenStart);
    DoOnTokenParsed();
    return FToken;
}

TSQLToken TgaBasicSQLParser::ScanBlanks()
{
    const qsizetype size = FText.size();
    // A whole run of characters up to 0x20 becomes one token, so "  \r\n\t" is a single
    // stDelimitier.
    while (FCurrentPos < size && FBuf[FCurrentPos] <= 0x20)
        ++FCurrentPos;
    return stDelimitier;
}

TSQLToken TgaBasicSQLParser::ScanSpecialChar()
{
    const char16_t c = FBuf[FCurrentPos++];
    switch (c) {
    case u'(': return stLParen;
    case u')': return stRParen;
    case u',': return stComma;
    case u'.': return stPeriod;
    // Given the dispatch in NextToken, this case is reached only for '='.
    default: return stEQ;
    }
}

TSQLToken TgaBasicSQLParser::ScanOther()
{
    ++FCurrentPos;
    return stOther;
}

TSQLToken TgaBasicSQLParser::ScanNumber()
{
    const qsizetype size = FText.size();
    ++FCurrentPos;
    while (FCurrentPos < size && InTable(kNumberNext, FBuf[FCurrentPos]))
        ++FCurrentPos;
    return stNumber;
}

TSQLToken TgaBasicSQLParser::ScanComment(bool block)
{
    const qsizetype size = FText.size();
    const qsizetype openStar = FCurrentPos + 1;
    // Skips the two opening characters. An unterminated block comment runs to the end of the text.
    FCurrentPos += 2;
    if (block) {
        for (qsizetype i = openStar; i + 1 < size; ++i) {
            if (FBuf[i] == u'*' && FBuf[i + 1] == u'/') {
                FCurrentPos = i + 2;
                return stComment;
            }
        }
        FCurrentPos = size;
        return stComment;
    }
    // A line comment stops before CR or LF, so the line break starts the next blank token.
    while (FCurrentPos < size && FBuf[FCurrentPos] != u'\r' && FBuf[FCurrentPos] != u'\n')
        ++FCurrentPos;
    return stComment;
}

TSQLToken TgaBasicSQLParser::ScanParameter()
{
    const qsizetype size = FText.size();
    ++FCurrentPos;
    // The name starts after ':', so ":id" gives "id". A ':' that is last, or followed by a blank
    // or a comma, gives an empty name.
    FTokenStart = FCurrentPos;
    if (FCurrentPos >= size)
        return stParameter;
    const char16_t n = FBuf[FCurrentPos];
    if (n <= 0x20 || n == u',')
        return stParameter;
    if (n == u'"' || n == u'\'') {
        // A quote without a quote item leaves the name empty.
        if (FSymbolQuotes.FindStart(n))
            ScanQuoted();
        return stParameter;
    }
    ScanSymbol();
    return stParameter;
}

TSQLToken TgaBasicSQLParser::ScanQuoted()
{
    const char16_t c = FBuf[FCurrentPos];
    const TgaSQLQuoteInfoItem* item = FSymbolQuotes.FindStart(c);
    // An exception from here passes through NextToken's catch, which moves the scan to the end of
    // the text.
    if (item->QuotedIdentifierType == qtUnknown)
        throw Exception(gaFormat(QStringLiteral("The type of quote %s<text>%s is unknown"),
                                 {QString(item->StartDelimitier), QString(item->EndDelimitier)}));
    // Only the low 8 bits of the end delimiter are compared against the text.
    const char16_t endQuote = item->EndDelimitier.unicode() & 0xFF;
    const qsizetype size = FText.size();
    FStartQuote = QChar(c);
    ++FCurrentPos;
    FTokenStart = FCurrentPos;
    while (FCurrentPos < size && FBuf[FCurrentPos] != endQuote)
        ++FCurrentPos;
    // A missing end quote throws, and NextToken then skips the rest of the text.
    if (FCurrentPos >= size)
        throw Exception(gaFormat(QStringLiteral("No end quote (%s) found in SQL text for start quote (%s)"),
                                 {QString(item->EndDelimitier), QString(item->StartDelimitier)}));
    FEndQuote = QChar(FBuf[FCurrentPos]);
    FTokenEnd = FCurrentPos;
    ++FCurrentPos;
    FTokenQuoted = true;
    return item->QuotedIdentifierType == qtSymbol ? stQuotedSymbol : stString;
}

bool TgaBasicSQLParser::IsKatakanaByte(char16_t c) const
{
    const unsigned low = c & 0xFF;
    // Only the low byte is tested, and only when the locale's language is Japanese.
    return FJapanese && low >= 0xA1 && low <= 0xDF;
}

TSQLToken TgaBasicSQLParser::ScanSymbol()
{
    const qsizetype size = FText.size();
    ++FCurrentPos;
    if (!FFarEast) {
        while (FCurrentPos < size && InTable(kSymbolNext, FBuf[FCurrentPos]))
            ++FCurrentPos;
        return stSymbol;
    }
    // In far-east mode a lead byte takes itself and the next unit. The step is clamped so a lead
    // byte in the last position stops at the end of the text.
    while (FCurrentPos < size) {
        const char16_t c = FBuf[FCurrentPos];
        if (InTable(kSymbolNextFarEast, c) || IsKatakanaByte(c))
            ++FCurrentPos;
        else if (c <= 0xFF && FLeadBytes[c])
            FCurrentPos = std::min(FCurrentPos + 2, size);
        else
            break;
    }
    return stSymbol;
}

} // namespace sqlparser
