/*
 * Keeps order labels on a chain's nodes so that comparing positions needs no walk. Init gives the
 * head label 0 and the tail the largest 64-bit value. Placed labels a new node halfway between its
 * neighbours, with the step capped when appending before the tail. Relabel spreads a widening
 * stretch of nodes evenly when two neighbours leave no free label between them.
 */
#include "SQL_Parser/NodeOrder.h"
#include "SQL_Parser/DoubleList.h"
#include <limits>

namespace sqlparser {

namespace {
// Caps the step for a node placed right before the tail. From 0 against the tail's maximum, the
// first append gets 1048576 and the next 2097152, so the remaining range is not halved each time.
constexpr std::uint64_t kAppendStep = std::uint64_t(1) << 20;
constexpr std::uint64_t kMinGap = 64;
} // namespace

void TdllChain::Init(TdllNode* head, TdllNode* tail)
{
    Head = head;
    Tail = tail;
    head->dllnChain = this;
    tail->dllnChain = this;
    head->dllnOrder = 0;
    tail->dllnOrder = std::numeric_limits<std::uint64_t>::max();
}

void TdllChain::Placed(TdllNode* node)
{
    node->dllnChain = this;
    const std::uint64_t lo = node->dllnPrev->dllnOrder;
    const std::uint64_t hi = node->dllnNext->dllnOrder;
    const std::uint64_t gap = hi - lo;
    if (gap >= 2) {
        std::uint64_t step = gap / 2;
        if (node->dllnNext == Tail && step > kAppendStep)
            step = kAppendStep;
        node->dllnOrder = lo + step;
        return;
    }
    Relabel(node);
}

// Spreads the labels of a stretch around the node evenly; the stretch grows
// until it has room for a comfortable gap between its nodes.
void TdllChain::Relabel(TdllNode* node)
{
    TdllNode* left = node->dllnPrev;
    TdllNode* right = node->dllnNext;
    std::uint64_t inside = 1; // nodes strictly between left and right
    for (std::uint64_t reach = 1;; reach *= 2) {
        for (std::uint64_t i = 0; i < reach && left != Head; ++i) {
            left = left->dllnPrev;
            ++inside;
        }
        for (std::uint64_t i = 0; i < reach && right != Tail; ++i) {
            right = right->dllnNext;
            ++inside;
        }
        const std::uint64_t span = right->dllnOrder - left->dllnOrder;
        const bool whole = left == Head && right == Tail;
        // Each round the reach doubles on both sides. The stretch is accepted once its average gap
        // reaches 64 times the reach (the reach capped at 1024), or once it covers the whole
        // chain.
        if (span / (inside + 1) >= kMinGap * (reach < 1024 ? reach : 1024) || whole) {
            std::uint64_t gap = span / (inside + 1);
            if (whole && right == Tail && gap > kAppendStep)
                gap = kAppendStep;
            // Labels grow by gap from left's label, so they stay strictly below right's. Example:
            // head 0, A 5, the new node, B 6, tail at the maximum. The first round reaches head
            // and tail, the gap is capped at 2^20, and A, the node and B get 1048576, 2097152 and
            // 3145728.
            std::uint64_t label = left->dllnOrder;
            for (TdllNode* n = left->dllnNext; n != right; n = n->dllnNext) {
                label += gap;
                n->dllnOrder = label;
            }
            return;
        }
    }
}

} // namespace sqlparser
