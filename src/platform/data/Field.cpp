/*
 * Converts the value that the owning data set holds for one column of its current row into the
 * typed forms callers ask for. Every accessor reads afresh through TDataSet::FieldValue with the
 * field's index, so each result follows the data set's current row and nothing is cached in the
 * field.
 */
#include "platform/data/Field.h"
#include "platform/data/DataSet.h"
#include "platform/QuotedText.h"
#include <cmath>
#include <limits>

QVariant TField::Value() const
{
    return FDataSet->FieldValue(FIndex);
}

bool TField::IsNull() const
{
    const QVariant v = Value();
    return !v.isValid() || v.isNull();
}

// Byte arrays are decoded as Latin-1, one character per byte, and booleans become "True" or
// "False".
QString TField::AsString() const
{
    const QVariant v = Value();
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray());
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

// Numbers and numeric strings go through a double, are rounded half away from zero (2.5 gives 3,
// -2.5 gives -3) and are checked against the int range. Other types go straight to toInt with no
// check.
int TField::AsInteger() const
{
    const QVariant v = Value();
    double number = 0;
    switch (v.typeId()) {
    case QMetaType::QString: number = v.toString().trimmed().toDouble(); break;
    case QMetaType::Double:
    case QMetaType::Float: number = v.toDouble(); break;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong: number = v.toDouble(); break;
    default: return v.toInt();
    }
    number = std::round(number);
    // The negated test also throws for NaN, which fails both comparisons.
    if (!(number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()))
        throw EDatabaseError(QStringLiteral("Wartość \"%1\" pola %2 nie jest liczbą całkowitą z zakresu od %3 do %4")
                                 .arg(platform::QuotedText(v.toString()), FFieldName)
                                 .arg(std::numeric_limits<int>::min())
                                 .arg(std::numeric_limits<int>::max()));
    return static_cast<int>(number);
}

double TField::AsFloat() const
{
    return Value().toDouble();
}

QDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    // A time without a date is placed on 1899-12-30.
    if (v.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    return v.toDateTime();
}

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    // After trimming, only "true" in any letter case and "1" count as true; "yes" is false.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1");
    }
    return v.toBool();
}
