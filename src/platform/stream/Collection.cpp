/*
 * Appends a freshly created item or erases one by its position.
 */
#include "platform/stream/Collection.h"

QObject* TCollection::AddItem()
{
    FItems.push_back(CreateItem());
    return FItems.back().get();
}

void TCollection::Delete(int index)
{
    FItems.erase(FItems.begin() + index);
}
