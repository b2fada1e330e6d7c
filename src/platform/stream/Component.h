// Ownership and naming of streamable components.
//
// A component is a QObject (often a QWidget) that also carries this part. The owner
// holds an ordered list of the components it owns: it frees them, keeps their names
// unique and walks them in this order when streaming. The owner is independent of
// Qt's parent, which for widgets is the control they sit on.
#pragma once
#include <QHash>
#include <QString>
#include <vector>

class QObject;
class QWidget;

enum TComponentStateFlag : unsigned {
    csLoading = 1u << 0,   // properties are being read from a stream
    csDesigning = 1u << 1, // the component is edited by a designer
};

class TComponent {
public:
    TComponent() = default;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    // Frees every owned component and leaves the owner's list.
    virtual ~TComponent();

    // The QObject this component is part of.
    virtual QObject* Object() = 0;
    const QObject* Object() const { return const_cast<TComponent*>(this)->Object(); }
    // The visual parent as a component (the band or report a control sits on), if any.
    TComponent* ParentComponent() const;
    // Sets the visual parent (widgets only; others ignore it).
    virtual void SetParentComponent(TComponent* parent);

    QString Name() const;
    // Renames; refuses a non-identifier and a name the owner already uses (ignoring case).
    void SetName(const QString& name);
    // The stream class name (the registered name, else the C++ class name).
    QString ClassName() const;

    TComponent* Owner() const { return FOwner; }
    const std::vector<TComponent*>& Components() const { return FComponents; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Component(int index) const { return FComponents.at(static_cast<size_t>(index)); }
    int ComponentIndex(const TComponent* component) const;
    // Owned component with that name, ignoring case; nullptr when none. Found through an
    // index of the owned names, so loading and naming stay linear in the component count.
    TComponent* FindComponent(const QString& name) const;
    // Grows whenever an owned component leaves or a named one is renamed, i.e. whenever a
    // name may have become free again.
    unsigned NameGeneration() const { return FNameGeneration; }
    // Grows whenever a component joins or leaves this component's list, or the list of one of
    // the components it owns (at any depth), or one of them is renamed or moved in its list.
    unsigned ListGeneration() const { return FListGeneration; }

    // Takes the component into this owner's list (leaving its former owner).
    void InsertComponent(TComponent* component);
    // Takes the component out of the list; the caller becomes responsible for it.
    void RemoveComponent(TComponent* component);
    // Swaps the places of two owned components in the list.
    void ExchangeComponents(TComponent* a, TComponent* b);
    // Frees every owned component, last first.
    void DestroyComponents();

    unsigned ComponentState() const { return FState; }
    bool IsLoading() const { return (FState & csLoading) != 0; }
    void SetComponentState(unsigned flag, bool on);

    // Called once reading has finished and references are resolved.
    virtual void Loaded() {}

    static bool IsValidIdent(const QString& name);

private:
    void ValidateRename(TComponent* component, const QString& name) const;
    void IndexName(TComponent* component, const QString& name);
    void UnindexName(TComponent* component);
    // This list and those of its owners have changed.
    void ListChanged();

    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    QHash<QString, TComponent*> FNameIndex; // upper-cased name -> owned component
    QString FIndexedName;                   // this component's key in its owner's index
    unsigned FNameGeneration = 0;
    unsigned FListGeneration = 0;
    unsigned FState = 0;
};

// The component part of a QObject, or nullptr when it has none.
TComponent* AsComponent(QObject* object);
const TComponent* AsComponent(const QObject* object);
