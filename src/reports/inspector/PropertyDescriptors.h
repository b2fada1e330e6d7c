// Property descriptors of the inspector: the published properties of a class, in class order
// (base class first), each with the framework type name its editors switch on (Integer, TColor,
// Boolean, TQRBandType, String, TFont, TStrings, TDataSet, TComponent ...) and its type kind.
#pragma once
#include <QList>
#include <QMetaProperty>
#include <QString>
#include <utility>

namespace inspector {

enum class TTypeKind { Integer, Enumeration, Float, String, Class, Set, Other };

struct TPropertyDescriptor {
    QMetaProperty property;
    QString name;
    QString typeName;
    TTypeKind kind = TTypeKind::Other;
    // Enumerations (Boolean included): the values with their names, lowest ordinal first.
    QList<std::pair<int, QString>> values;

    bool IsEnumeration() const { return kind == TTypeKind::Enumeration; }
    bool IsClass() const { return kind == TTypeKind::Class; }
    bool IsBoolean() const { return typeName == QLatin1String("Boolean"); }
};

// The class's published properties (PropList), built once per class.
const QList<TPropertyDescriptor>& PropertyDescriptors(const QMetaObject* metaObject);
// The published property of that name (letter case counts), or nullptr.
const TPropertyDescriptor* FindPropertyDescriptor(const QMetaObject* metaObject, const QString& name);

} // namespace inspector
