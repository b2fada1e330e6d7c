/*
 * Keeps, for each data set, a row cache holding only the fields that were asked for, so getters
 * read stored values rather than the data set. Each getter is bound to a cache slot. Load moves
 * the current row to the previous one and reads again, and UsePrevious switches every cache so
 * that the same getters return the previous row. A name resolves to a strings band's line, to a
 * field of a named data set or, without a prefix, to a search of the scope, the report's data set
 * and then all data sets.
 */
#include "engine/generation/QRDataContext.h"
#include "engine/model/QRBands.h"
#include "engine/model/QuickRep.h"
#include "platform/data/DataSet.h"
#include "platform/QuotedText.h"

int TQRRowCache::Require(const QString& fieldName)
{
    // The lookup ignores case. A field asked for twice shares one slot, while a missing field adds
    // nothing and returns -1.
    int index = -1;
    for (int i = 0; i < FDataSet->FieldCount(); ++i)
        if (FDataSet->Fields(i)->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    if (index < 0)
        return -1;
    for (size_t slot = 0; slot < FFieldIndexes.size(); ++slot)
        if (FFieldIndexes[slot] == index)
            return static_cast<int>(slot);
    // Both row vectors grow with the slot list, so every slot has a current and a previous value.
    FFieldIndexes.push_back(index);
    FCurrent.resize(FFieldIndexes.size());
    FPrevious.resize(FFieldIndexes.size());
    return static_cast<int>(FFieldIndexes.size() - 1);
}

void TQRRowCache::Load()
{
    // The swap makes the last row the previous one without copying. The current vector then holds
    // the row before that until it is refilled below.
    FCurrent.swap(FPrevious);
    // An inactive data set, or one past its last row, gives nulls; a field index beyond the
    // present field count gives null too.
    const bool hasRow = FDataSet->Active() && !FDataSet->Eof();
    for (size_t slot = 0; slot < FFieldIndexes.size(); ++slot)
        FCurrent[slot] = hasRow && FFieldIndexes[slot] < FDataSet->FieldCount()
                             ? FDataSet->Fields(FFieldIndexes[slot])->Value()
                             : QVariant();
}

void TQRRowCache::Clear()
{
    for (QVariant& v : FCurrent)
        v = QVariant();
    for (QVariant& v : FPrevious)
        v = QVariant();
}

const QVariant& TQRRowCache::Value(int slot) const
{
    return FUsePrevious ? FPrevious[slot] : FCurrent[slot];
}

TQRDataContext::TQRDataContext(TQuickRep& report) : FReport(report) {}

TQRRowCache& TQRDataContext::Cache(TDataSet* dataSet)
{
    // There is one cache per data set, made on first request. Each lives in a unique_ptr, so its
    // address stays fixed as the vector grows, which the getters made by FieldGetter rely on.
    for (const auto& c : FCaches)
        if (c->DataSet() == dataSet)
            return *c;
    FCaches.push_back(std::make_unique<TQRRowCache>(dataSet));
    return *FCaches.back();
}

std::function<QVariant()> TQRDataContext::FieldGetter(TDataSet* dataSet, const QString& name)
{
    TQRRowCache& cache = Cache(dataSet);
    const int slot = cache.Require(name);
    // A missing field is tolerated only in a closed data set the user left closed; every other
    // miss is an error naming the field and the data set.
    if (slot < 0) {
        if (!dataSet->Active() && dataSet->LeftClosed())
            return [] { return QVariant(); }; // left closed by the user: no rows, no fields
        throw EQRError(QStringLiteral("nie znaleziono pola \"%1\" w zbiorze danych \"%2\"")
                           .arg(platform::QuotedText(name), dataSet->Name()));
    }
    // The getter holds the cache and slot, not a value, so it returns whatever the last Load
    // stored, or the previous row while UsePrevious is on. It must not outlive this context, which
    // owns the cache.
    const TQRRowCache* c = &cache;
    return [c, slot] { return c->Value(slot); };
}

std::function<QVariant()> TQRDataContext::ResolveField(const QString& dataSet, const QString& name)
{
    if (!dataSet.isEmpty()) {
        // The line a strings band is printing.
        if (name.compare(QLatin1String("Item"), Qt::CaseInsensitive) == 0)
            for (TQRCustomBand* band : FReport.Bands())
                if (auto* strings = qobject_cast<TQRStringsBand*>(band);
                    strings && strings->Name().compare(dataSet, Qt::CaseInsensitive) == 0)
                    return [strings] { return QVariant(strings->Item()); };
        // Item is matched against strings bands first, so when a band and a data set share a name,
        // the band's line wins.
        for (TDataSet* ds : FReport.DataSets())
            if (ds->Name().compare(dataSet, Qt::CaseInsensitive) == 0)
                return FieldGetter(ds, name);
        throw EQRError(QStringLiteral("nie znaleziono zbioru danych \"%1\"").arg(platform::QuotedText(dataSet)));
    }
    // Without a prefix: the band's own data set, the report's, then every other one.
    std::vector<TDataSet*> order;
    // The scope may also be the report's data set, so a data set can appear twice in the order.
    // The first active one that has the field wins, and closed data sets are passed over.
    if (FScope)
        order.push_back(FScope);
    if (FReport.DataSet())
        order.push_back(FReport.DataSet());
    for (TDataSet* ds : FReport.DataSets())
        order.push_back(ds);
    for (TDataSet* ds : order)
        if (ds->Active() && ds->FindField(name))
            return FieldGetter(ds, name);
    throw EQRError(QStringLiteral("nie znaleziono pola \"%1\"").arg(platform::QuotedText(name)));
}

void TQRDataContext::UsePrevious(bool on)
{
    // Only caches made so far are switched; a cache made later starts on its current row.
    for (const auto& c : FCaches)
        c->UsePrevious(on);
}
