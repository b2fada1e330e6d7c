/*
 * Turns a class's published Qt meta-properties into descriptors that the inspector's editors and
 * value code switch on, and caches them per meta-object. Describe classifies one property by flag,
 * by enum or by meta type id, and picks its type name. DescriptorsOf builds a list and a
 * name-to-position index the first time a class is asked for, and returns the cached entry
 * afterwards. Both public functions hand out references or pointers into that cache. Nothing in
 * this file ever removes an entry, so those references stay valid.
 */
#include "reports/inspector/PropertyDescriptors.h"
#include "platform/stream/PublishedProperties.h"
#include <QHash>
#include <QMetaEnum>
#include <algorithm>
#include <unordered_map>

namespace inspector {

namespace {

// Integer properties whose framework type the meta-object cannot tell (typedefs of int).
struct Annotation {
    const char* property;
    const char* typeName;
};
// Matched against the property name alone, so a property named Color on any class gets TColor.
const Annotation kAnnotations[] = {
    {"Color", "TColor"},
    {"SeriesColor", "TColor"},
};

// An exact, case-sensitive match; a property that is not listed keeps the fallback name.
QString AnnotatedType(const char* property, const char* fallback)
{
    for (const Annotation& a : kAnnotations)
        if (qstrcmp(a.property, property) == 0)
            return QString::fromLatin1(a.typeName);
    return QString::fromLatin1(fallback);
}

TPropertyDescriptor Describe(const QMetaProperty& p)
{
    TPropertyDescriptor d;
    d.property = p;
    d.name = QString::fromLatin1(p.name());
    // Flags are tested before enums because Qt also reports a flag property as an enum type.
    if (p.isFlagType()) {
        d.kind = TTypeKind::Set;
        d.typeName = QString::fromLatin1(p.enumerator().name());
        return d;
    }
    if (p.isEnumType()) {
        const QMetaEnum e = p.enumerator();
        d.kind = TTypeKind::Enumeration;
        // enumName gives the enum's own name even when the enumerator is registered under an
        // alias.
        d.typeName = QString::fromLatin1(e.enumName());
        for (int i = 0; i < e.keyCount(); ++i)
            d.values.append({e.value(i), QString::fromLatin1(e.key(i))});
        // Sorting by value means keys declared as B=2, A=0 end up stored as (0, A), (2, B).
        std::sort(d.values.begin(), d.values.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return d;
    }
    const QMetaType type = p.metaType();
    switch (type.id()) {
    case QMetaType::Bool:
        d.kind = TTypeKind::Enumeration;
        d.typeName = QStringLiteral("Boolean");
        // A bool is described as a two-value enumeration, so the inspector offers False and True
        // like any other enumeration.
        d.values = {{0, QStringLiteral("False")}, {1, QStringLiteral("True")}};
        return d;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        d.kind = TTypeKind::Integer;
        // For example, an int property named Color gets the type name TColor, while any other int
        // gets Integer.
        d.typeName = AnnotatedType(p.name(), "Integer");
        return d;
    case QMetaType::Double:
    case QMetaType::Float:
        d.kind = TTypeKind::Float;
        d.typeName = QStringLiteral("Double");
        return d;
    case QMetaType::QString:
        d.kind = TTypeKind::String;
        d.typeName = QStringLiteral("String");
        return d;
    case QMetaType::QStringList:
        d.kind = TTypeKind::Class;
        d.typeName = QStringLiteral("TStrings");
        return d;
    default: break;
    }
    // A QObject pointer type name such as "TFont*" loses its star and becomes TFont; plain
    // QObject* is shown as TComponent.
    if (type.flags().testFlag(QMetaType::PointerToQObject)) {
        d.kind = TTypeKind::Class;
        QString name = QString::fromLatin1(type.name());
        name.remove(QLatin1Char('*'));
        d.typeName = name == QLatin1String("QObject") ? QStringLiteral("TComponent") : name.trimmed();
        return d;
    }
    // Anything else keeps the kind Other together with its raw meta type name.
    d.typeName = QString::fromLatin1(type.name());
    return d;
}

struct ClassDescriptors {
    QList<TPropertyDescriptor> list;
    QHash<QString, int> index;
};

const ClassDescriptors& DescriptorsOf(const QMetaObject* metaObject)
{
    // Node-based: entries stay where they are while the cache grows.
    static std::unordered_map<const QMetaObject*, ClassDescriptors> cache;
    const auto it = cache.find(metaObject);
    if (it != cache.end())
        return it->second;
    ClassDescriptors c;
    for (const QMetaProperty& p : PublishedProperties(metaObject)) {
        // The position is recorded before appending, so it points at this property's descriptor. A
        // repeated name would point at its last occurrence.
        c.index.insert(QString::fromLatin1(p.name()), c.list.size());
        c.list.append(Describe(p));
    }
    // Reached only on a cache miss; the new entry is moved into the cache and a reference to it is
    // returned.
    return cache.emplace(metaObject, std::move(c)).first->second;
}

} // namespace

const QList<TPropertyDescriptor>& PropertyDescriptors(const QMetaObject* metaObject)
{
    return DescriptorsOf(metaObject).list;
}

const TPropertyDescriptor* FindPropertyDescriptor(const QMetaObject* metaObject, const QString& name)
{
    const ClassDescriptors& c = DescriptorsOf(metaObject);
    const auto it = c.index.constFind(name);
    // A case-sensitive look-up in the index; the returned pointer points into the cached list.
    return it == c.index.cend() ? nullptr : &c.list.at(*it);
}

} // namespace inspector
