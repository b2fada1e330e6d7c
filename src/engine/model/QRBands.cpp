/*
 * Sets each band kind's type at construction and, after loading, holds the height (and a loop
 * band's print count) to printable ranges, noting every change on the owning TQuickRep. Type and
 * bounds changes ask a parent report for a new band layout. A child band is the owner's component
 * naming this band as parent; SetHasChild makes one through a replaceable static factory or
 * deletes it.
 */
#include "engine/model/QRBands.h"
#include "engine/model/QuickRep.h"
#include <algorithm>

TQRCustomBand::TQRCustomBand(QWidget* parent) : TQRControl(parent), FFont(this), FFrame(this)
{
    SetInitialSize(600, 40);
}

TQRChildBand::TQRChildBand(QWidget* parent) : TQRCustomBand(parent)
{
    SetBandType(QR::rbChild);
}

TQRSubDetail::TQRSubDetail(QWidget* parent) : TQRCustomBand(parent)
{
    SetBandType(QR::rbSubDetail);
}

TQRGroup::TQRGroup(QWidget* parent) : TQRCustomBand(parent)
{
    SetBandType(QR::rbGroupHeader);
}

TQRLoopBand::TQRLoopBand(QWidget* parent) : TQRCustomBand(parent)
{
    SetBandType(QR::rbDetail);
}

QStringList TQRCustomBand::HoldToPage()
{
    // The height as given (a file's value), which the widget's limits may have held already
    // (kept then as a dynamic property by TQRControl::SetBounds).
    const QVariant beyond = property("tolvidarGivenHeight");
    // A height the widget already cut back is still in the property, so the given value is checked
    // instead of the cut Height(); without the property the current height is checked.
    const int given = beyond.isValid() ? beyond.toInt() : Height();
    const int held = std::clamp(given, 0, kMaxHeight);
    if (held == given)
        return {};
    const QString line = QStringLiteral("%1, wysokość: %2 zamiast %3").arg(Name()).arg(held).arg(given);
    SetHeight(held);
    return {line};
}

void TQRCustomBand::Loaded()
{
    TQRControl::Loaded();
    // A band whose owner is not a TQuickRep still has its values held; only the notes are dropped.
    auto* report = qobject_cast<TQuickRep*>(Owner() ? Owner()->Object() : nullptr);
    for (const QString& line : HoldToPage())
        if (report)
            report->NoteHeldValue(line);
}

QStringList TQRLoopBand::HoldToPage()
{
    QStringList held = TQRCustomBand::HoldToPage();
    // Example: a PrintCount of -3 becomes 0 and 250000 becomes 100000, each adding a line after
    // any height line.
    const int prints = std::clamp(FPrintCount, 0, kMaxFilePrintCount);
    if (prints != FPrintCount)
        held << QStringLiteral("%1, ilość powtórzeń: %2 zamiast %3").arg(Name()).arg(prints).arg(FPrintCount);
    FPrintCount = prints;
    return held;
}

TQRStringsBand::TQRStringsBand(QWidget* parent) : TQRCustomBand(parent)
{
    SetBandType(QR::rbDetail);
}

void TQRCustomBand::SetBandType(QR::TQRBandType v)
{
    FBandType = v;
    if (auto* report = qobject_cast<TQuickRep*>(parentWidget()))
        report->RequestBandLayout();
}

void TQRCustomBand::BoundsChanged()
{
    if (auto* report = qobject_cast<TQuickRep*>(parentWidget()))
        report->RequestBandLayout();
}

namespace {

TQRCustomBand::TChildBandFactory& ChildBandFactory()
{
    // Needs an owner, which SetHasChild checks first. The band is inserted before it is named,
    // then takes the lowest free ChildBand<n>: with ChildBand1 and ChildBand3 taken it becomes
    // ChildBand2.
    static TQRCustomBand::TChildBandFactory factory = [](TQRCustomBand& parent) -> TQRChildBand* {
        TComponent* owner = parent.Owner();
        auto* child = new TQRChildBand(parent.parentWidget());
        owner->InsertComponent(child);
        for (int n = 1;; ++n)
            if (!owner->FindComponent(QStringLiteral("ChildBand%1").arg(n))) {
                child->SetName(QStringLiteral("ChildBand%1").arg(n));
                break;
            }
        return child;
    };
    return factory;
}

} // namespace

void TQRCustomBand::SetChildBandFactory(TChildBandFactory factory)
{
    ChildBandFactory() = std::move(factory);
}

TQRChildBand* TQRCustomBand::ChildBand() const
{
    if (!Owner())
        return nullptr;
    for (TComponent* c : Owner()->Components())
        if (auto* child = qobject_cast<TQRChildBand*>(c->Object());
            child && child->ParentBand() == this && child != this)
            return child;
    return nullptr;
}

bool TQRCustomBand::HasChild() const
{
    // With an owner only an actual child band counts, so the stored flag may disagree.
    return Owner() ? ChildBand() != nullptr : FHasChild;
}

void TQRCustomBand::SetHasChild(bool v)
{
    FHasChild = v;
    // While loading the flag is only stored; nothing is made or freed when the wanted state
    // already holds, so setting true twice makes one child.
    if (IsLoading() || !Owner() || v == (ChildBand() != nullptr))
        return;
    if (v) {
        if (TQRChildBand* child = ChildBandFactory()(*this)) {
            child->SetParentBand(this);
            child->show();
        }
    } else {
        delete ChildBand();
    }
}
