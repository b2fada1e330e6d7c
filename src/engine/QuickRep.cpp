/*
 * The report's root control. Bands and datasets are not stored separately: each call scans the
 * owned components again, and setting the dataset fires OnDataSetChanged.
 */
#include "engine/QuickRep.h"
#include "engine/QRBands.h"

TQuickRep::TQuickRep(QWidget* parent) : TQRControl(parent), FFont(this), FFrame(this), FPage(this)
{
    resize(794, 1123);
}

TQuickRep::~TQuickRep()
{
    // Owned components go first, while the report is still whole.
    DestroyComponents();
}

void TQuickRep::SetDataSet(TDataSet* v)
{
    FDataSet = v;
    // The handler runs after FDataSet is assigned, so it sees the new value. A null handler is
    // skipped.
    if (OnDataSetChanged)
        OnDataSetChanged(this);
}

std::vector<TQRCustomBand*> TQuickRep::Bands() const
{
    std::vector<TQRCustomBand*> bands;
    // Results keep component order. Components whose object is not a band are skipped.
    for (TComponent* c : Components())
        if (auto* band = qobject_cast<TQRCustomBand*>(c->Object()))
            bands.push_back(band);
    return bands;
}

std::vector<TDataSet*> TQuickRep::DataSets() const
{
    std::vector<TDataSet*> sets;
    for (TComponent* c : Components())
        if (auto* ds = qobject_cast<TDataSet*>(c->Object()))
            sets.push_back(ds);
    return sets;
}
