// The published properties of a class: the Q_PROPERTYs its own classes declare,
// in declaration order, leaving out those of the Qt classes it derives from.
#pragma once
#include <QList>
#include <QMetaProperty>

const QList<QMetaProperty>& PublishedProperties(const QMetaObject* metaObject);
// The published property of that name, or an invalid one.
QMetaProperty FindPublishedProperty(const QMetaObject* metaObject, const QString& name);
