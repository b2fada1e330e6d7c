#include "platform/stream/Component.h"
#include "platform/stream/ClassRegistry.h"
#include "platform/stream/StreamError.h"
#include <QObject>
#include <QWidget>
#include <algorithm>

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
    const auto isAlpha = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
    if (!isAlpha(name.front()))
        return false;
    return std::all_of(name.begin(), name.end(), [&](QChar c) { return isAlpha(c) || (c >= u'0' && c <= u'9'); });
}

void TComponent::ValidateRename(TComponent* component, const QString& name) const
{
    if (name.isEmpty())
        return;
    const TComponent* existing = FindComponent(name);
    if (existing && existing != component)
        throw EComponentError(QStringLiteral("A component named %1 already exists").arg(name));
}

void TComponent::SetName(const QString& name)
{
    if (name == Name())
        return;
    if (!name.isEmpty() && !IsValidIdent(name))
        throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(name));
    if (FOwner)
        FOwner->ValidateRename(this, name);
    Object()->setObjectName(name);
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
    for (TComponent* c : FComponents)
        if (c->Name().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component)
{
    if (!component || component->FOwner == this)
        return;
    ValidateRename(component, component->Name());
    if (component->FOwner)
        component->FOwner->RemoveComponent(component);
    FComponents.push_back(component);
    component->FOwner = this;
}

void TComponent::RemoveComponent(TComponent* component)
{
    const auto it = std::find(FComponents.begin(), FComponents.end(), component);
    if (it == FComponents.end())
        return;
    FComponents.erase(it);
    component->FOwner = nullptr;
}

void TComponent::DestroyComponents()
{
    // A freed control also frees the controls that sit on it; each leaves this list
    // as it goes, so always take the last one still present.
    while (!FComponents.empty()) {
        TComponent* last = FComponents.back();
        FComponents.pop_back();
        last->FOwner = nullptr;
        delete last;
    }
}

void TComponent::SetComponentState(unsigned flag, bool on)
{
    FState = on ? (FState | flag) : (FState & ~flag);
}
