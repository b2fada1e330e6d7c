/*
 * Maps a column's reported type to the framework's field type name. For ODBC drivers the name
 * comes from the SQL type code, for other drivers from the QVariant type of the query field, and
 * anything unmapped becomes Variant.
 */
#include "platform/data/FieldTypeNames.h"
#include <QSqlField>

namespace {

// ODBC SQL type codes (sqlext.h).
enum : int {
    // Codes as sqlext.h defines them; the negative ones are the extended types.
    kChar = 1,
    kNumeric = 2,
    kDecimal = 3,
    kInteger = 4,
    kSmallInt = 5,
    kFloat = 6,
    kReal = 7,
    kDouble = 8,
    kDate = 9,
    kTime = 10,
    kTimestamp = 11,
    kVarChar = 12,
    kTypeDate = 91,
    kTypeTime = 92,
    kTypeTimestamp = 93,
    kLongVarChar = -1,
    kBinary = -2,
    kVarBinary = -3,
    kLongVarBinary = -4,
    kBigInt = -5,
    kTinyInt = -6,
    kBit = -7,
    kWChar = -8,
    kWVarChar = -9,
    kWLongVarChar = -10,
    kGuid = -11
};

} // namespace

QString OdbcFieldTypeName(int sqlType, int precision, int scale)
{
    switch (sqlType) {
    case kChar:
    case kVarChar: return QStringLiteral("String");
    case kWChar:
    case kWVarChar: return QStringLiteral("WideString");
    case kLongVarChar: return QStringLiteral("Memo");
    case kWLongVarChar: return QStringLiteral("WideMemo");
    case kTinyInt:
    case kSmallInt: return QStringLiteral("SmallInt");
    case kInteger: return QStringLiteral("Integer");
    case kBigInt: return QStringLiteral("LargeInt");
    case kBit: return QStringLiteral("Boolean");
    case kFloat:
    case kReal:
    case kDouble: return QStringLiteral("Float");
    case kNumeric:
    case kDecimal:
        // Exact numbers of 1 to 18 digits with at most 4 after the point are BCD: DECIMAL(10,2) is
        // BCD, while DECIMAL(20,2), DECIMAL(10,6) and a precision of 0 give FMTBcd.
        return precision > 0 && precision <= 18 && scale <= 4 ? QStringLiteral("BCD") : QStringLiteral("FMTBcd");
    case kDate:
    case kTypeDate: return QStringLiteral("Date");
    case kTime:
    case kTypeTime: return QStringLiteral("Time");
    case kTimestamp:
    case kTypeTimestamp: return QStringLiteral("DateTime");
    case kBinary: return QStringLiteral("Bytes");
    case kVarBinary: return QStringLiteral("VarBytes");
    case kLongVarBinary: return QStringLiteral("Blob");
    case kGuid: return QStringLiteral("Guid");
    default: return QStringLiteral("Variant");
    }
}

QString FieldTypeName(const QSqlField& field, bool odbc)
{
    // For ODBC drivers, the field's typeID carries the driver's SQL type code.
    if (odbc)
        return OdbcFieldTypeName(field.typeID(), field.length(), field.precision());
    switch (field.metaType().id()) {
    // A string of unknown or zero length is taken for a Memo.
    case QMetaType::QString: return field.length() > 0 ? QStringLiteral("String") : QStringLiteral("Memo");
    case QMetaType::Short:
    case QMetaType::UShort: return QStringLiteral("SmallInt");
    case QMetaType::Int:
    case QMetaType::UInt: return QStringLiteral("Integer");
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return QStringLiteral("LargeInt");
    case QMetaType::Bool: return QStringLiteral("Boolean");
    case QMetaType::Double:
    // A precision marks an exact decimal that the driver hands over as a double.
    case QMetaType::Float: return field.precision() > 0 ? QStringLiteral("FMTBcd") : QStringLiteral("Float");
    case QMetaType::QDate: return QStringLiteral("Date");
    case QMetaType::QTime: return QStringLiteral("Time");
    case QMetaType::QDateTime: return QStringLiteral("DateTime");
    // A text blob carries its character set where a number carries its scale.
    case QMetaType::QByteArray: return field.precision() > 0 ? QStringLiteral("Memo") : QStringLiteral("Blob");
    default: return QStringLiteral("Variant");
    }
}
