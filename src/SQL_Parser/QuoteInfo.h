// Quote characters of the tokenizer: which delimiters open and close quoted
// symbols and strings.
#pragma once
#include <QChar>
#include <memory>
#include <vector>

namespace sqlparser {

enum TgaQuoteType { qtUnknown, qtString, qtSymbol };

class TgaSQLQuoteInfoItem {
public:
    QChar EndDelimitier = QChar(u' ');
    TgaQuoteType QuotedIdentifierType = qtUnknown;
    QChar StartDelimitier = QChar(u' ');
};

class TgaBasicSQLParser;

class TgaSQLQuoteInfoCollection {
public:
    explicit TgaSQLQuoteInfoCollection(TgaBasicSQLParser* owner);

    TgaSQLQuoteInfoItem* Add();
    TgaSQLQuoteInfoItem* Insert(int index);
    TgaSQLQuoteInfoItem* Items(int index) const;
    void SetItems(int index, const TgaSQLQuoteInfoItem& item);
    int Count() const { return int(FItems.size()); }
    void Delete(int index);
    void Clear() { FItems.clear(); }
    void Assign(const TgaSQLQuoteInfoCollection& other);
    TgaBasicSQLParser* Owner() const { return FOwner; }
    // The first item whose start delimiter is c.
    const TgaSQLQuoteInfoItem* FindStart(char16_t c) const;

private:
    TgaBasicSQLParser* FOwner;
    std::vector<std::unique_ptr<TgaSQLQuoteInfoItem>> FItems;
};

} // namespace sqlparser
