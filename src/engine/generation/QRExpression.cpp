/*
 * Evaluates the nodes of a parsed expression against the current record, with loose conversions
 * shared by all nodes: text, numbers, booleans and null mix freely, null mostly reading as 0,
 * empty text or false. TQRExpression owns the tree and a list of its aggregate nodes. A caller
 * feeds each record to UpdateAggregates, reads Value and clears the totals with ResetAggregates.
 * QRValueToText turns any resulting value into display text.
 */
#include "engine/generation/QRExpression.h"
#include "engine/generation/FormatMask.h"
#include "engine/generation/QRExprNodes.h"
#include "engine/generation/QRExprParser.h"
#include <QDateTime>
#include <cmath>
#include <limits>

namespace qrexpr {

namespace {

// Bool is not a number here, though ToNumber and Compare treat it as 0 or 1.
bool IsNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: return true;
    default: return false;
    }
}

bool IsText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

double ToNumber(const QVariant& v)
{
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    // Text is trimmed and a decimal comma is accepted, so " 3,5 " gives 3.5; text that does not
    // parse gives 0.
    if (IsText(v)) {
        QString s = v.toString().trimmed();
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        return s.toDouble();
    }
    return v.toDouble();
}

// A whole-number argument of a function; a clear error when the number is no int.
qint64 ToInteger(const QVariant& v, const QString& function)
{
    // Truncates toward zero, so 2.9 gives 2 and -2.9 gives -2. The range test is written negated
    // so that NaN, which fails every comparison, is refused too.
    const double d = std::trunc(ToNumber(v));
    if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()))
        throw EQRError(QStringLiteral("argument funkcji \"%1\" nie jest liczbą całkowitą z zakresu od %2 do %3: %4")
                           .arg(function)
                           .arg(std::numeric_limits<int>::min())
                           .arg(std::numeric_limits<int>::max())
                           .arg(ToNumber(v)));
    return static_cast<qint64>(d);
}

bool ToBool(const QVariant& v)
{
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (IsText(v)) {
        const QString s = v.toString().trimmed();
        // Only "true" in any case, or "1", is a true text; "yes" and "2" are false.
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1");
    }
    return ToNumber(v) != 0;
}

QString ToText(const QVariant& v)
{
    return QRValueToText(v, QString());
}

// Fields give their own types; numbers become doubles for arithmetic.
QVariant Normal(const QVariant& v)
{
    // A null numeric variant becomes a plain null rather than 0, so negation and the aggregates
    // still see it as missing.
    if (IsNumber(v))
        return v.isNull() ? QVariant() : QVariant(v.toDouble());
    return v;
}

int Compare(const QVariant& a, const QVariant& b)
{
    if (a.isNull() && b.isNull())
        return 0;
    // Null counts as numeric, so null against 5 compares 0 with 5 and gives -1; null against text
    // compares as empty text.
    const auto numeric = [](const QVariant& v) { return v.isNull() || IsNumber(v) || v.typeId() == QMetaType::Bool; };
    if (numeric(a) && numeric(b)) {
        const double x = ToNumber(a), y = ToNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const auto isDate = [](const QVariant& v) {
        return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
    };
    // A QDate converts to a date-time at midnight, so dates and date-times compare on one scale.
    if (isDate(a) && isDate(b)) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Everything else compares as text, case-sensitively.
    return QString::compare(ToText(a), ToText(b));
}

} // namespace

QVariant Field::Eval() const
{
    return Normal(getter());
}

QVariant Unary::Eval() const
{
    const QVariant v = arg->Eval();
    if (op == QLatin1Char('!'))
        return !ToBool(v);
    return v.isNull() ? QVariant() : QVariant(-ToNumber(v));
}

QVariant Binary::Eval() const
{
    // C++ && and || skip the right side once the left decides.
    if (op == QLatin1String("AND"))
        return ToBool(left->Eval()) && ToBool(right->Eval());
    if (op == QLatin1String("OR"))
        return ToBool(left->Eval()) || ToBool(right->Eval());
    const QVariant a = left->Eval(), b = right->Eval();
    if (op == QLatin1String("+")) {
        // Text on either side makes + a join: "No. " + 5 appends the general-format text of 5.
        if (IsText(a) || IsText(b))
            return ToText(a) + ToText(b);
        return ToNumber(a) + ToNumber(b);
    }
    if (op == QLatin1String("-"))
        return ToNumber(a) - ToNumber(b);
    if (op == QLatin1String("*"))
        return ToNumber(a) * ToNumber(b);
    if (op == QLatin1String("/")) {
        const double d = ToNumber(b);
        // Division by zero gives null instead of an infinity.
        return d == 0 ? QVariant() : QVariant(ToNumber(a) / d);
    }
    const int c = Compare(a, b);
    if (op == QLatin1String("="))
        return c == 0;
    if (op == QLatin1String("<>"))
        return c != 0;
    if (op == QLatin1String("<"))
        return c < 0;
    if (op == QLatin1String(">"))
        return c > 0;
    if (op == QLatin1String("<="))
        return c <= 0;
    // Only >= is left, since the parser makes no other operator.
    return c >= 0;
}

QVariant Function::Eval() const
{
    if (name == QLatin1String("IF"))
        return ToBool(Arg(0)) ? Arg(1) : Arg(2);
    if (name == QLatin1String("UPPER"))
        return ToText(Arg(0)).toUpper();
    if (name == QLatin1String("LOWER"))
        return ToText(Arg(0)).toLower();
    if (name == QLatin1String("STR"))
        return ToText(Arg(0));
    if (name == QLatin1String("COPY")) {
        const qint64 index = ToInteger(Arg(1), name);
        const qint64 count = ToInteger(Arg(2), name);
        // The index is 1-based and clamped: COPY('abcdef', 2, 3) gives "bcd", and an index of 0
        // reads from the start.
        return ToText(Arg(0)).mid(std::max<qint64>(0, index - 1), count);
    }
    // INT and FRAC split toward zero: INT(-2.5) is -2 and FRAC(-2.5) is -0.5.
    if (name == QLatin1String("INT"))
        return std::trunc(ToNumber(Arg(0)));
    if (name == QLatin1String("FRAC")) {
        const double v = ToNumber(Arg(0));
        return v - std::trunc(v);
    }
    if (name == QLatin1String("SQRT"))
        return std::sqrt(ToNumber(Arg(0)));
    if (name == QLatin1String("DATE"))
        return QDate::currentDate();
    if (name == QLatin1String("TIME"))
        return QTime::currentTime();
    if (name == QLatin1String("FORMATNUMERIC"))
        return FormatFloatMask(ToText(Arg(0)), ToNumber(Arg(1)));
    return {};
}

void AggregateNode::Update()
{
    // COUNT() has no argument and counts every record.
    if (!arg) {
        ++count;
        return;
    }
    const QVariant v = arg->Eval();
    // COUNT(x) evaluates x but counts the record whether x is null or not.
    if (name == QLatin1String("COUNT")) {
        ++count;
        return;
    }
    // The other aggregates skip nulls, so AVERAGE divides by the number of non-null values.
    if (v.isNull())
        return;
    ++count;
    sum += ToNumber(v);
    // Min and max keep the original variant, ordered by Compare, so texts and dates work as well
    // as numbers.
    if (min.isNull() || Compare(v, min) < 0)
        min = v;
    if (max.isNull() || Compare(v, max) > 0)
        max = v;
}

void AggregateNode::Reset()
{
    sum = 0;
    count = 0;
    min = max = QVariant();
}

QVariant AggregateNode::Eval() const
{
    if (name == QLatin1String("SUM"))
        return sum;
    if (name == QLatin1String("COUNT"))
        return double(count);
    if (name == QLatin1String("MIN"))
        return min;
    if (name == QLatin1String("MAX"))
        return max;
    // Only AVERAGE gets here: a sum of 10 over a count of 4 gives 2.5, and with no values the
    // result is null instead of a division by zero.
    return count == 0 ? QVariant() : QVariant(sum / count);
}

} // namespace qrexpr

TQRExpression::TQRExpression(const QString& text, TQRExprEnvironment& environment) : FText(text)
{
    // One parse fills both the tree and FAggregates, whose pointers point into the tree FRoot
    // owns.
    FRoot = qrexpr::Parse(FText, environment, FAggregates);
}

// Defined here, where Node is complete, so the unique_ptr can delete it.
TQRExpression::~TQRExpression() = default;

QVariant TQRExpression::Value() const
{
    return FRoot->Eval();
}

void TQRExpression::UpdateAggregates()
{
    for (qrexpr::AggregateNode* a : FAggregates)
        a->Update();
}

void TQRExpression::ResetAggregates()
{
    for (qrexpr::AggregateNode* a : FAggregates)
        a->Reset();
}

QString QRValueToText(const QVariant& value, const QString& mask)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A date-time at exactly midnight prints as its date alone.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    default: break;
    }
    // Numbers go through the mask, and an empty mask gives the general format.
    if (qrexpr::IsNumber(value))
        return FormatFloatMask(mask, value.toDouble());
    return value.toString();
}
