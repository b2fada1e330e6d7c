/*
 * Implements doubly linked lists of TgaObject items held between sentinel head and tail nodes,
 * together with windows that view part of another list and bookmarks that track one node. A
 * TgaSimpleDoubleList owns its nodes and records in each item which nodes hold it, so FindNode
 * needs no scan. TgaDoubleList adds a count and a cursor bookmark. A TgaSharedDoubleList either
 * owns its data or mirrors a data owner: it uses two of the owner's nodes as exclusive boundaries
 * and forwards change notices to the owner. Interested objects hear of changes through notify
 * records kept on nodes and on lists, delivered in two passes so that windows adjust their
 * boundaries before bookmarks move.
 */
#include "SQL_Parser/DoubleList.h"
#include "SQL_Parser/Exceptions.h"
#include "SQL_Parser/NodeOrder.h"
#include <algorithm>

namespace sqlparser {

namespace {
const char* const kNoCurrentItem = "Either Bof or Eof is true - no current item for the operation";
const char* const kNoItems = "There is no items in the list";
const char* const kPositionsText = "Can't set the start or end postions";
} // namespace

// ---------------------------------------------------------------- base object

TgaListBaseObject::~TgaListBaseObject() = default;

// By default a node or list change gets no reaction; windows and bookmarks override this to follow
// the nodes they watch.
void TgaListBaseObject::NotifyListChange(TdllNode*, TgaListChangeKind, TgaNodeRelation) {}

// ---------------------------------------------------------------- simple list

TgaSimpleDoubleList::TgaSimpleDoubleList(bool withSentinels)
{
    // Without sentinels the list has no chain or nodes of its own. A mirroring window passes false
    // and borrows its boundaries from the list it views.
    if (withSentinels)
        InitList();
}

TgaSimpleDoubleList::~TgaSimpleDoubleList()
{
    // Only a list that built its own chain frees nodes, so a mirror never frees nodes it borrowed.
    // Data users are released first, so no window or bookmark still refers to nodes that are about
    // to be deleted.
    if (FChain) {
        ReleaseDataUsers();
        ClearChain();
        delete FHead;
        delete FTail;
    }
}

void TgaSimpleDoubleList::InitList()
{
    // The head and tail are never item nodes: HoldsItemNode excludes them, and loops over items
    // stop when they reach the tail.
    FChain = std::make_unique<TdllChain>();
    FHead = new TdllNode;
    FTail = new TdllNode;
    FHead->dllnNext = FTail;
    FTail->dllnPrev = FHead;
    FChain->Init(FHead, FTail);
}

// Pushes a notify record onto the front of chain and also stores it in a free slot of the
// requester. The requester can later find the record by place (the node or list it belongs to)
// without walking the chain.
void TgaSimpleDoubleList::Register(TdllNotifyRecord*& chain, const void* place, TgaListBaseObject* requester,
                                   TgaNotificationPass pass)
{
    gaCheck(requester != nullptr, "Node registration without requester");
    TdllNotifyRecord** slot = nullptr;
    for (auto& s : requester->FRegistrations) {
        if (!s) {
            slot = &s;
            break;
        }
    }
    // The requester has a fixed number of slots; one registration too many is an error, not a
    // growth.
    gaCheck(slot != nullptr, "Too many registrations of one requester");
    auto* rec = new TdllNotifyRecord;
    rec->dllRequester = requester;
    rec->dllNotifyPass = pass;
    rec->dllPlace = place;
    rec->dllNextNotifier = chain;
    if (chain)
        chain->dllPrevNotifier = rec;
    chain = rec;
    *slot = rec;
}

// Finds the record through the requester's slots and takes the first one whose place matches. It
// then splices the record out; a record with no predecessor must be the chain's first, so the
// chain head moves on to its successor.
void TgaSimpleDoubleList::Unregister(TdllNotifyRecord*& chain, const void* place, TgaListBaseObject* requester)
{
    gaCheck(chain != nullptr, "No registrations to remove from");
    for (auto& s : requester->FRegistrations) {
        if (s && s->dllPlace == place) {
            TdllNotifyRecord* rec = s;
            if (rec->dllPrevNotifier)
                rec->dllPrevNotifier->dllNextNotifier = rec->dllNextNotifier;
            else {
                gaCheck(chain == rec, "Registration chain is broken");
                chain = rec->dllNextNotifier;
            }
            if (rec->dllNextNotifier)
                rec->dllNextNotifier->dllPrevNotifier = rec->dllPrevNotifier;
            delete rec;
            s = nullptr;
            return;
        }
    }
    gaCheck(false, "Requester is not registered there");
}

// The list itself is the place of a data-user record. Data users hear list-wide clears, and on
// release each one must unregister itself.
void TgaSimpleDoubleList::AddDataUser(TgaListBaseObject* requester, TgaNotificationPass pass)
{
    gaCheck(requester != this, "A list can't be its own data user");
    Register(FDataUserList, this, requester, pass);
}

void TgaSimpleDoubleList::RemoveDataUser(TgaListBaseObject* requester)
{
    Unregister(FDataUserList, this, requester);
}

void TgaSimpleDoubleList::AddNodeNotifier(TdllNode* node, TgaListBaseObject* requester, TgaNotificationPass pass)
{
    // Registering on no node is silently ignored, unlike removal, which is checked.
    if (!node)
        return;
    Register(node->dllnNotifiers, node, requester, pass);
}

void TgaSimpleDoubleList::RemoveNodeNotifier(TdllNode* node, TgaListBaseObject* requester)
{
    gaCheck(node != nullptr, "No node to unregister from");
    Unregister(node->dllnNotifiers, node, requester);
}

void TgaSimpleDoubleList::ItemNotify(TgaObject*, TgaItemAction) {}

void TgaSimpleDoubleList::NotifyNodeRequesters(TdllNode* target, TdllNode* changed, TgaListChangeKind kind,
                                               TgaNodeRelation relation)
{
    (void)changed;
    // Neighbour notices pass a null target when the changed node has no neighbour on that side.
    if (!target)
        return;
    // First-pass records are all called before any second-pass record. Windows register in the
    // first pass and bookmarks in the second, so a bookmark sees boundaries that have already
    // moved.
    for (TgaNotificationPass pass : {npFirstPass, npSecondPass}) {
        TdllNotifyRecord* rec = target->dllnNotifiers;
        while (rec) {
            // The successor is read before the call because the requester may unregister, and so
            // delete, the record being visited. A window does this when it moves a boundary off a
            // deleted node.
            TdllNotifyRecord* next = rec->dllNextNotifier;
            if (rec->dllNotifyPass == pass)
                rec->dllRequester->NotifyListChange(target, kind, relation);
            rec = next;
        }
    }
}

// A change is announced to the requesters on the changed node and on both of its neighbours, each
// told its relation to the change. A clear has no node, so it goes to the list's data users
// instead.
void TgaSimpleDoubleList::NodeChanged(TdllNode* node, TgaListChangeKind kind)
{
    if (kind == ckListCleared) {
        for (TgaNotificationPass pass : {npFirstPass, npSecondPass}) {
            TdllNotifyRecord* rec = FDataUserList;
            while (rec) {
                TdllNotifyRecord* next = rec->dllNextNotifier;
                if (rec->dllNotifyPass == pass)
                    rec->dllRequester->NotifyListChange(nullptr, kind, nrChangedNode);
                rec = next;
            }
        }
        return;
    }
    // On deletion the node is already unlinked from its neighbours but still points at them, which
    // is how they are found here.
    TdllNode* next = node->dllnNext;
    TdllNode* prev = node->dllnPrev;
    NotifyNodeRequesters(node, node, kind, nrChangedNode);
    NotifyNodeRequesters(next, node, kind, nrNextNode);
    NotifyNodeRequesters(prev, node, kind, nrPreviousNode);
}

void TgaSimpleDoubleList::SetHead(TdllNode*)
{
    // A list that owns its sentinels keeps them for life; only a mirroring window overrides this
    // to move its boundaries.
    gaCheck(false, "Changing Head node not allowed");
}

void TgaSimpleDoubleList::SetTail(TdllNode*)
{
    gaCheck(false, "Changing Tail node not allowed");
}

// Adds node to the item's back-references: two inline slots at first, then a heap vector once a
// third node holds the item. For example, an item in N1 and N2 that is placed in N3 moves to the
// vector {N1, N2, N3}.
void TgaSimpleDoubleList::LinkItem(TdllNode* node)
{
    TgaObject* item = node->dllnData;
    if (!item)
        return;
    ++item->FNodeCount;
    if (item->FNodeListUsed) {
        item->FNodeList->push_back(node);
        return;
    }
    for (auto& s : item->FNodeSlots) {
        if (!s) {
            s = node;
            return;
        }
    }
    // Reached only when both inline slots are full.
    auto* all = new std::vector<TdllNode*>{item->FNodeSlots[0], item->FNodeSlots[1], node};
    item->FNodeList = all;
    item->FNodeListUsed = true;
}

// Removes node from the vector by overwriting it with the last entry. The vector stays in use
// until no node holds the item; then it is freed and the inline slots start empty.
void TgaSimpleDoubleList::UnlinkItem(TdllNode* node)
{
    TgaObject* item = node->dllnData;
    if (!item)
        return;
    --item->FNodeCount;
    if (item->FNodeListUsed) {
        std::vector<TdllNode*>& all = *item->FNodeList;
        const auto it = std::find(all.begin(), all.end(), node);
        if (it != all.end()) {
            *it = all.back();
            all.pop_back();
        }
        if (item->FNodeCount == 0) {
            delete item->FNodeList;
            item->FNodeListUsed = false;
            item->FNodeSlots[0] = item->FNodeSlots[1] = nullptr;
        }
        return;
    }
    for (auto& s : item->FNodeSlots) {
        if (s == node)
            s = nullptr;
    }
}

TdllNode* TgaSimpleDoubleList::InsertNodeAfter(TgaObject* item, TdllNode* node)
{
    gaCheck(FHead != nullptr, "Insertion into a list without head");
    // Inserting after the tail means appending, so the new node goes after the last item.
    if (node == FTail)
        node = FTail->dllnPrev;
    auto* created = new TdllNode;
    created->dllnData = item;
    created->dllnPrev = node;
    created->dllnNext = node->dllnNext;
    node->dllnNext->dllnPrev = created;
    node->dllnNext = created;
    // The node joins its predecessor's chain. FindNode, ContainsNode and ChainReaches compare
    // nodes by chain and dllnOrder.
    node->dllnChain->Placed(created);
    LinkItem(created);
    // The node is linked and recorded in its item before any requester hears of it; item
    // notification comes last.
    NodeChanged(created, ckNodeInserted);
    if (item)
        ItemNotify(item, iaItemAdded);
    return created;
}

void TgaSimpleDoubleList::DeleteNode(TdllNode* node)
{
    // Sentinels, or a window's boundaries, cannot be deleted through this list.
    if (node == FHead || node == FTail)
        throw EgaLinkListError(QStringLiteral("Can't delete Head or Tail node"));
    gaCheck(node && node->dllnPrev && node->dllnNext, "Deleting a node that is not linked");
    node->dllnPrev->dllnNext = node->dllnNext;
    node->dllnNext->dllnPrev = node->dllnPrev;
    // The node keeps its own links, so NodeChanged can still reach the former neighbours. Every
    // requester on the node must leave it while being notified, and the check after deletion
    // enforces this.
    NodeChanged(node, ckNodeDeleted);
    TgaObject* item = node->dllnData;
    UnlinkItem(node);
    const bool registered = node->dllnNotifiers != nullptr;
    delete node;
    gaCheck(!registered, "A deleted node still has requesters");
    if (item)
        ItemNotify(item, iaItemRemoved);
}

TdllNode* TgaSimpleDoubleList::DetachChain()
{
    if (!FHead)
        return nullptr;
    // Announces the clear before the nodes go, so data users reset while the sentinels still
    // exist.
    NodeChanged(nullptr, ckListCleared);
    TdllNode* first = FHead->dllnNext;
    FHead->dllnNext = FTail;
    FTail->dllnPrev = FHead;
    // The detached nodes still end at the tail, which is where FreeDetachedNode stops.
    return first != FTail ? first : nullptr;
}

TdllNode* TgaSimpleDoubleList::FreeDetachedNode(TdllNode* node)
{
    // Frees one detached node and tells only its item, not its neighbours or node requesters.
    // Returns the next node to free, or null after the last.
    TdllNode* next = node->dllnNext;
    // Load the next node's successor and item while this one is freed:
    // a long chain is freed at the pace of memory, not of its latency.
    if (next != FTail) {
        __builtin_prefetch(next->dllnNext, 1);
        __builtin_prefetch(next->dllnData, 1);
    }
    TgaObject* item = node->dllnData;
    UnlinkItem(node);
    delete node;
    if (item)
        ItemNotify(item, iaItemRemoved);
    return next != FTail ? next : nullptr;
}

void TgaSimpleDoubleList::ClearChain()
{
    for (TdllNode* node = DetachChain(); node;)
        node = FreeDetachedNode(node);
}

// Both lists are detached, and so announce their clears, before any node is freed. Then one node
// of each is freed in turn until both chains are gone.
void TgaSimpleDoubleList::ClearChainsTogether(TgaSimpleDoubleList& a, TgaSimpleDoubleList& b)
{
    TdllNode* na = a.DetachChain();
    TdllNode* nb = b.DetachChain();
    while (na || nb) {
        if (na)
            na = a.FreeDetachedNode(na);
        if (nb)
            nb = b.FreeDetachedNode(nb);
    }
}

void TgaSimpleDoubleList::Clear()
{
    ClearChain();
}

TdllNode* TgaSimpleDoubleList::FindNode(TgaObject* item) const
{
    if (!FHead)
        throw EgaLinkListError(QStringLiteral("Invalid link list - no head node"));
    // A null item matches the first node that holds no item, found by a linear scan.
    if (!item) {
        for (TdllNode* n = FHead->dllnNext; n && n != FTail; n = n->dllnNext) {
            if (!n->dllnData)
                return n;
        }
        return nullptr;
    }
    // The first node of this list that holds the item.
    TdllNode* best = nullptr;
    auto consider = [&](TdllNode* s) {
        // The back-references may include nodes of other lists or outside this window. For
        // example, nodes of order 2, 5 and 9 looked up in a window with head order 3 and tail
        // order 10 give the node of order 5.
        if (s && HoldsItemNode(s) && (!best || s->dllnOrder < best->dllnOrder))
            best = s;
    };
    if (item->FNodeListUsed) {
        for (TdllNode* s : *item->FNodeList)
            consider(s);
    } else {
        for (TdllNode* s : item->FNodeSlots)
            consider(s);
    }
    return best;
}

bool TgaSimpleDoubleList::ContainsNode(const TdllNode* node) const
{
    // Counts the boundary nodes as inside, so a cursor at Bof or Eof belongs to the list. The test
    // relies on dllnOrder growing from head to tail along one chain.
    if (!node || !FHead || node->dllnChain != FHead->dllnChain)
        return false;
    return FHead->dllnOrder <= node->dllnOrder && node->dllnOrder <= FTail->dllnOrder;
}

bool TgaSimpleDoubleList::HoldsItemNode(const TdllNode* node) const
{
    // Only nodes strictly between the boundaries hold items of this list.
    if (!node || !FHead || node->dllnChain != FHead->dllnChain)
        return false;
    return FHead->dllnOrder < node->dllnOrder && node->dllnOrder < FTail->dllnOrder;
}

void TgaSimpleDoubleList::SetNodeItem(TdllNode* node, TgaObject* item)
{
    gaCheck(HoldsItemNode(node), "Item change on a node that is not an item node of the list");
    TgaObject* old = node->dllnData;
    // Replacing an item with itself changes nothing and sends no notices. Otherwise the
    // back-references move from the old item to the new one, but no node change is announced
    // because the links are unchanged.
    if (old == item)
        return;
    UnlinkItem(node);
    node->dllnData = item;
    LinkItem(node);
    ItemReplaced(old, item);
}

void TgaSimpleDoubleList::ItemReplaced(TgaObject* oldItem, TgaObject* newItem)
{
    if (oldItem)
        ItemNotify(oldItem, iaItemRemoved);
    if (newItem)
        ItemNotify(newItem, iaItemAdded);
}

void TgaSimpleDoubleList::ReleaseDataUsers()
{
    // Each user is asked to let go and must remove its own record, which is the loop's only way
    // forward; the check stops the loop from running forever when a user does not.
    while (FDataUserList) {
        TdllNotifyRecord* first = FDataUserList;
        first->dllRequester->ReleaseDataOwner();
        gaCheck(FDataUserList != first, "A data user did not let go of its list");
    }
}

bool TgaSimpleDoubleList::ChainReaches(const TdllNode* from, const TdllNode* to)
{
    // A window is accepted only when its tail is reachable this way from its head.
    return from && to && from->dllnChain == to->dllnChain && from->dllnOrder <= to->dllnOrder;
}

// ---------------------------------------------------------------- double list

TgaDoubleList::TgaDoubleList() : TgaDoubleList(true, true) {}

TgaDoubleList::TgaDoubleList(bool withSentinels, bool createCursor) : TgaSimpleDoubleList(withSentinels)
{
    // Shared lists pass false so they can create the cursor after their own setup.
    if (createCursor)
        CreateCursor(FHead);
}

TgaDoubleList::~TgaDoubleList()
{
    // The cursor is released here, before the base destructor frees the nodes, so it unregisters
    // from a node that still exists.
    FCursorObj.reset();
}

void TgaDoubleList::CreateCursor(TdllNode* node)
{
    FCursorObj = std::make_unique<TgaDoubleListBookmark>(this, node);
}

void TgaDoubleList::NodeChanged(TdllNode* node, TgaListChangeKind kind)
{
    // Requesters are notified first, then the count is updated. A mirror forwards NodeChanged to
    // its owner, so its own count is never updated here.
    TgaSimpleDoubleList::NodeChanged(node, kind);
    switch (kind) {
    case ckNodeInserted: ++FCount; break;
    case ckNodeDeleted: --FCount; break;
    case ckListCleared: FCount = 0; break;
    }
}

TdllNode* TgaDoubleList::CursorNode() const
{
    return FCursorObj ? FCursorObj->CursorNode() : nullptr;
}

bool TgaDoubleList::Bof() const
{
    // The cursor sits on a sentinel, or on a window boundary, when before the first or after the
    // last item.
    return CursorNode() == FHead;
}

bool TgaDoubleList::Eof() const
{
    return CursorNode() == FTail;
}

TgaObject* TgaDoubleList::GetCurrentItem() const
{
    if (Bof() || Eof())
        throw EgaLinkListError(QString::fromLatin1(kNoCurrentItem));
    return CursorNode()->dllnData;
}

void TgaDoubleList::SetCurrentItem(TgaObject* item)
{
    FCursorObj->SetItem(item);
}

bool TgaDoubleList::GetIsEmpty() const
{
    return !FHead || FHead->dllnNext == FTail;
}

void TgaDoubleList::Add(TgaObject* item)
{
    InsertNodeAfter(item, FTail);
}

void TgaDoubleList::InsertAfterCurrent(TgaObject* item, bool moveCursor)
{
    // At Bof this makes a new first item; at Eof InsertNodeAfter turns it into an append.
    TdllNode* created = InsertNodeAfter(item, CursorNode());
    if (moveCursor)
        FCursorObj->SetCursor(created);
}

// Replaces this list's items with the same item objects as the other list, in order. It walks the
// other list's own cursor, which ends at its Eof.
void TgaDoubleList::CopyListContest(TgaDoubleList* list)
{
    Clear();
    list->First();
    while (!list->Eof()) {
        Add(list->CurrentItem());
        list->Next();
    }
}

std::unique_ptr<TgaDoubleListBookmark> TgaDoubleList::GetBookmark()
{
    return std::make_unique<TgaDoubleListBookmark>(this, CursorNode());
}

TgaObject* TgaDoubleList::FirstItem() const
{
    if (GetIsEmpty())
        throw EgaLinkListError(QString::fromLatin1(kNoItems));
    return FHead->dllnNext->dllnData;
}

TgaObject* TgaDoubleList::LastItem() const
{
    if (GetIsEmpty())
        throw EgaLinkListError(QString::fromLatin1(kNoItems));
    return FTail->dllnPrev->dllnData;
}

void TgaDoubleList::SetFirstItem(TgaObject* item)
{
    if (GetIsEmpty())
        throw EgaLinkListError(QString::fromLatin1(kNoItems));
    SetNodeItem(FHead->dllnNext, item);
}

void TgaDoubleList::SetLastItem(TgaObject* item)
{
    if (GetIsEmpty())
        throw EgaLinkListError(QString::fromLatin1(kNoItems));
    SetNodeItem(FTail->dllnPrev, item);
}

void TgaDoubleList::DeleteCurrent()
{
    if (Bof() || Eof())
        throw EgaLinkListError(QString::fromLatin1(kNoCurrentItem));
    // The cursor bookmark is notified during the deletion and moves to the next item, or to the
    // previous node when no item follows.
    DeleteNode(CursorNode());
}

void TgaDoubleList::Remove(TgaObject* item)
{
    // Only the first node holding the item is removed; an item that is not present is ignored.
    if (TdllNode* node = FindNode(item))
        DeleteNode(node);
}

void TgaDoubleList::Pack()
{
    TdllNode* node = FHead->dllnNext;
    while (node && node != FTail) {
        // The successor is saved because DeleteNode frees the node.
        TdllNode* next = node->dllnNext;
        if (!node->dllnData)
            DeleteNode(node);
        node = next;
    }
}

bool TgaDoubleList::Locate(TgaObject* item)
{
    TdllNode* node = FindNode(item);
    if (!node)
        return false;
    // Moves the cursor to the first node holding the item and reports whether one was found.
    FCursorObj->SetCursor(node);
    return true;
}

void TgaDoubleList::First()
{
    FCursorObj->First();
}

void TgaDoubleList::Last()
{
    FCursorObj->Last();
}

void TgaDoubleList::Next()
{
    FCursorObj->Next();
}

void TgaDoubleList::Previous()
{
    FCursorObj->Previous();
}

void TgaDoubleList::GotoBookmark(TgaDoubleListBookmark* bookmark)
{
    FCursorObj->Syncronize(bookmark);
}

// ---------------------------------------------------------------- shared list

TgaSharedDoubleList::TgaSharedDoubleList() : TgaDoubleList(true, false)
{
    // A data-owning shared list is its own owner.
    FDataOwner = this;
    FIsDataOwner = true;
    // Created here rather than in the base constructor, so the cursor's registrations already
    // dispatch to this class's overrides.
    CreateCursor(FHead);
}

TgaSharedDoubleList::TgaSharedDoubleList(TgaDoubleList* mirrored) : TgaDoubleList(false, false)
{
    gaCheck(mirrored != nullptr, "No list to mirror");
    FIsDataOwner = false;
    FCount = -1;
    // A window over a window views the same owner and inherits its strictness, so windows never
    // refer to each other.
    if (auto* shared = mirrored->SharedList()) {
        FDataOwner = shared->FDataOwner;
        FStrictStartPos = shared->FStrictStartPos;
        FStrictEndPos = shared->FStrictEndPos;
    } else {
        FDataOwner = mirrored;
    }
    gaCheck(FDataOwner != nullptr && FDataOwner->Head() != nullptr, "Mirroring a detached list");
    // A first-pass data user, so the window hears a clear before bookmarks do.
    FDataOwner->AddDataUser(this, npFirstPass);
    // The mirrored list's boundaries become this window's, and SetHead and SetTail register the
    // window on those nodes.
    SetHead(mirrored->Head());
    SetTail(mirrored->Tail());
    CreateCursor(mirrored->CursorNode());
}

TgaSharedDoubleList::~TgaSharedDoubleList()
{
    // An owner frees its chain; a mirror only unregisters from the owner and from its boundary
    // nodes.
    if (FIsDataOwner) {
        ReleaseDataUsers();
        ClearChain();
        return;
    }
    ReleaseDataUsers();
    if (FDataOwner) {
        FDataOwner->RemoveDataUser(this);
        FDataOwner = nullptr;
    }
    SetHead(nullptr);
    SetTail(nullptr);
}

void TgaSharedDoubleList::ReleaseDataOwner()
{
    if (FIsDataOwner)
        return;
    // Called by the owner's ReleaseDataUsers. The window releases its own users, drops its
    // boundaries and unregisters from the owner, which is what lets the owner's loop advance.
    // Afterwards the window has no head or tail.
    ReleaseDataUsers();
    SetHead(nullptr);
    SetTail(nullptr);
    FStrictStartPos = false;
    FStrictEndPos = false;
    if (FDataOwner) {
        TgaDoubleList* owner = FDataOwner;
        FDataOwner = nullptr;
        owner->RemoveDataUser(this);
    }
}

void TgaSharedDoubleList::NotifyListChange(TdllNode* node, TgaListChangeKind kind, TgaNodeRelation relation)
{
    switch (kind) {
    case ckNodeInserted: {
        // Insertions made through this list, or inside an enclosing edit scope that spans the
        // window, leave the boundaries alone.
        if (FChangeInThisList || TgaEnclosingEditScope::Encloses(FHead, FTail))
            return;
        // The head is notified as the previous node of the new node. For example, H A T after
        // inserting X becomes H X A T, and the head moves to X so X stays outside. An empty window
        // H T keeps X, because X's next node is T.
        if (FStrictStartPos && node == FHead && relation == nrPreviousNode) {
            TdllNode* inserted = node->dllnNext;
            // Only a window that held nodes keeps the new one out; a new end
            // boundary is never taken as start too.
            if (inserted != FTail && inserted->dllnNext != FTail)
                SetHead(inserted);
        } else if (FStrictEndPos && node == FTail && relation == nrNextNode) {
            // A node inserted just before a strict tail becomes the new tail, so it stays outside.
            // Without strictness, nodes inserted at a boundary fall inside the window.
            SetTail(node->dllnPrev);
        }
        break;
    }
    case ckNodeDeleted:
        // When a boundary node itself is deleted, the boundary moves outward to the deleted node's
        // still-linked neighbour, so the window keeps its items.
        if (relation == nrChangedNode) {
            if (node == FHead)
                SetHead(node->dllnPrev);
            else if (node == FTail)
                SetTail(node->dllnNext);
        }
        break;
    case ckListCleared:
        // After a clear the window spans the whole, now empty, owner list.
        if (FDataOwner) {
            SetHead(FDataOwner->Head());
            SetTail(FDataOwner->Tail());
        }
        break;
    }
}

void TgaSharedDoubleList::AddDataUser(TgaListBaseObject* requester, TgaNotificationPass pass)
{
    if (FIsDataOwner) {
        TgaDoubleList::AddDataUser(requester, pass);
        return;
    }
    // The owner registering as a user of its own window would make it a data user of itself.
    if (requester == FDataOwner)
        throw EgaLinkListError(QStringLiteral("Can't add master list to the data users list"));
    // A mirror's users are recorded here so this window can release them, and with the owner,
    // whose NodeChanged is where clears are actually delivered.
    TgaDoubleList::AddDataUser(requester, pass);
    if (FDataOwner)
        FDataOwner->AddDataUser(requester, pass);
}

void TgaSharedDoubleList::RemoveDataUser(TgaListBaseObject* requester)
{
    TgaDoubleList::RemoveDataUser(requester);
    if (!FIsDataOwner && FDataOwner)
        FDataOwner->RemoveDataUser(requester);
}

void TgaSharedDoubleList::AddNodeNotifier(TdllNode* node, TgaListBaseObject* requester, TgaNotificationPass pass)
{
    // Node registrations, item notices and node changes go through the data owner once it is
    // known, so the owner's overrides and count apply.
    if (!FIsDataOwner && FDataOwner)
        FDataOwner->AddNodeNotifier(node, requester, pass);
    else
        TgaDoubleList::AddNodeNotifier(node, requester, pass);
}

void TgaSharedDoubleList::RemoveNodeNotifier(TdllNode* node, TgaListBaseObject* requester)
{
    if (!FIsDataOwner && FDataOwner)
        FDataOwner->RemoveNodeNotifier(node, requester);
    else
        TgaDoubleList::RemoveNodeNotifier(node, requester);
}

void TgaSharedDoubleList::ItemNotify(TgaObject* item, TgaItemAction action)
{
    if (!FIsDataOwner && FDataOwner)
        FDataOwner->ItemNotify(item, action);
    else
        TgaDoubleList::ItemNotify(item, action);
}

void TgaSharedDoubleList::NodeChanged(TdllNode* node, TgaListChangeKind kind)
{
    if (!FIsDataOwner) {
        if (FDataOwner)
            FDataOwner->NodeChanged(node, kind);
        return;
    }
    TgaDoubleList::NodeChanged(node, kind);
}

void TgaSharedDoubleList::SetHead(TdllNode* node)
{
    if (FIsDataOwner) {
        TgaDoubleList::SetHead(node);
        return;
    }
    // A mirror's boundaries are owner nodes. The window watches them in the first pass to hear
    // deletions of them and insertions next to them. The qualified calls bypass this class's
    // forwarding overrides.
    if (FHead == node)
        return;
    if (FHead)
        TgaSimpleDoubleList::RemoveNodeNotifier(FHead, this);
    FHead = node;
    if (node)
        TgaSimpleDoubleList::AddNodeNotifier(node, this, npFirstPass);
}

void TgaSharedDoubleList::SetTail(TdllNode* node)
{
    if (FIsDataOwner) {
        TgaDoubleList::SetTail(node);
        return;
    }
    if (FTail == node)
        return;
    if (FTail)
        TgaSimpleDoubleList::RemoveNodeNotifier(FTail, this);
    FTail = node;
    if (node)
        TgaSimpleDoubleList::AddNodeNotifier(node, this, npFirstPass);
}

void TgaSharedDoubleList::Clear()
{
    if (FIsDataOwner) {
        ClearChain();
        return;
    }
    // A mirror deletes only the nodes inside its window, one at a time. Each deletion reaches the
    // owner, so the owner's count and bookmarks follow.
    if (!FHead)
        return;
    while (FHead->dllnNext != FTail)
        DeleteNode(FHead->dllnNext);
}

void TgaSharedDoubleList::Add(TgaObject* item)
{
    // Keeps this list's own NotifyListChange from treating the new node as a boundary insertion.
    // Otherwise Add on a strict-ended window would push the appended item outside the window. The
    // flag is reset on both paths.
    FChangeInThisList = true;
    try {
        TgaDoubleList::Add(item);
    } catch (...) {
        FChangeInThisList = false;
        throw;
    }
    FChangeInThisList = false;
}

void TgaSharedDoubleList::InsertAfterCurrent(TgaObject* item, bool moveCursor)
{
    FChangeInThisList = true;
    try {
        TgaDoubleList::InsertAfterCurrent(item, moveCursor);
    } catch (...) {
        FChangeInThisList = false;
        throw;
    }
    FChangeInThisList = false;
}

void TgaSharedDoubleList::CheckPositionedList(TgaDoubleList* positioned) const
{
    // Only a mirror can be given positions. A positioned list that reports a shared list must
    // share this window's data owner.
    if (FIsDataOwner)
        throw EgaLinkListError(
            gaFormat(QStringLiteral("List is not a mirroring list: %s"), {QString::fromLatin1(kPositionsText)}));
    auto* shared = positioned->SharedList();
    if (shared && shared != FDataOwner && shared->FDataOwner != FDataOwner)
        throw EgaLinkListError(
            gaFormat(QStringLiteral("Lists do not share data: %s"), {QString::fromLatin1(kPositionsText)}));
}

void TgaSharedDoubleList::ResetCursorWhenOutside()
{
    // A cursor left outside the new boundaries goes back to Bof.
    if (!ContainsNode(FCursorObj->CursorNode()))
        FCursorObj->Reset();
}

void TgaSharedDoubleList::SetStartPos(TgaDoubleList* positioned, bool strict)
{
    CheckPositionedList(positioned);
    TdllNode* at = positioned->CursorNode();
    gaCheck(at != nullptr, "Positioned list has no cursor");
    // The head becomes the node before the positioned cursor, so that node is the window's first
    // item. If the tail is then not beyond the head, the end is set from the same cursor: for A B
    // C with the cursor on B, the head is A, the tail is C and the window holds only B.
    TdllNode* head = positioned->Bof() ? positioned->Head() : at->dllnPrev;
    SetHead(head);
    if (!(FTail && FHead != FTail && ChainReaches(FHead, FTail)))
        SetEndPos(positioned, FStrictEndPos);
    ResetCursorWhenOutside();
    // Strictness is set only after the boundaries move, so it governs later insertions.
    FStrictStartPos = strict;
}

void TgaSharedDoubleList::SetEndPos(TgaDoubleList* positioned, bool strict)
{
    CheckPositionedList(positioned);
    TdllNode* at = positioned->CursorNode();
    gaCheck(at != nullptr, "Positioned list has no cursor");
    // The tail becomes the node after the positioned cursor, or the positioned list's tail at Eof,
    // making the cursor node the last item.
    TdllNode* tail = positioned->Eof() ? positioned->Tail() : at->dllnNext;
    SetTail(tail);
    gaCheck(FHead != FTail && ChainReaches(FHead, FTail), "Window end is not reachable from its start");
    ResetCursorWhenOutside();
    FStrictEndPos = strict;
}

void TgaSharedDoubleList::SetHeadNode(TdllNode* head, bool strict)
{
    gaCheck(!FIsDataOwner && head != nullptr, "Window boundary on a data owner");
    SetHead(head);
    // When the current tail is not beyond the new head, the window becomes empty: its tail is the
    // head's next node.
    if (!(FTail && FHead != FTail && ChainReaches(FHead, FTail)))
        SetTail(head->dllnNext);
    ResetCursorWhenOutside();
    FStrictStartPos = strict;
}

void TgaSharedDoubleList::SetEndAfter(TdllNode* node, bool strict)
{
    gaCheck(!FIsDataOwner && node != nullptr && node->dllnNext != nullptr, "Window boundary on a data owner");
    // The tail becomes the node after node, so node is the window's last item.
    SetTail(node->dllnNext);
    gaCheck(FHead != FTail && ChainReaches(FHead, FTail), "Window end is not reachable from its start");
    ResetCursorWhenOutside();
    FStrictEndPos = strict;
}

void TgaSharedDoubleList::ExtendEndTo(TdllNode* node)
{
    // Moves the tail only when it changes, and the moved end is never strict.
    if (FTail != node->dllnNext)
        SetEndAfter(node, false);
}

// ---------------------------------------------------------------- enclosing edits

namespace {
// Scopes nest per thread: each one saves the previous innermost scope and restores it when
// destroyed, so they must be destroyed in reverse order of creation.
thread_local TgaEnclosingEditScope* tEditScope = nullptr;
}

TgaEnclosingEditScope::TgaEnclosingEditScope(const TdllNode* start, const TdllNode* end)
    : FStart(start), FEnd(end), FOuter(tEditScope)
{
    tEditScope = this;
}

TgaEnclosingEditScope::~TgaEnclosingEditScope()
{
    tEditScope = FOuter;
}

bool TgaEnclosingEditScope::Encloses(const TdllNode* head, const TdllNode* tail)
{
    const TgaEnclosingEditScope* scope = tEditScope;
    if (!scope || !head || !tail || !scope->FStart || !scope->FEnd)
        return false;
    // True when the window's boundaries span the innermost scope's range, from start to end, on
    // the same chain; insertions there do not move strict boundaries.
    return head->dllnChain == scope->FStart->dllnChain && head->dllnOrder <= scope->FStart->dllnOrder
           && scope->FEnd->dllnOrder <= tail->dllnOrder;
}

// ---------------------------------------------------------------- bookmark

TgaDoubleListBookmark::TgaDoubleListBookmark(TgaSimpleDoubleList* list, TdllNode* node) : FOwnerList(list)
{
    gaCheck(list != nullptr, "Bookmark without list");
    // A second-pass data user, so a window over the same nodes has already moved its boundaries
    // when the bookmark reacts.
    list->AddDataUser(this, npSecondPass);
    // A bookmark made on no node is invalid from the start.
    FIsValid = node != nullptr;
    MoveTo(node);
}

TgaDoubleListBookmark::~TgaDoubleListBookmark()
{
    if (FOwnerList) {
        MoveTo(nullptr);
        FOwnerList->RemoveDataUser(this);
    }
}

void TgaDoubleListBookmark::MoveTo(TdllNode* node)
{
    // Moves the bookmark's own notifier from the old cursor node to the new one, so the bookmark
    // hears when the node it sits on is deleted.
    if (FCursor == node)
        return;
    if (FCursor)
        FOwnerList->RemoveNodeNotifier(FCursor, this);
    FCursor = node;
    if (node)
        FOwnerList->AddNodeNotifier(node, this, npSecondPass);
}

void TgaDoubleListBookmark::SetCursor(TdllNode* node)
{
    if (FCursor == node)
        return;
    // The boundary nodes count as part of the list, so a cursor may be set to Bof or Eof.
    if (node && !(FOwnerList && FOwnerList->ContainsNode(node)))
        throw EgaLinkListError(QStringLiteral("New cursor is not part of the list"));
    MoveTo(node);
}

void TgaDoubleListBookmark::CheckValid() const
{
    gaCheck(FIsValid && FOwnerList && FCursor, "Invalid bookmark used");
}

TgaObject* TgaDoubleListBookmark::GetItem() const
{
    if (!FIsValid || !FCursor)
        throw EgaListBookmarkError(
            gaFormat(QStringLiteral("Invalid bookmark: %s"), {QStringLiteral("Can't get the item")}));
    return FCursor->dllnData;
}

void TgaDoubleListBookmark::SetItem(TgaObject* item)
{
    if (!FIsValid || !FCursor || !FOwnerList)
        throw EgaListBookmarkError(
            gaFormat(QStringLiteral("Invalid bookmark: %s"), {QStringLiteral("Can't set the item")}));
    FOwnerList->SetNodeItem(FCursor, item);
}

bool TgaDoubleListBookmark::Bof() const
{
    CheckValid();
    return FCursor == FOwnerList->Head();
}

bool TgaDoubleListBookmark::Eof() const
{
    CheckValid();
    return FCursor == FOwnerList->Tail();
}

void TgaDoubleListBookmark::First()
{
    CheckValid();
    // On an empty list the first node after the head is the tail, so First lands on Eof.
    MoveTo(FOwnerList->Head()->dllnNext);
}

void TgaDoubleListBookmark::Last()
{
    CheckValid();
    MoveTo(FOwnerList->Tail()->dllnPrev);
}

void TgaDoubleListBookmark::Next()
{
    CheckValid();
    // Next stops at the tail and Previous at the head instead of leaving the list.
    if (FCursor != FOwnerList->Tail())
        MoveTo(FCursor->dllnNext);
}

void TgaDoubleListBookmark::Previous()
{
    CheckValid();
    if (FCursor != FOwnerList->Head())
        MoveTo(FCursor->dllnPrev);
}

void TgaDoubleListBookmark::Reset()
{
    gaCheck(FOwnerList != nullptr, "Bookmark without list");
    // Reset puts the cursor on the head, that is, on Bof.
    MoveTo(FOwnerList->Head());
}

void TgaDoubleListBookmark::ReleaseDataOwner()
{
    if (!FOwnerList)
        return;
    // After release the bookmark is invalid and belongs to no list; later moves fail the validity
    // check.
    MoveTo(nullptr);
    FIsValid = false;
    TgaSimpleDoubleList* list = FOwnerList;
    list->RemoveDataUser(this);
    FOwnerList = nullptr;
}

void TgaDoubleListBookmark::NotifyListChange(TdllNode* node, TgaListChangeKind kind, TgaNodeRelation relation)
{
    if (kind == ckListCleared) {
        Reset();
        return;
    }
    // For A B T with the cursor on B, deleting B finds that T is the tail and moves the cursor to
    // A.
    if (kind == ckNodeDeleted && relation == nrChangedNode && node == FCursor) {
        // The following node, unless that is the end of the list.
        TdllNode* next = node->dllnNext;
        const bool onItem = next != FOwnerList->Tail() && FOwnerList->ContainsNode(next);
        MoveTo(onItem ? next : node->dllnPrev);
    }
}

bool TgaDoubleListBookmark::IsValidForList(TgaSimpleDoubleList* list) const
{
    if (list == FOwnerList)
        return FIsValid;
    if (!FIsValid || !FOwnerList || !list)
        return false;
    // A bookmark also fits another list over the same data owner, provided its node lies within
    // that list's boundaries.
    auto ownerOf = [](TgaSimpleDoubleList* l) -> TgaSimpleDoubleList* {
        if (auto* shared = dynamic_cast<TgaSharedDoubleList*>(l))
            return shared->DataOwner();
        return l;
    };
    TgaSimpleDoubleList* a = ownerOf(FOwnerList);
    TgaSimpleDoubleList* b = ownerOf(list);
    if (!a || a != b)
        return false;
    return list->ContainsNode(FCursor);
}

void TgaDoubleListBookmark::Syncronize(TgaDoubleListBookmark* bookmark)
{
    CheckValid();
    if (!bookmark || !bookmark->IsValidForList(FOwnerList))
        throw EgaLinkListError(QStringLiteral("Invalid bookmark: the bookmark does not point into this list"));
    // SetCursor checks membership in this list again before moving.
    SetCursor(bookmark->FCursor);
}

} // namespace sqlparser
