/*
 * Converts arbitrary QVariant values into the stored form of a table field and back to text, and
 * maps field types to and from names and Qt meta types. toFieldValue picks a converter by field
 * type. Each converter takes a native value of a matching Qt type directly and reads anything else
 * through valueToText, so text in valueToText's own formats converts back. A null input always
 * gives a null result, and for non-text fields an empty or blank text is null too. A value that
 * cannot be represented throws MemTableError through conversionError.
 */
#include "platform/MemTableFields.h"
#include <QDateTime>
#include <cmath>
#include <limits>

namespace platform {

namespace {

struct TypeName {
    FieldType type;
    const char* name;
};
// Lists each FieldType exactly once. Both fieldTypeName and fieldTypeFromName scan this table, so
// an entry here makes a type both printable and parseable by the same name.
constexpr TypeName typeNames[] = {
    {FieldType::String, "String"},     {FieldType::WideString, "WideString"},
    {FieldType::SmallInt, "SmallInt"}, {FieldType::Integer, "Integer"},
    {FieldType::LargeInt, "LargeInt"}, {FieldType::Boolean, "Boolean"},
    {FieldType::Float, "Float"},       {FieldType::Currency, "Currency"},
    {FieldType::FMTBcd, "FMTBcd"},     {FieldType::Date, "Date"},
    {FieldType::Time, "Time"},         {FieldType::DateTime, "DateTime"},
    {FieldType::Memo, "Memo"},         {FieldType::WideMemo, "WideMemo"},
    {FieldType::Blob, "Blob"},         {FieldType::Graphic, "Graphic"},
    {FieldType::Unknown, "Unknown"},
};

// An invalid variant and a valid one that reports itself null are treated alike as null.
bool isNullValue(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// The message carries the value's text, the field's name and its type name. Being noreturn lets
// the converters end a branch with this call and return nothing after it.
[[noreturn]] void conversionError(const FieldDef& def, const QVariant& v)
{
    throw MemTableError(QStringLiteral("Wartość \"%1\" nie pasuje do pola %2 typu %3")
                            .arg(valueToText(v), def.name, fieldTypeName(def.type)));
}

// Takes a bool as 0 or 1 and rounds floating values to the nearest integer (2.5 gives 3). Every
// other type goes through its text, and the result is then checked against the range of the field
// type.
QVariant toInteger(const FieldDef& def, const QVariant& v)
{
    qlonglong n = 0;
    switch (v.typeId()) {
    case QMetaType::Bool: n = v.toBool() ? 1 : 0; break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // NaN and infinities are refused. The 9.2e18 bound keeps llround within the qlonglong
        // range, whose maximum is about 9.22e18.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
            conversionError(def, v);
        n = std::llround(d);
        break;
    }
    default: {
        // Integers, strings and any other types arrive here as text, for example QVariant(5) as
        // "5". A blank text is null, not zero.
        const QString s = valueToText(v).trimmed();
        if (s.isEmpty())
            return {};
        bool ok = false;
        n = s.toLongLong(&ok);
        // A text that is not a plain integer gets a second try as a double: "1e3" gives 1000 and
        // "12.6" gives 13.
        if (!ok) {
            const double d = s.toDouble(&ok);
            if (!ok || !std::isfinite(d) || std::fabs(d) > 9.2e18)
                conversionError(def, v);
            n = std::llround(d);
        }
    }
    }
    // LargeInt keeps the full qlonglong. SmallInt and Integer are narrowed to int only after the
    // range check, so 40000 fits an Integer field but throws for a SmallInt.
    if (def.type == FieldType::LargeInt)
        return QVariant(n);
    const qlonglong lo = def.type == FieldType::SmallInt ? -32768 : std::numeric_limits<int>::min();
    const qlonglong hi = def.type == FieldType::SmallInt ? 32767 : std::numeric_limits<int>::max();
    if (n < lo || n > hi)
        conversionError(def, v);
    return QVariant(int(n));
}

QVariant toFloat(const FieldDef& def, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool: return QVariant(v.toBool() ? 1.0 : 0.0);
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString s = valueToText(v).trimmed();
        if (s.isEmpty())
            return {};
        bool ok = false;
        double d = s.toDouble(&ok);
        // A comma is read as the decimal mark only when the text has no point: "3,5" gives 3.5,
        // while a text holding both is not reinterpreted and throws.
        if (!ok && !s.contains('.'))
            d = QString(s).replace(',', '.').toDouble(&ok);
        if (!ok)
            conversionError(def, v);
        return QVariant(d);
    }
    default: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            conversionError(def, v);
        return QVariant(d);
    }
    }
}

QVariant toBoolean(const FieldDef& def, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool: return v;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        // Words are compared after trimming and lower-casing, so "TRUE" and " True " both match.
        // Any other non-empty text throws.
        const QString s = valueToText(v).trimmed().toLower();
        if (s.isEmpty())
            return {};
        if (s == "true" || s == "t" || s == "1" || s == "tak" || s == "yes")
            return QVariant(true);
        if (s == "false" || s == "f" || s == "0" || s == "nie" || s == "no")
            return QVariant(false);
        conversionError(def, v);
    }
    // Numbers count as true when non-zero, so 0.5 gives true.
    default: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            conversionError(def, v);
        return QVariant(d != 0);
    }
    }
}

// A space at index 10 becomes 'T', so valueToText's "yyyy-MM-dd HH:mm:ss" form reads as ISO. The
// parse tries ISO with milliseconds, then plain ISO, then a date alone at the start of its day.
// When all fail, the result is an invalid QDateTime.
QDateTime parseDateTime(QString s)
{
    if (s.size() > 10 && s[10] == ' ')
        s[10] = 'T';
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s, Qt::ISODate);
        if (d.isValid())
            dt = d.startOfDay();
    }
    return dt;
}

// A QTime input fills only the time, so it throws for Date and DateTime fields. A QDate serves a
// DateTime field as the start of its day. A QDateTime gives every part.
QVariant toTemporal(const FieldDef& def, const QVariant& v)
{
    QDate date;
    QTime time;
    QDateTime dateTime;
    switch (v.typeId()) {
    case QMetaType::QDate:
        date = v.toDate();
        dateTime = date.startOfDay();
        break;
    case QMetaType::QTime: time = v.toTime(); break;
    case QMetaType::QDateTime:
        dateTime = v.toDateTime();
        date = dateTime.date();
        time = dateTime.time();
        break;
    default: {
        const QString s = valueToText(v).trimmed();
        if (s.isEmpty())
            return {};
        if (def.type == FieldType::Time) {
            // QTime::fromString must match the whole text, so each format is tried in turn until
            // one fits.
            for (const char* format : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm"}) {
                time = QTime::fromString(s, QLatin1String(format));
                if (time.isValid())
                    break;
            }
            // Lets a full date-time text fill a Time field with its time part.
            if (!time.isValid())
                time = parseDateTime(s).time();
        } else {
            dateTime = parseDateTime(s);
            date = dateTime.date();
        }
    }
    }
    // Only the part the field needs is checked and kept, so a QDateTime given to a Date field
    // loses its time.
    switch (def.type) {
    case FieldType::Date:
        if (!date.isValid())
            conversionError(def, v);
        return QVariant(date);
    case FieldType::Time:
        if (!time.isValid())
            conversionError(def, v);
        return QVariant(time);
    default:
        if (!dateTime.isValid())
            conversionError(def, v);
        return QVariant(dateTime);
    }
}

} // namespace

// Every enum value has an entry, so the final return is reached only for a value outside the
// table.
QString fieldTypeName(FieldType t)
{
    for (const auto& entry : typeNames)
        if (entry.type == t)
            return QLatin1String(entry.name);
    return QStringLiteral("Unknown");
}

// The comparison ignores case, so "integer" gives Integer.
FieldType fieldTypeFromName(const QString& name)
{
    for (const auto& entry : typeNames)
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.type;
    return FieldType::Unknown;
}

// Each Qt type maps to the narrowest field type that holds all its values. For example, UInt goes
// to LargeInt because it can exceed int.
FieldType fieldTypeFromMetaType(QMetaType t)
{
    switch (t.id()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return FieldType::SmallInt;
    case QMetaType::Int: return FieldType::Integer;
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return FieldType::LargeInt;
    case QMetaType::Bool: return FieldType::Boolean;
    case QMetaType::Float:
    case QMetaType::Double: return FieldType::Float;
    case QMetaType::QString:
    case QMetaType::QChar: return FieldType::String;
    case QMetaType::QByteArray: return FieldType::Blob;
    case QMetaType::QDate: return FieldType::Date;
    case QMetaType::QTime: return FieldType::Time;
    case QMetaType::QDateTime: return FieldType::DateTime;
    default: return FieldType::Unknown;
    }
}

bool isStringType(FieldType t)
{
    return t == FieldType::String || t == FieldType::WideString || t == FieldType::Memo || t == FieldType::WideMemo;
}

bool isIntegerType(FieldType t)
{
    return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::LargeInt;
}

bool isFloatType(FieldType t)
{
    return t == FieldType::Float || t == FieldType::Currency || t == FieldType::FMTBcd;
}

// Text fields take the text of any value, so a double 0.1 is stored as "0.1". Blob and Graphic
// keep byte arrays and store the UTF-8 of any other value's text. Unknown returns the input
// unchanged.
QVariant toFieldValue(const FieldDef& def, const QVariant& v)
{
    if (isNullValue(v))
        return {};
    switch (def.type) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo:
    case FieldType::WideMemo: return QVariant(valueToText(v));
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: return toInteger(def, v);
    case FieldType::Boolean: return toBoolean(def, v);
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::FMTBcd: return toFloat(def, v);
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: return toTemporal(def, v);
    case FieldType::Blob:
    case FieldType::Graphic: return v.typeId() == QMetaType::QByteArray ? v : QVariant(valueToText(v).toUtf8());
    case FieldType::Unknown: break;
    }
    return v;
}

QString valueToText(const QVariant& v)
{
    if (isNullValue(v))
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as "0.3". QString::number
    // always uses a point as the decimal mark.
    case QMetaType::Float: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        // Milliseconds are written only when non-zero: 10:30:00.250 prints with ".250", while
        // 10:30:00 prints without them.
        return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                            : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
    default: return v.toString();
    }
}

} // namespace platform
