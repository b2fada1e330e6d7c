/*
 * Keeps the designer's selection as an ordered list of owned handle managers, the first being the
 * anchor. Add, Remove, GrabControl and DeleteAllButFirst change the list. The batch operations
 * (Size, SetAlign, DeleteControls, Copy) walk the list and set bounds through SetControlBounds, in
 * the units ControlBounds reports, so report controls are handled at 100 % zoom. Each manager's
 * resize callbacks forward to the list's OnBeforeHandleResize and OnAfterHandleResize, which are
 * looked up when a drag happens. Most operations run inside Swallow, so an exception is logged and
 * ends only that operation.
 */
#include "reports/designer/GrabMenagerList.h"
#include "platform/Log.h"
#include "platform/stream/Component.h"
#include "reports/Log.h"
#include <algorithm>

namespace {

// Any exception from f becomes a log entry instead of reaching the caller; whatever f did before
// the throw stays done.
template <typename F>
void Swallow(F&& f)
{
    try {
        f();
    } catch (...) {
        platform::LogDropped(lcReports, "grab list step skipped");
    }
}

// Keeps the control's size and moves its top-left corner; left and top are in ControlBounds units,
// so report controls move in logical pixels.
void MoveControl(QWidget* control, int left, int top)
{
    SetControlBounds(control, QRect(QPoint(left, top), ControlBounds(control).size()));
}

} // namespace

TGrabMenagerList::TGrabMenagerList()
{
    // Room for 30 managers up front; a larger selection still grows the vector.
    FItems.reserve(30);
}

TGrabMenagerList::~TGrabMenagerList()
{
    // Clearing inside Swallow keeps an exception raised while the managers are destroyed from
    // leaving the destructor.
    Swallow([this] { FItems.clear(); });
}

TGrabMenager* TGrabMenagerList::Menager(int index) const
{
    // Any index outside 0..Count()-1, negative ones included, gives nullptr.
    return index >= 0 && index < Count() ? FItems[static_cast<size_t>(index)].get() : nullptr;
}

void TGrabMenagerList::Add(QWidget* control)
{
    // Only a control on the anchor control's parent joins. When the anchor's control is gone,
    // GrabbedControl is null and any control is accepted.
    if (!FItems.empty()) {
        const QWidget* anchor = FItems.front()->GrabbedControl();
        if (anchor && anchor->parentWidget() != control->parentWidget())
            return;
    }
    auto menager = std::make_unique<TGrabMenager>(control);
    // The lambdas read the list's handlers at call time, so handlers assigned after Add still
    // fire. The list owns the managers, so this outlives them.
    menager->OnBeforeResize = [this](QWidget* c) {
        if (OnBeforeHandleResize)
            OnBeforeHandleResize(c);
    };
    menager->OnAfterResize = [this](QWidget* c) {
        if (OnAfterHandleResize)
            OnAfterHandleResize(c);
    };
    FItems.push_back(std::move(menager));
    // A second entry turns every manager, the anchor included, to grey multi-select handles.
    if (FItems.size() > 1)
        SetState(gmsMultiSelect);
}

void TGrabMenagerList::Remove(QWidget* control)
{
    Swallow([&] {
        // Only the first match is erased, so a control added twice is still selected once.
        const auto it = std::find_if(FItems.begin(), FItems.end(),
                                     [control](const auto& m) { return m->GrabbedControl() == control; });
        if (it != FItems.end())
            FItems.erase(it);
    });
}

void TGrabMenagerList::DeleteAllButFirst()
{
    // Pops from the back, so index 0 survives; an empty list stays empty.
    while (FItems.size() > 1)
        FItems.pop_back();
}

void TGrabMenagerList::GrabControl(QWidget* control)
{
    Swallow([&] {
        // With no anchor to reuse, an empty list selects nothing.
        if (FItems.empty())
            return;
        if (FItems.size() != 1)
            DeleteAllButFirst();
        // The anchor manager is reused for the new control, keeping its handles and callbacks.
        FItems.front()->SetGrabbedControl(control);
    });
}

bool TGrabMenagerList::IsGrabbed(const QObject* control) const
{
    // Without this check a null control would match any manager whose control was deleted, since
    // GrabbedControl then returns nullptr.
    if (!control)
        return false;
    return std::any_of(FItems.begin(), FItems.end(),
                       [control](const auto& m) { return m->GrabbedControl() == control; });
}

QWidget* TGrabMenagerList::GetControl(int index) const
{
    const TGrabMenager* m = Menager(index);
    return m ? m->GrabbedControl() : nullptr;
}

void TGrabMenagerList::UpdatePosition()
{
    for (const auto& m : FItems)
        m->UpdatePosition();
}

void TGrabMenagerList::DeleteControls()
{
    Swallow([this] {
        if (FItems.empty())
            return;
        // The owner is read before anything is freed, because the anchor's control may be among
        // the deleted ones.
        const TComponent* first = AsComponent(GetControl(0));
        TComponent* owner = first ? first->Owner() : nullptr;
        // Entries turn null when a control is destroyed along with one freed earlier (a band
        // taking its children), and deleting nullptr does nothing.
        std::vector<QPointer<QWidget>> doomed;
        for (int i = Count() - 1; i >= 0; --i) {
            QWidget* control = GetControl(i);
            const TComponent* component = AsComponent(control);
            // The report itself has no owner and is never freed here.
            if (component && component->Owner())
                doomed.emplace_back(control);
        }
        for (QPointer<QWidget>& control : doomed)
            delete control.data();
        // Drops the managers of the freed controls; the anchor stays so GrabControl can reuse it.
        DeleteAllButFirst();
        if (auto* ownerWidget = owner ? qobject_cast<QWidget*>(owner->Object()) : nullptr)
            GrabControl(ownerWidget);
    });
}

void TGrabMenagerList::Copy(const std::function<void(QWidget*, bool)>& clipboard) const
{
    Swallow([&] {
        // Index 0 is the anchor, so the clipboard starts anew with it; managers whose control is
        // gone are skipped.
        for (int i = 0; i < Count(); ++i)
            if (QWidget* control = GetControl(i))
                clipboard(control, i == 0);
    });
}

void TGrabMenagerList::Size(int width, int height)
{
    Swallow([&] {
        for (const auto& m : FItems)
            if (QWidget* control = m->GrabbedControl())
                SetControlBounds(control, QRect(ControlBounds(control).topLeft(), QSize(width, height)));
    });
}

void TGrabMenagerList::SetState(TGrabMenagerState state)
{
    Swallow([&] {
        for (const auto& m : FItems)
            m->SetState(state);
    });
}

void TGrabMenagerList::SetAlign(TControlAlign align)
{
    Swallow([&] {
        QWidget* ref = GetControl(0);
        if (!ref)
            return;
        const int n = Count();
        const QRect r0 = ControlBounds(ref);
        const QWidget* parent = ref->parentWidget();
        // Only caHMax and caVMax read this size, and both check parent first.
        const QSize parentSize = parent ? ControlBounds(parent).size() : QSize();
        // Moves control i and re-places its handles at once, so the next rule sees the new bounds.
        auto place = [&](int i, int left, int top) {
            if (QWidget* c = GetControl(i)) {
                MoveControl(c, left, top);
                FItems[static_cast<size_t>(i)]->UpdatePosition();
            }
        };
        // Calls rule with the current bounds of each live control from index from on; starting at
        // 1 leaves the anchor where it is.
        auto each = [&](int from, auto&& rule) {
            for (int i = from; i < n; ++i)
                if (QWidget* c = GetControl(i))
                    rule(i, ControlBounds(c));
        };
        // Evenly spaced from the anchor, by the spread of the selection divided by its size.
        auto spacing = [&](bool horizontal) {
            int lo = horizontal ? r0.x() : r0.y();
            int hi = lo;
            each(0, [&](int, const QRect& r) {
                lo = std::min(lo, horizontal ? r.x() : r.y());
                hi = std::max(hi, horizontal ? r.x() : r.y());
            });
            // Example: three controls at x 10 (anchor), 40 and 100 give lo 10, hi 100 and step 90
            // / 3 = 30, so the second goes to 40 and the third to 70.
            const int step = (hi - lo) / n;
            each(1, [&](int i, const QRect& r) {
                if (horizontal)
                    place(i, r0.x() + i * step, r.y());
                else
                    place(i, r.x(), r0.y() + i * step);
            });
        };
        switch (align) {
        case caHLeft: each(1, [&](int i, const QRect& r) { place(i, r0.x(), r.y()); }); break;
        // Right edges meet the anchor's: a 50-wide control beside a 120-wide anchor at x 10 goes
        // to 10 + 120 - 50 = 80.
        case caHRight: each(1, [&](int i, const QRect& r) { place(i, r0.x() + r0.width() - r.width(), r.y()); }); break;
        case caHCenter:
            each(1, [&](int i, const QRect& r) { place(i, r0.x() + (r0.width() - r.width()) / 2, r.y()); });
            break;
        case caHMax:
            // Centres every control, the anchor too, in the parent's width, keeping each one's
            // top.
            if (parent)
                each(0, [&](int i, const QRect& r) { place(i, parentSize.width() / 2 - r.width() / 2, r.y()); });
            break;
        case caHSpace: spacing(true); break;
        case caVTop: each(1, [&](int i, const QRect& r) { place(i, r.x(), r0.y()); }); break;
        case caVCenter:
            each(1, [&](int i, const QRect& r) { place(i, r.x(), r0.y() + (r0.height() - r.height()) / 2); });
            break;
        case caVMax:
            if (parent)
                each(0, [&](int i, const QRect& r) { place(i, r.x(), parentSize.height() / 2 - r.height() / 2); });
            break;
        case caVSpace: spacing(false); break;
        case caVBottom:
            each(1, [&](int i, const QRect& r) { place(i, r.x(), r0.y() + r0.height() - r.height()); });
            break;
        }
    });
}
