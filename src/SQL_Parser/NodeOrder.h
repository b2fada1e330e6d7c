// Order labels of a chain's nodes: a node's label grows along the chain, so
// whether a node lies inside a window is two comparisons.
#pragma once
#include <cstdint>

namespace sqlparser {

struct TdllNode;

struct TdllChain {
    TdllNode* Head = nullptr;
    TdllNode* Tail = nullptr;

    void Init(TdllNode* head, TdllNode* tail);
    // Gives a freshly linked node a label between its neighbours.
    void Placed(TdllNode* node);

private:
    void Relabel(TdllNode* node);
};

} // namespace sqlparser
