/*
 * Caches, per class, the Q_PROPERTYs declared below its nearest class whose name starts with 'Q',
 * as a list in meta-object order plus a name-to-position index; both public lookups read that one
 * cache entry.
 */
#include "platform/stream/PublishedProperties.h"
#include <QHash>

namespace {

struct ClassProperties {
    QList<QMetaProperty> list;
    QHash<QString, int> index;
};

bool IsQtClass(const QMetaObject* mo)
{
    return mo->className()[0] == 'Q';
}

const ClassProperties& PropertiesOf(const QMetaObject* metaObject)
{
    static QHash<const QMetaObject*, ClassProperties> cache;
    auto it = cache.find(metaObject);
    if (it != cache.end())
        return *it;
    const QMetaObject* base = metaObject;
    while (base && !IsQtClass(base))
        base = base->superClass();
    // Inherited properties come first in meta-object numbering, so skipping base->propertyCount()
    // drops the Qt base's ones, e.g. QObject's objectName; with no such base nothing is skipped.
    const int first = base ? base->propertyCount() : 0;
    ClassProperties props;
    for (int i = first; i < metaObject->propertyCount(); ++i) {
        props.index.insert(QString::fromLatin1(metaObject->property(i).name()), props.list.size());
        props.list.append(metaObject->property(i));
    }
    return *cache.insert(metaObject, std::move(props));
}

} // namespace

const QList<QMetaProperty>& PublishedProperties(const QMetaObject* metaObject)
{
    return PropertiesOf(metaObject).list;
}

QMetaProperty FindPublishedProperty(const QMetaObject* metaObject, const QString& name)
{
    const ClassProperties& props = PropertiesOf(metaObject);
    const auto it = props.index.constFind(name);
    return it == props.index.cend() ? QMetaProperty() : props.list.at(*it);
}
