/*
 * Maps class names to a Qt meta object and a factory, and keeps a reverse map from meta object to
 * registered name, all in one process-wide instance. Register fills both maps, Create and
 * MetaObjectOf read the first, and ClassNameOf reads the second.
 */
#include "platform/stream/ClassRegistry.h"
#include "platform/stream/Component.h"
#include "platform/stream/StreamError.h"
#include <QMetaObject>
#include <QObject>

TClassRegistry& TClassRegistry::Instance()
{
    static TClassRegistry registry;
    return registry;
}

void TClassRegistry::Register(const QString& className, const QMetaObject* metaObject, Factory factory)
{
    // Registering a name again replaces its entry, but the earlier meta object still maps back to
    // this name.
    Entry& entry = FClasses[className];
    entry.metaObject = metaObject;
    entry.factory = std::move(factory);
    FNames.insert(metaObject, className);
}

bool TClassRegistry::IsRegistered(const QString& className) const
{
    return FClasses.contains(className);
}

const QMetaObject* TClassRegistry::MetaObjectOf(const QString& className) const
{
    const auto it = FClasses.constFind(className);
    return it != FClasses.cend() ? it->metaObject : nullptr;
}

std::unique_ptr<TComponent> TClassRegistry::Create(const QString& className) const
{
    const auto it = FClasses.constFind(className);
    if (it == FClasses.cend())
        throw EClassNotFound(QStringLiteral("Nie znaleziono klasy %1").arg(className));
    return std::unique_ptr<TComponent>(it->factory());
}

QString TClassRegistry::ClassNameOf(const QObject* object) const
{
    if (!object)
        return {};
    const QMetaObject* mo = object->metaObject();
    const auto it = FNames.constFind(mo);
    // A type that was never registered falls back to its meta object's own class name.
    return it != FNames.cend() ? *it : QString::fromLatin1(mo->className());
}

QStringList TClassRegistry::ClassNames() const
{
    return FClasses.keys();
}
