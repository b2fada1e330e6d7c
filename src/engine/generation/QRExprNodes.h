// The tree of a parsed expression (see QRExpression.h): nodes evaluated against the
// current record, built by the parser in QRExprParser.cpp.
#pragma once
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace qrexpr {

// Deepest tree the parser builds: evaluating and freeing a tree recurse once per level.
inline constexpr int MaxDepth = 400;

struct Node {
    virtual ~Node() = default;
    virtual QVariant Eval() const = 0;
    int depth = 1; // levels of the tree below and including this node
};
using NodePtr = std::unique_ptr<Node>;

struct Constant : Node {
    QVariant value;
    explicit Constant(QVariant v) : value(std::move(v)) {}
    QVariant Eval() const override { return value; }
};

struct Field : Node {
    std::function<QVariant()> getter;
    explicit Field(std::function<QVariant()> g) : getter(std::move(g)) {}
    QVariant Eval() const override;
};

struct Unary : Node {
    QChar op; // '-' or '!'
    NodePtr arg;
    QVariant Eval() const override;
};

struct Binary : Node {
    QString op;
    NodePtr left, right;
    QVariant Eval() const override;
};

struct Function : Node {
    QString name;
    std::vector<NodePtr> args;
    QVariant Arg(size_t i) const { return args.at(i)->Eval(); }
    QVariant Eval() const override;
};

struct AggregateNode : Node {
    QString name;
    NodePtr arg; // null for COUNT without argument
    double sum = 0;
    int count = 0;
    QVariant min, max;

    void Update();
    void Reset();
    QVariant Eval() const override;
};

} // namespace qrexpr
