/*
 * Linear search ignoring case; the first match wins, nullptr when none.
 */
#include "platform/data/Parameters.h"

TParameter* TParameters::FindParam(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Name().compare(name, Qt::CaseInsensitive) == 0)
            return Items(i);
    return nullptr;
}
