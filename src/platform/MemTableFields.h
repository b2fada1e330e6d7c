// Field definitions of in-memory tables and the conversions of values to and from their field types.
#pragma once
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVector>
#include <stdexcept>
#include <vector>

namespace platform {

enum class FieldType {
    Unknown,
    String,
    WideString,
    SmallInt,
    Integer,
    LargeInt,
    Boolean,
    Float,
    Currency,
    FMTBcd,
    Date,
    Time,
    DateTime,
    Memo,
    WideMemo,
    Blob,
    Graphic
};
enum class FieldKind { Data, Calculated, Lookup };

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;                     // characters of a string field, decimals of a BCD field
    FieldKind kind = FieldKind::Data; // calculated and lookup fields hold values like data fields but are never saved
    bool required = false;
};

// Misuse of a table or a file it cannot read or write; the message is the text shown to the user.
class MemTableError : public std::runtime_error {
public:
    using runtime_error::runtime_error;
    explicit MemTableError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

QString fieldTypeName(FieldType t);
FieldType fieldTypeFromName(const QString& name); // Unknown for a name that is none of fieldTypeName's
FieldType fieldTypeFromMetaType(QMetaType t);
bool isStringType(FieldType t);  // String, WideString, Memo, WideMemo
bool isIntegerType(FieldType t); // SmallInt, Integer, LargeInt
bool isFloatType(FieldType t);   // Float, Currency, FMTBcd

// One record: one value per field, an invalid QVariant for null.
using MemRow = QVector<QVariant>;

// Structure and rows of a table, rows in the order they were added.
struct MemTableData {
    QVector<FieldDef> fields;
    std::vector<MemRow> rows;
};

// The stored form of a value for a field: QString, int, qlonglong, bool, double, QDate, QTime, QDateTime or
// QByteArray; an invalid QVariant for null (an empty text counts as null for non-text fields).
// Throws MemTableError naming the field when the value cannot be converted.
QVariant toFieldValue(const FieldDef& def, const QVariant& v);
// Text form of a stored value: numbers with a point and up to 15 significant digits, dates as yyyy-MM-dd,
// times as HH:mm:ss, booleans as True/False; null gives an empty text.
QString valueToText(const QVariant& v);

} // namespace platform
