// Creates components by their stream class names ("TQRLabelExt", "TADOQuery" ...).
#pragma once
#include <QHash>
#include <QString>
#include <functional>
#include <memory>

class QObject;
struct QMetaObject;
class TComponent;

class TClassRegistry {
public:
    using Factory = std::function<TComponent*()>;

    static TClassRegistry& Instance();

    // Registers a class under its stream name; registering the same pair again does nothing.
    void Register(const QString& className, const QMetaObject* metaObject, Factory factory);
    template <class T>
    void Register(const QString& className)
    {
        Register(className, &T::staticMetaObject, [] { return static_cast<TComponent*>(new T); });
    }

    bool IsRegistered(const QString& className) const;
    // The class registered under the name; nullptr when none is.
    const QMetaObject* MetaObjectOf(const QString& className) const;
    // A new, unowned component of the class; throws EClassNotFound when unknown.
    std::unique_ptr<TComponent> Create(const QString& className) const;
    // The stream name of the object's exact class, else its C++ class name.
    QString ClassNameOf(const QObject* object) const;
    QStringList ClassNames() const;

private:
    struct Entry {
        const QMetaObject* metaObject = nullptr;
        Factory factory;
    };
    QHash<QString, Entry> FClasses;
    QHash<const QMetaObject*, QString> FNames;
};

// Shorthand for TClassRegistry::Instance().Register<T>(name).
template <class T>
void RegisterClass(const QString& className)
{
    TClassRegistry::Instance().Register<T>(className);
}
