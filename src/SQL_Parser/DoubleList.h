// Doubly linked lists whose windows (mirrors) and bookmarks follow edits
// made through any list sharing the same chain of nodes.
#pragma once
#include "SQL_Parser/FixedPool.h"
#include "SQL_Parser/GaObject.h"
#include <cstdint>
#include <memory>

namespace sqlparser {

class TgaListBaseObject;
class TgaSimpleDoubleList;
class TgaDoubleListBookmark;
class TgaSharedDoubleList;
struct TdllChain;

enum TgaNotificationPass : std::uint8_t { npFirstPass, npSecondPass };
enum TgaListChangeKind { ckNodeInserted = 0, ckNodeDeleted = 1, ckListCleared = 2 };
enum TgaNodeRelation { nrChangedNode = 0, nrNextNode = 1, nrPreviousNode = 2 };
enum TgaItemAction { iaItemAdded = 0, iaItemRemoved = 2 };

struct TdllNotifyRecord {
    TdllNotifyRecord* dllNextNotifier = nullptr;
    TdllNotifyRecord* dllPrevNotifier = nullptr;
    TgaListBaseObject* dllRequester = nullptr;
    TgaNotificationPass dllNotifyPass = npFirstPass;
    const void* dllPlace = nullptr; // the node or list it is registered on

    static void* operator new(std::size_t size) { return PoolAllocate<TdllNotifyRecord>(size); }
    static void operator delete(void* p, std::size_t size) { PoolFree<TdllNotifyRecord>(p, size); }
};

struct TdllNode {
    TdllNode* dllnNext = nullptr;
    TdllNode* dllnPrev = nullptr;
    TgaObject* dllnData = nullptr;
    TdllNotifyRecord* dllnNotifiers = nullptr;
    std::uint64_t dllnOrder = 0; // grows along the chain
    TdllChain* dllnChain = nullptr;

    static void* operator new(std::size_t size) { return PoolAllocate<TdllNode>(size); }
    static void operator delete(void* p, std::size_t size) { PoolFree<TdllNode>(p, size); }
};

class TgaListBaseObject : public TgaObject {
    TGA_CLASS(TgaListBaseObject)
public:
    ~TgaListBaseObject() override;
    virtual void ReleaseDataOwner() {}
    virtual void NotifyListChange(TdllNode* node, TgaListChangeKind kind, TgaNodeRelation relation);

private:
    friend class TgaSimpleDoubleList;
    // Registrations this object holds (on nodes and as data user): at most
    // two boundary nodes and two lists.
    TdllNotifyRecord* FRegistrations[4] = {nullptr, nullptr, nullptr, nullptr};
};

class TgaListBookmark : public TgaListBaseObject {
    TGA_CLASS(TgaListBookmark)
public:
    virtual bool GetIsValid() const = 0;
    virtual TgaObject* GetItem() const = 0;
    virtual void SetItem(TgaObject* item) = 0;
    virtual bool Bof() const = 0;
    virtual bool Eof() const = 0;
    virtual void First() = 0;
    virtual void Last() = 0;
    virtual void Next() = 0;
    virtual void Previous() = 0;
    bool IsValid() const { return GetIsValid(); }
    TgaObject* Item() const { return GetItem(); }
};

class TgaSimpleDoubleList : public TgaListBaseObject {
    TGA_CLASS(TgaSimpleDoubleList)
public:
    ~TgaSimpleDoubleList() override;

    virtual void AddDataUser(TgaListBaseObject* requester, TgaNotificationPass pass);
    virtual void RemoveDataUser(TgaListBaseObject* requester);
    virtual void AddNodeNotifier(TdllNode* node, TgaListBaseObject* requester, TgaNotificationPass pass);
    virtual void ItemNotify(TgaObject* item, TgaItemAction action);
    virtual void NodeChanged(TdllNode* node, TgaListChangeKind kind);
    virtual void RemoveNodeNotifier(TdllNode* node, TgaListBaseObject* requester);
    virtual void SetHead(TdllNode* node);
    virtual void SetTail(TdllNode* node);
    virtual void Clear();

    TdllNode* Head() const { return FHead; }
    TdllNode* Tail() const { return FTail; }

    TdllNode* InsertNodeAfter(TgaObject* item, TdllNode* node);
    void DeleteNode(TdllNode* node);
    TdllNode* FindNode(TgaObject* item) const;
    bool ContainsNode(const TdllNode* node) const;  // boundaries included
    bool HoldsItemNode(const TdllNode* node) const; // boundaries excluded
    void SetNodeItem(TdllNode* node, TgaObject* item);
    void ReleaseDataUsers();
    static bool ChainReaches(const TdllNode* from, const TdllNode* to);
    // Clears two data owners in one walk, a node of each in turn: chains
    // filled side by side (a statement's two copies of its tokens) lie
    // interleaved in memory, and one walk touches that memory once.
    static void ClearChainsTogether(TgaSimpleDoubleList& a, TgaSimpleDoubleList& b);

protected:
    explicit TgaSimpleDoubleList(bool withSentinels);
    void ItemReplaced(TgaObject* oldItem, TgaObject* newItem);
    void ClearChain(); // the data owner's clearing
    // Requesters registered as data users, front first.
    TdllNotifyRecord* FDataUserList = nullptr;
    TdllNode* FHead = nullptr;
    TdllNode* FTail = nullptr;

    static void Register(TdllNotifyRecord*& chain, const void* place, TgaListBaseObject* requester,
                         TgaNotificationPass pass);
    static void Unregister(TdllNotifyRecord*& chain, const void* place, TgaListBaseObject* requester);

private:
    // Unlinks every node at once (telling the data users) and returns the
    // first, none when empty; FreeDetachedNode frees one and returns the next.
    TdllNode* DetachChain();
    TdllNode* FreeDetachedNode(TdllNode* node);
    void InitList();
    void NotifyNodeRequesters(TdllNode* target, TdllNode* changed, TgaListChangeKind kind, TgaNodeRelation relation);
    static void LinkItem(TdllNode* node);
    static void UnlinkItem(TdllNode* node);
    std::unique_ptr<TdllChain> FChain; // only a list with sentinels
};

class TgaDoubleList : public TgaSimpleDoubleList {
    TGA_CLASS(TgaDoubleList)
public:
    TgaDoubleList();
    ~TgaDoubleList() override;

    virtual TgaObject* GetCurrentItem() const;
    virtual bool GetIsEmpty() const;
    virtual void SetCurrentItem(TgaObject* item);
    virtual void Add(TgaObject* item);
    virtual void CopyListContest(TgaDoubleList* list);
    virtual std::unique_ptr<TgaDoubleListBookmark> GetBookmark();
    virtual void InsertAfterCurrent(TgaObject* item, bool moveCursor);
    // The list as a shared list, none for a plain list.
    virtual TgaSharedDoubleList* SharedList() { return nullptr; }

    void NodeChanged(TdllNode* node, TgaListChangeKind kind) override;

    bool Bof() const;
    bool Eof() const;
    int Count() const { return FCount; }
    TgaObject* CurrentItem() const { return GetCurrentItem(); }
    TgaObject* FirstItem() const;
    TgaObject* LastItem() const;
    void SetFirstItem(TgaObject* item);
    void SetLastItem(TgaObject* item);
    bool IsEmpty() const { return GetIsEmpty(); }

    void DeleteCurrent();
    void Remove(TgaObject* item);
    void Pack();
    bool Locate(TgaObject* item);
    void First();
    void Last();
    void Next();
    void Previous();
    void GotoBookmark(TgaDoubleListBookmark* bookmark);
    TgaDoubleListBookmark* Cursor() const { return FCursorObj.get(); }
    TdllNode* CursorNode() const;

protected:
    // A list that is made as a window creates its cursor itself once its
    // boundaries are set.
    TgaDoubleList(bool withSentinels, bool createCursor);
    void CreateCursor(TdllNode* node);
    int FCount = 0;
    std::unique_ptr<TgaDoubleListBookmark> FCursorObj;
};

class TgaSharedDoubleList : public TgaDoubleList {
    TGA_CLASS(TgaSharedDoubleList)
public:
    TgaSharedDoubleList();                                 // a data owner
    explicit TgaSharedDoubleList(TgaDoubleList* mirrored); // a mirror
    ~TgaSharedDoubleList() override;

    void ReleaseDataOwner() override;
    void NotifyListChange(TdllNode* node, TgaListChangeKind kind, TgaNodeRelation relation) override;
    void AddDataUser(TgaListBaseObject* requester, TgaNotificationPass pass) override;
    void RemoveDataUser(TgaListBaseObject* requester) override;
    void AddNodeNotifier(TdllNode* node, TgaListBaseObject* requester, TgaNotificationPass pass) override;
    void ItemNotify(TgaObject* item, TgaItemAction action) override;
    void NodeChanged(TdllNode* node, TgaListChangeKind kind) override;
    void RemoveNodeNotifier(TdllNode* node, TgaListBaseObject* requester) override;
    void SetHead(TdllNode* node) override;
    void SetTail(TdllNode* node) override;
    void Clear() override;
    void Add(TgaObject* item) override;
    void InsertAfterCurrent(TgaObject* item, bool moveCursor) override;

    TgaSharedDoubleList* SharedList() override { return this; }
    void SetStartPos(TgaDoubleList* positioned, bool strict);
    void SetEndPos(TgaDoubleList* positioned, bool strict);
    // A window's boundaries set from nodes of its chain: the window starts
    // right after head, or ends right after node (its last item).
    void SetHeadNode(TdllNode* head, bool strict);
    void SetEndAfter(TdllNode* node, bool strict);
    // Makes the window end at node when it does not already (open end).
    void ExtendEndTo(TdllNode* node);

    TgaDoubleList* DataOwner() const { return FDataOwner; }
    bool IsDataOwner() const { return FIsDataOwner; }
    bool StrictEndPos() const { return FStrictEndPos; }
    bool StrictStartPos() const { return FStrictStartPos; }

protected:
    void CheckPositionedList(TgaDoubleList* positioned) const;
    void ResetCursorWhenOutside();
    TgaDoubleList* FDataOwner = nullptr;
    bool FChangeInThisList = false;
    bool FIsDataOwner = true;
    bool FStrictEndPos = false;
    bool FStrictStartPos = false;
};

// While it lives, nodes inserted into the stretch between start and end
// join every window that encloses that stretch, whatever its strict
// boundaries say: rewriting a piece keeps the new nodes where the old ones were.
class TgaEnclosingEditScope {
public:
    TgaEnclosingEditScope(const TdllNode* start, const TdllNode* end);
    ~TgaEnclosingEditScope();
    TgaEnclosingEditScope(const TgaEnclosingEditScope&) = delete;
    TgaEnclosingEditScope& operator=(const TgaEnclosingEditScope&) = delete;
    static bool Encloses(const TdllNode* head, const TdllNode* tail);

private:
    const TdllNode* FStart;
    const TdllNode* FEnd;
    TgaEnclosingEditScope* FOuter;
};

class TgaDoubleListBookmark : public TgaListBookmark {
    TGA_CLASS(TgaDoubleListBookmark)
public:
    TgaDoubleListBookmark(TgaSimpleDoubleList* list, TdllNode* node);
    ~TgaDoubleListBookmark() override;
    // Pooled: a long list makes one per item.
    static void* operator new(std::size_t size) { return PoolAllocate<TgaDoubleListBookmark>(size); }
    static void operator delete(void* p, std::size_t size) { PoolFree<TgaDoubleListBookmark>(p, size); }

    bool GetIsValid() const override { return FIsValid; }
    TgaObject* GetItem() const override;
    void SetItem(TgaObject* item) override;
    bool Bof() const override;
    bool Eof() const override;
    void First() override;
    void Last() override;
    void Next() override;
    void Previous() override;
    void ReleaseDataOwner() override;
    void NotifyListChange(TdllNode* node, TgaListChangeKind kind, TgaNodeRelation relation) override;

    virtual bool IsValidForList(TgaSimpleDoubleList* list) const;
    void Reset();
    void Syncronize(TgaDoubleListBookmark* bookmark);
    void SetCursor(TdllNode* node);
    TdllNode* CursorNode() const { return FCursor; }
    TgaSimpleDoubleList* OwnerList() const { return FOwnerList; }

private:
    void CheckValid() const;
    void MoveTo(TdllNode* node);
    TdllNode* FCursor = nullptr;
    bool FIsValid = false;
    TgaSimpleDoubleList* FOwnerList = nullptr;
};

} // namespace sqlparser
