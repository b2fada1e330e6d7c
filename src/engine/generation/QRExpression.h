// Expressions of expression printables and group bands: field references (with or
// without a data-set prefix), numbers, texts, arithmetic, comparison, AND/OR/NOT, IF,
// a few text and number functions and the aggregates SUM, COUNT, MIN, MAX and AVERAGE.
#pragma once
#include "engine/model/QRError.h"
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace qrexpr {
struct Node;
struct AggregateNode;
} // namespace qrexpr

// Gives an expression the values of the names it refers to.
class TQRExprEnvironment {
public:
    virtual ~TQRExprEnvironment() = default;
    // A getter of the field `name` (of data set `dataSet` when not empty); throws EQRError
    // with the cause when there is no such field.
    virtual std::function<QVariant()> ResolveField(const QString& dataSet, const QString& name) = 0;
};

class TQRExpression {
public:
    // Parses the text and binds its names; throws EQRError with the cause.
    TQRExpression(const QString& text, TQRExprEnvironment& environment);
    ~TQRExpression();
    TQRExpression(const TQRExpression&) = delete;
    TQRExpression& operator=(const TQRExpression&) = delete;

    // The value: a double, a QString, a bool, a date/time or null.
    QVariant Value() const;
    // Adds the current record to every aggregate of the expression.
    void UpdateAggregates();
    void ResetAggregates();
    bool HasAggregates() const { return !FAggregates.empty(); }
    const QString& Text() const { return FText; }

private:
    QString FText;
    std::unique_ptr<qrexpr::Node> FRoot;
    std::vector<qrexpr::AggregateNode*> FAggregates;
};

// The functions expressions know, by name, in the parser's order.
QStringList QRExpressionFunctions();

// The text of an expression value, numbers through the mask ("" for the general format).
QString QRValueToText(const QVariant& value, const QString& mask);
