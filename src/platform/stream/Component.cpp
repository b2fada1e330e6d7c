/*
 * Implements ownership, naming and visual parenting of components. An owner keeps what it owns in
 * a vector and, alongside it, a name index keyed by the upper-cased name. InsertComponent,
 * RemoveComponent, SetName and DestroyComponents keep both in step and raise the owner's
 * generation counters. ListChanged walks up the owner chain, so every ancestor's list generation
 * grows as well. The destructor frees everything the component owns before it leaves its own
 * owner, so a freed component never stays listed.
 */
#include "platform/stream/Component.h"
#include "platform/stream/ClassRegistry.h"
#include "platform/stream/StreamError.h"
#include <QObject>
#include <QWidget>
#include <algorithm>

// Owned components are freed while this object is still whole enough to unindex them.
TComponent::~TComponent()
{
    DestroyComponents();
    if (FOwner)
        FOwner->RemoveComponent(this);
}

TComponent* AsComponent(QObject* object)
{
    return dynamic_cast<TComponent*>(object);
}

const TComponent* AsComponent(const QObject* object)
{
    return dynamic_cast<const TComponent*>(object);
}

TComponent* TComponent::ParentComponent() const
{
    // Only widgets have a visual parent: the parent widget, when that widget also carries a
    // component part.
    const auto* widget = qobject_cast<const QWidget*>(Object());
    if (!widget)
        return nullptr;
    return AsComponent(widget->parentWidget());
}

void TComponent::SetParentComponent(TComponent* parent)
{
    auto* widget = qobject_cast<QWidget*>(Object());
    if (!widget)
        return;
    QWidget* parentWidget = parent ? qobject_cast<QWidget*>(parent->Object()) : nullptr;
    // setParent is skipped when nothing changes, because for a QWidget it also resets the widget's
    // visibility.
    if (widget->parentWidget() == parentWidget)
        return;
    widget->setParent(parentWidget);
}

QString TComponent::Name() const
{
    return Object()->objectName();
}

bool TComponent::IsValidIdent(const QString& name)
{
    if (name.isEmpty())
        return false;
    // Only ASCII letters and the underscore may start a name, and ASCII digits may follow, so "_1"
    // passes and "1a" fails.
    const auto isAlpha = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
    if (!isAlpha(name.front()))
        return false;
    return std::all_of(name.begin(), name.end(), [&](QChar c) { return isAlpha(c) || (c >= u'0' && c <= u'9'); });
}

void TComponent::ValidateRename(TComponent* component, const QString& name) const
{
    if (name.isEmpty())
        return;
    // FindComponent ignores case, and a match on the component itself is allowed, so renaming
    // "Label1" to "LABEL1" does not throw.
    const TComponent* existing = FindComponent(name);
    if (existing && existing != component)
        throw EComponentError(QStringLiteral("Składnik o nazwie %1 już istnieje").arg(name));
}

void TComponent::SetName(const QString& name)
{
    const QString old = Name();
    if (name == old)
        return;
    // The empty name is accepted and simply clears the name.
    if (!name.isEmpty() && !IsValidIdent(name))
        throw EComponentError(QStringLiteral("'%1' nie jest poprawną nazwą składnika").arg(name));
    if (FOwner)
        FOwner->ValidateRename(this, name);
    Object()->setObjectName(name);
    // The owner re-keys its index. Freeing a non-empty name raises NameGeneration, while naming an
    // unnamed component frees no name and leaves it unchanged.
    if (FOwner) {
        FOwner->UnindexName(this);
        FOwner->IndexName(this, name);
        if (!old.isEmpty())
            ++FOwner->FNameGeneration;
        FOwner->ListChanged();
    }
}

void TComponent::ListChanged()
{
    for (TComponent* c = this; c; c = c->FOwner)
        ++c->FListGeneration;
}

void TComponent::IndexName(TComponent* component, const QString& name)
{
    // The key is kept on the component because UnindexName must find it later without asking the
    // object for its name.
    component->FIndexedName = name.toUpper();
    if (!name.isEmpty())
        FNameIndex.insert(component->FIndexedName, component);
}

void TComponent::UnindexName(TComponent* component)
{
    // By the key it was indexed under: a component leaving from its destructor can no
    // longer tell its name.
    const auto it = FNameIndex.find(component->FIndexedName);
    // The entry is erased only while it still points to this component, so another component
    // indexed under the same key keeps its entry.
    if (it != FNameIndex.end() && it.value() == component)
        FNameIndex.erase(it);
    component->FIndexedName.clear();
}

QString TComponent::ClassName() const
{
    return TClassRegistry::Instance().ClassNameOf(Object());
}

int TComponent::ComponentIndex(const TComponent* component) const
{
    const auto it = std::find(FComponents.begin(), FComponents.end(), component);
    return it == FComponents.end() ? -1 : static_cast<int>(it - FComponents.begin());
}

TComponent* TComponent::FindComponent(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    // A miss in the index is taken as final. Only a hit whose current name no longer matches falls
    // back to walking the list.
    TComponent* found = FNameIndex.value(name.toUpper());
    if (found && found->Name().compare(name, Qt::CaseInsensitive) == 0)
        return found;
    if (!found)
        return nullptr;
    // renamed behind the index's back: look the slow way
    for (TComponent* c : FComponents)
        if (c->Name().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component)
{
    // The name is checked before the component leaves its old owner, so a clash throws with both
    // lists unchanged.
    if (!component || component->FOwner == this)
        return;
    ValidateRename(component, component->Name());
    if (component->FOwner)
        component->FOwner->RemoveComponent(component);
    FComponents.push_back(component);
    component->FOwner = this;
    IndexName(component, component->Name());
    ListChanged();
}

void TComponent::RemoveComponent(TComponent* component)
{
    // The last one first: clearing a report from either end stays linear.
    const auto rit = std::find(FComponents.rbegin(), FComponents.rend(), component);
    if (rit == FComponents.rend())
        return;
    // std::next(rit).base() turns the reverse iterator into the forward iterator for the same
    // element.
    FComponents.erase(std::next(rit).base());
    component->FOwner = nullptr;
    UnindexName(component);
    ++FNameGeneration;
    ListChanged();
}

void TComponent::ExchangeComponents(TComponent* a, TComponent* b)
{
    const int i = ComponentIndex(a);
    const int j = ComponentIndex(b);
    if (i >= 0 && j >= 0) {
        std::swap(FComponents[static_cast<size_t>(i)], FComponents[static_cast<size_t>(j)]);
        ListChanged();
    }
}

void TComponent::DestroyComponents()
{
    // A freed control also frees the controls that sit on it; each leaves this list
    // as it goes, so always take the last one still present.
    while (!FComponents.empty()) {
        // The entry is popped and unindexed before delete, and FOwner is cleared, so the deleted
        // component's destructor does not try to leave this list a second time.
        TComponent* last = FComponents.back();
        FComponents.pop_back();
        last->FOwner = nullptr;
        UnindexName(last);
        ++FNameGeneration;
        ListChanged();
        delete last;
    }
}

void TComponent::SetComponentState(unsigned flag, bool on)
{
    FState = on ? (FState | flag) : (FState & ~flag);
}
