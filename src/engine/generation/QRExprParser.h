// The parser of expressions (see QRExpression.h): one pass over the text, precedence by
// recursive descent.
#pragma once
#include <QString>
#include <memory>
#include <vector>

class TQRExprEnvironment;

namespace qrexpr {

struct Node;
struct AggregateNode;

// The tree of the text with its names bound through the environment; the aggregates it
// holds are appended to `aggregates`. Throws EQRError with the cause.
std::unique_ptr<Node> Parse(const QString& text, TQRExprEnvironment& environment,
                            std::vector<AggregateNode*>& aggregates);

} // namespace qrexpr
