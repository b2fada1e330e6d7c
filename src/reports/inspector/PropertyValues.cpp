/*
 * Reads inspector properties of QObjects as display text and writes typed values back. When a
 * write cannot happen it throws EPropertyError with a Polish message. GetPropertyText and
 * ParseTypedText convert between cell text and values according to the descriptor's kind.
 * WriteValue dispatches a value by kind, and for class properties also by the value's own type:
 * string lists, font maps, fonts, picture bytes or object references. Enumerations are read and
 * written as raw ints copied into the property's own meta type.
 */
#include "reports/inspector/PropertyValues.h"
#include "engine/model/QRGraphics.h"
#include "engine/model/QRPage.h"
#include "platform/QuotedText.h"
#include "platform/stream/Component.h"
#include "reports/inspector/InspectorVocabulary.h"
#include <QFont>
#include <QStringList>
#include <cmath>
#include <cstring>

namespace inspector {

namespace {

QString PropertyName(const TPropertyDescriptor& property)
{
    // Messages name the property by its vocabulary label when it has one, otherwise by its own
    // name.
    const QString label = PropertyLabel(property.name);
    return label.isEmpty() ? property.name : label;
}

[[noreturn]] void NotWritten(const TPropertyDescriptor& property)
{
    throw EPropertyError(QStringLiteral("Nie można zapisać wartości właściwości \"%1\".").arg(PropertyName(property)));
}

void Write(QObject* object, const TPropertyDescriptor& property, const QVariant& value)
{
    if (!property.property.write(object, value))
        NotWritten(property);
}

int RawInt(const QVariant& v)
{
    int value = 0;
    // A value the size of an int, such as a registered enum, is copied bit for bit; any other type
    // goes through QVariant::toInt.
    if (v.metaType().sizeOf() == sizeof(int))
        std::memcpy(&value, v.constData(), sizeof(int));
    else
        value = v.toInt();
    return value;
}

void WriteOrdinal(QObject* object, const TPropertyDescriptor& property, int ordinal)
{
    // A Boolean gets a real bool, so any non-zero ordinal, 2 for example, is written as true.
    if (property.IsBoolean()) {
        Write(object, property, QVariant(ordinal != 0));
        return;
    }
    // A default value of the property's own type is overwritten with the ordinal's bytes; a type
    // that is not the size of an int is refused.
    QVariant v(property.property.metaType());
    if (v.metaType().sizeOf() != sizeof(int))
        NotWritten(property);
    std::memcpy(v.data(), &ordinal, sizeof(int));
    Write(object, property, v);
}

void WriteReference(QObject* object, const TPropertyDescriptor& property, QObject* target)
{
    // wanted is the class the property points to. A target of another class is refused, while a
    // null target, or a property type with no meta-object, skips the check.
    const QMetaObject* wanted = property.property.metaType().metaObject();
    if (target && wanted && !target->metaObject()->inherits(wanted))
        throw EPropertyError(QStringLiteral("Komponent \"%1\" nie pasuje do właściwości \"%2\".")
                                 .arg(target->objectName(), PropertyName(property)));
    // The variant holds the pointer itself, typed as the property's pointer type.
    Write(object, property, QVariant(property.property.metaType(), &target));
}

} // namespace

QObject* ReadObject(QObject* object, const TPropertyDescriptor& property)
{
    // Only pointer-to-QObject properties hold objects; any other property gives nullptr without
    // being read.
    if (!property.property.metaType().flags().testFlag(QMetaType::PointerToQObject))
        return nullptr;
    const QVariant v = property.property.read(object);
    return v.isValid() ? *static_cast<QObject* const*>(v.constData()) : nullptr;
}

int ReadOrdinal(QObject* object, const TPropertyDescriptor& property)
{
    const QVariant v = property.property.read(object);
    // Booleans map to 0 or 1, matching the values of the Boolean descriptor.
    return property.IsBoolean() ? int(v.toBool()) : RawInt(v);
}

QString PageText(const TQRPage& page)
{
    const QSizeF size = page.PageSizeMM();
    // For example, a portrait page of 210 by 297 mm whose size is named A4 reads
    // [A4(210x297),Orientacja pionowa].
    return QStringLiteral("[%1(%2x%3),%4]")
        .arg(PaperName(page.PaperSize()), FloatText(size.width()), FloatText(size.height()),
             page.Orientation() == QR::poLandscape ? QStringLiteral("Orientacja pozioma")
                                                   : QStringLiteral("Orientacja pionowa"));
}

QString FrameText(const TQRFrame& frame)
{
    // Each edge adds its mark or just a comma; for example, only the left and top edges drawn
    // gives [ | , __ , ,,].
    return QLatin1Char('[') + QLatin1String(frame.DrawLeft() ? " | ," : ",")
           + QLatin1String(frame.DrawTop() ? " __ , " : ",") + QLatin1String(frame.DrawRight() ? " | , " : ",")
           + QLatin1String(frame.DrawBottom() ? " __ , " : ",") + QLatin1Char(']');
}

QString GetPropertyText(QObject* object, const TPropertyDescriptor& property, bool translate)
{
    switch (property.kind) {
    case TTypeKind::Integer: return QString::number(property.property.read(object).toLongLong());
    case TTypeKind::Enumeration: {
        // Without translation the ordinal itself is the text, for example 1 for True.
        const int ordinal = ReadOrdinal(object, property);
        if (!translate)
            return QString::number(ordinal);
        // An enumeration whose type is not in the vocabulary's list shows empty text, as does an
        // ordinal that matches none of the values.
        if (!IsNeededType(property.typeName))
            return {};
        for (const auto& [value, name] : property.values)
            if (value == ordinal)
                return EnumValueWord(name);
        return {};
    }
    case TTypeKind::Float: return FloatText(property.property.read(object).toDouble());
    case TTypeKind::String: return property.property.read(object).toString();
    case TTypeKind::Class: {
        QObject* target = ReadObject(object, property);
        if (!target)
            return {};
        if (const auto* page = qobject_cast<const TQRPage*>(target))
            return PageText(*page);
        if (const auto* font = qobject_cast<const TFont*>(target))
            return font->Name();
        // Only these reference types show the name of the component they point to; any other class
        // property shows empty text.
        if (property.typeName == QLatin1String("TComponent") || property.typeName == QLatin1String("TQRCustomBand")
            || property.typeName == QLatin1String("TDataSet"))
            return AsComponent(target) ? AsComponent(target)->Name() : QString();
        return {};
    }
    case TTypeKind::Set:
    case TTypeKind::Other: return {};
    }
    return {};
}

QVariant ParseTypedText(const TPropertyDescriptor& property, const QString& text)
{
    // Numbers are parsed from the trimmed text, but a string keeps the text exactly as typed.
    const QString t = text.trimmed();
    bool ok = false;
    switch (property.kind) {
    case TTypeKind::Integer: {
        // For example, " 12 " gives 12, while "1.5" or "12a" throws.
        const int v = t.toInt(&ok);
        if (!ok)
            throw EPropertyError(
                QStringLiteral("\"%1\" nie jest poprawną liczbą całkowitą.").arg(platform::QuotedText(text)));
        return v;
    }
    case TTypeKind::Float: {
        // A comma is read as the decimal point, so "2,5" gives 2.5; the whole text must parse.
        const double v = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        // "nan" and "inf" read as numbers, but no report file could hold them
        if (!ok || !std::isfinite(v))
            throw EPropertyError(QStringLiteral("\"%1\" nie jest poprawną liczbą.").arg(platform::QuotedText(text)));
        return v;
    }
    case TTypeKind::String: return text;
    default: throw EPropertyError(QStringLiteral("Wartości \"%1\" nie można wpisać.").arg(PropertyName(property)));
    }
}

void WriteValue(QObject* object, const TPropertyDescriptor& property, const QVariant& value)
{
    switch (property.kind) {
    // The ordinal is taken with toInt, so a bool value of true writes 1.
    case TTypeKind::Enumeration: WriteOrdinal(object, property, value.toInt()); return;
    case TTypeKind::Integer: Write(object, property, QVariant(value.toInt())); return;
    case TTypeKind::Float: Write(object, property, QVariant(value.toDouble())); return;
    case TTypeKind::String: Write(object, property, QVariant(value.toString())); return;
    case TTypeKind::Class: break;
    case TTypeKind::Set:
    case TTypeKind::Other: NotWritten(property);
    }
    // Class values are told apart by the property's type name first and then by the value's meta
    // type, checked in this order.
    if (property.typeName == QLatin1String("TStrings")) {
        Write(object, property, QVariant(value.toStringList()));
        return;
    }
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        // A font with its text colour, as the font dialog gives them.
        auto* font = qobject_cast<TFont*>(ReadObject(object, property));
        const QVariantMap chosen = value.toMap();
        if (!font || !chosen.contains(QStringLiteral("font")))
            NotWritten(property);
        font->AssignQFont(chosen.value(QStringLiteral("font")).value<QFont>());
        if (chosen.contains(QStringLiteral("color")))
            font->SetColor(chosen.value(QStringLiteral("color")).toInt());
        return;
    }
    if (value.metaType() == QMetaType::fromType<QFont>()) {
        auto* font = qobject_cast<TFont*>(ReadObject(object, property));
        if (!font)
            NotWritten(property);
        font->AssignQFont(value.value<QFont>());
        return;
    }
    if (value.metaType() == QMetaType::fromType<QByteArray>()) {
        auto* picture = qobject_cast<TPicture*>(ReadObject(object, property));
        if (!picture)
            NotWritten(property);
        picture->SetData(value.toByteArray());
        return;
    }
    // An invalid QVariant clears the reference by writing nullptr.
    if (value.metaType() == QMetaType::fromType<QObject*>() || !value.isValid()) {
        WriteReference(object, property, value.isValid() ? value.value<QObject*>() : nullptr);
        return;
    }
    NotWritten(property);
}

} // namespace inspector
