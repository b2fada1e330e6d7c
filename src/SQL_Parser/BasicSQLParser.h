// The SQL tokenizer: cuts a text into tokens, one per NextToken, keeping
// every character (blanks and comments are tokens too).
#pragma once
#include "SQL_Parser/GaObject.h"
#include "SQL_Parser/QuoteInfo.h"
#include "SQL_Parser/SQLToken.h"
#include <QString>
#include <QStringList>
#include <bitset>
#include <functional>

namespace sqlparser {

// Subclasses read the protected scanning state directly. FSourcePtr is where the next token
// starts, FCurrentPos is the cursor while a token is scanned, and FTokenStart and FTokenEnd are
// the bounds copied into FTokenString.
class TgaBasicSQLParser : public TgaObject {
    TGA_CLASS(TgaBasicSQLParser)
public:
    using TNotifyEvent = std::function<void(TgaBasicSQLParser* sender)>;

    TgaBasicSQLParser();
    ~TgaBasicSQLParser() override;

    virtual void DoOnTokenParsed();
    // SetText calls this virtually, so a subclass override runs before the first token of new text
    // is scanned.
    virtual void Reset();
    // Returns the kind of the token just scanned, and throws EAbort when called again after stEnd.
    TSQLToken NextToken();

    const QStringList& SQLText() const { return FSQLText; }
    void SetSQLText(const QStringList& lines);
    const QString& Text() const { return FText; }
    void SetText(const QString& text);
    TgaSQLQuoteInfoCollection* SymbolQuotes() { return &FSymbolQuotes; }
    void SetSymbolQuotes(const TgaSQLQuoteInfoCollection& quotes) { FSymbolQuotes.Assign(quotes); }
    const TNotifyEvent& OnTokenParsed() const { return FOnTokenParsed; }
    void SetOnTokenParsed(TNotifyEvent handler) { FOnTokenParsed = std::move(handler); }

    TSQLToken TokenType() const { return FToken; }
    const QString& TokenString() const { return FTokenString; }
    bool TokenQuoted() const { return FTokenQuoted; }
    QChar StartQuote() const { return FStartQuote; }
    QChar EndQuote() const { return FEndQuote; }

protected:
    void SQLTextChanged();

    qsizetype FCurrentPos = 0;
    QChar FEndQuote = QChar(u' ');
    TNotifyEvent FOnTokenParsed;
    qsizetype FSourcePtr = 0;
    QStringList FSQLText;
    QChar FStartQuote = QChar(u' ');
    TgaSQLQuoteInfoCollection FSymbolQuotes;
    QString FText;
    TSQLToken FToken = stSymbol;
    // -1 until a scanner sets an earlier end. NextToken then uses FCurrentPos.
    qsizetype FTokenEnd = -1;
    bool FTokenQuoted = false;
    qsizetype FTokenStart = 0;
    QString FTokenString;

private:
    // Returns 0 at or past the end, so lookahead never reads past the text.
    char16_t At(qsizetype pos) const { return pos < FText.size() ? FBuf[pos] : char16_t(0); }
    TSQLToken ScanBlanks();
    TSQLToken ScanSpecialChar();
    TSQLToken ScanOther();
    TSQLToken ScanNumber();
    TSQLToken ScanComment(bool block);
    TSQLToken ScanParameter();
    TSQLToken ScanQuoted();
    TSQLToken ScanSymbol();
    bool IsKatakanaByte(char16_t c) const;
    void ReadLocale();

    // Points into FText's data. SetText and Reset re-point it.
    const char16_t* FBuf = u"";
    bool FFarEast = false;
    bool FJapanese = false;
    // Filled from the locale only in far-east mode.
    std::bitset<256> FLeadBytes;
};

} // namespace sqlparser
