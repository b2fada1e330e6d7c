/*
 * Keeps an ordered list of quote-delimiter items, each held by the collection through a unique
 * pointer, so a returned item pointer stays usable while that item remains in the list. Indexed
 * access, insert and delete check the index and throw on a bad one. FindStart scans in list order
 * and returns the first item whose start delimiter matches.
 */
#include "SQL_Parser/QuoteInfo.h"
#include "SQL_Parser/Exceptions.h"

namespace sqlparser {

TgaSQLQuoteInfoCollection::TgaSQLQuoteInfoCollection(TgaBasicSQLParser* owner) : FOwner(owner) {}

TgaSQLQuoteInfoItem* TgaSQLQuoteInfoCollection::Add()
{
    FItems.push_back(std::make_unique<TgaSQLQuoteInfoItem>());
    return FItems.back().get();
}

TgaSQLQuoteInfoItem* TgaSQLQuoteInfoCollection::Insert(int index)
{
    // Index may equal Count, which appends: with 3 items index 3 is legal, 4 throws.
    if (index < 0 || index > Count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    auto it = FItems.insert(FItems.begin() + index, std::make_unique<TgaSQLQuoteInfoItem>());
    return it->get();
}

TgaSQLQuoteInfoItem* TgaSQLQuoteInfoCollection::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FItems[std::size_t(index)].get();
}

void TgaSQLQuoteInfoCollection::SetItems(int index, const TgaSQLQuoteInfoItem& item)
{
    *Items(index) = item;
}

void TgaSQLQuoteInfoCollection::Delete(int index)
{
    // Called only for its bounds check, so a bad index throws before erase runs.
    Items(index);
    FItems.erase(FItems.begin() + index);
}

void TgaSQLQuoteInfoCollection::Assign(const TgaSQLQuoteInfoCollection& other)
{
    // Self-assign guard: clearing first would otherwise empty the source too.
    if (&other == this)
        return;
    FItems.clear();
    for (const auto& item : other.FItems)
        FItems.push_back(std::make_unique<TgaSQLQuoteInfoItem>(*item));
}

const TgaSQLQuoteInfoItem* TgaSQLQuoteInfoCollection::FindStart(char16_t c) const
{
    for (const auto& item : FItems) {
        if (item->StartDelimitier.unicode() == c)
            return item.get();
    }
    return nullptr;
}

} // namespace sqlparser
