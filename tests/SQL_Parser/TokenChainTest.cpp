/*
 * Tests the doubly linked lists behind token lists: an owning TgaSharedDoubleList, mirror lists
 * that show a window between a start and an end position of the owner, bookmarks, and the error
 * each misuse raises. Chain builds an owner over items A to E, which stay alive in a map keyed by
 * name. Window makes a mirror over B..D whose boundaries are strict or open. The parameterised
 * cases insert or delete through the owner, or add through the window, and then check which nodes
 * the window shows, where a bookmark stands, and that the window's head still reaches its tail.
 * Other tests cover clearing, destroying the owner first, copying, packing, an item held in
 * several lists, and node order keys.
 */
#include "SQL_Parser/DoubleList.h"
#include "SQL_Parser/Exceptions.h"
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace sqlparser;

namespace {

// A minimal payload: the tests read name back by casting a node's dllnData.
struct Item : TgaObject {
    explicit Item(char n) : name(n) {}
    char name;
};

// A chain A..E owned by a data owner, with items addressable by name.
struct Chain {
    Chain()
    {
        // The map owns the items and the list only points at them. Because items is declared
        // before owner, owner is destroyed first.
        for (char c : std::string("ABCDE")) {
            items[c] = std::make_unique<Item>(c);
            owner.Add(items[c].get());
        }
    }
    Item* item(char c)
    {
        // An unknown name such as X or Z creates a detached item on demand, so callers can insert,
        // or try to remove, items that are not in the chain.
        auto& slot = items[c];
        if (!slot)
            slot = std::make_unique<Item>(c);
        return slot.get();
    }
    TdllNode* node(char c) { return owner.FindNode(item(c)); }
    void moveTo(TgaDoubleList& list, char c)
    {
        // '^' stands for the owner's head: the cursor is reset instead of being located on an
        // item.
        if (c == '^')
            list.Cursor()->Reset();
        else
            ASSERT_TRUE(list.Locate(item(c)));
    }
    std::map<char, std::unique_ptr<Item>> items;
    TgaSharedDoubleList owner;
};

std::string Names(TgaDoubleList& list)
{
    std::string out;
    // Walks raw nodes between the Head and Tail sentinels, so for a mirror it shows exactly the
    // window without touching the cursor.
    for (TdllNode* n = list.Head()->dllnNext; n != list.Tail(); n = n->dllnNext)
        out += static_cast<Item*>(n->dllnData)->name;
    return out;
}

std::string At(TgaDoubleListBookmark& b)
{
    // '^' and '$' mark a bookmark that stands before the first item or after the last one.
    if (b.Bof())
        return "^";
    if (b.Eof())
        return "$";
    return std::string(1, static_cast<Item*>(b.Item())->name);
}

// A window on B..D of the chain A..E.
std::unique_ptr<TgaSharedDoubleList> Window(Chain& c, bool strictStart, bool strictEnd)
{
    // The mirror takes its start and end from the owner's cursor, so the owner is positioned
    // before each Set call. The cases below show that an insertion at a strict boundary stays
    // outside the window.
    auto w = std::make_unique<TgaSharedDoubleList>(&c.owner);
    c.moveTo(c.owner, 'B');
    w->SetStartPos(&c.owner, strictStart);
    c.moveTo(c.owner, 'D');
    w->SetEndPos(&c.owner, strictEnd);
    return w;
}

struct EditCase {
    const char* name;
    bool strictStart;
    bool strictEnd;
    char op;   // 'i' insert X after `at` through the owner, 'w' add X through the window, 'd' delete `at`
    char at;   // a node name, '^' for the owner's head
    char mark; // the node a bookmark of the window stands on
    // window is the expected item names after the edit; markAfter is where the bookmark should
    // then stand, in At's notation.
    const char* window;
    const char* markAfter;
};

void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.name;
}

class WindowEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(WindowEdits, WindowItemsAndBookmark)
{
    const EditCase& e = GetParam();
    Chain c;
    auto w = Window(c, e.strictStart, e.strictEnd);
    // The bookmark is taken through the window before the edit, so the delete cases can check
    // where it moves when its node goes.
    c.moveTo(*w, e.mark);
    auto mark = w->GetBookmark();
    switch (e.op) {
    case 'i':
        c.moveTo(c.owner, e.at);
        c.owner.InsertAfterCurrent(c.item('X'), false);
        break;
    case 'w': w->Add(c.item('X')); break;
    case 'd': c.owner.Remove(c.item(e.at)); break;
    }
    EXPECT_EQ(Names(*w), e.window);
    EXPECT_EQ(At(*mark), e.markAfter);
    // After every edit, the window's head must still link forward to its tail.
    EXPECT_TRUE(TgaSimpleDoubleList::ChainReaches(w->Head(), w->Tail()));
}

// For example, with an open start, inserting X after A lands just before B, so the window becomes
// XBCD, while with a strict start the same insertion stays out. Deleting A or E, the nodes just
// outside the boundaries, leaves BCD. A bookmark on a deleted node moves to the next node, or back
// to the previous one when the deleted node was last in the window.
INSTANTIATE_TEST_SUITE_P(
    StrictAndOpenBoundaries, WindowEdits,
    ::testing::Values(EditCase{"OpenStartTakesNodeAfterBoundary", false, false, 'i', 'A', 'B', "XBCD", "B"},
                      EditCase{"StrictStartKeepsNodeOut", true, false, 'i', 'A', 'B', "BCD", "B"},
                      EditCase{"OpenEndTakesNodeBeforeBoundary", false, false, 'i', 'D', 'D', "BCDX", "D"},
                      EditCase{"StrictEndKeepsNodeOut", false, true, 'i', 'D', 'D', "BCD", "D"},
                      EditCase{"InsideAlwaysJoins", true, true, 'i', 'B', 'C', "BXCD", "C"},
                      EditCase{"BeyondBoundaryStaysOut", false, false, 'i', 'E', 'B', "BCD", "B"},
                      EditCase{"AddThroughStrictEndWindowJoins", true, true, 'w', ' ', 'D', "BCDX", "D"},
                      EditCase{"DeleteStartBoundaryWidensOutward", true, true, 'd', 'A', 'B', "BCD", "B"},
                      EditCase{"DeleteEndBoundaryWidensOutward", true, true, 'd', 'E', 'D', "BCD", "D"},
                      EditCase{"DeleteUnderBookmarkMovesOn", false, false, 'd', 'C', 'C', "BD", "D"},
                      EditCase{"DeleteLastUnderBookmarkMovesBack", false, false, 'd', 'D', 'D', "BC", "C"},
                      EditCase{"DeleteFirstUnderBookmark", true, false, 'd', 'B', 'B', "CD", "C"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TokenChain, MirrorAtBofCoversChainAndFollowsAdds)
{
    Chain c;
    // First then Previous leaves the owner at Bof before the mirror is built. The mirror then
    // shows the whole chain and follows later Adds, and its Count is expected to be -1 rather than
    // a tally.
    c.owner.First();
    c.owner.Previous();
    TgaSharedDoubleList open(&c.owner);
    EXPECT_EQ(Names(open), "ABCDE");
    EXPECT_EQ(open.Count(), -1);
    c.owner.Add(c.item('F'));
    EXPECT_EQ(Names(open), "ABCDEF");

    TgaSharedDoubleList strictEnd(&c.owner);
    // Last puts the owner's cursor on F, so a strict end there keeps the later G out, while the
    // open mirror takes G.
    c.owner.Last();
    strictEnd.SetEndPos(&c.owner, true);
    EXPECT_EQ(Names(strictEnd), "ABCDEF");
    c.owner.Add(c.item('G'));
    EXPECT_EQ(Names(strictEnd), "ABCDEF");
    EXPECT_EQ(Names(open), "ABCDEFG");
    EXPECT_EQ(c.owner.Count(), 7);
}

TEST(TokenChain, EmptyStrictStartWindowTakesInsertion)
{
    Chain c;
    TgaSharedDoubleList w(&c.owner);
    // A strict start at B and an open end at A give an empty window between them. Inserting after
    // A falls inside it, so X joins.
    c.moveTo(c.owner, 'B');
    w.SetStartPos(&c.owner, true);
    c.moveTo(c.owner, 'A');
    w.SetEndPos(&c.owner, false); // empty: between A and B
    EXPECT_EQ(Names(w), "");
    c.owner.InsertAfterCurrent(c.item('X'), false);
    EXPECT_EQ(Names(w), "X");
}

TEST(TokenChain, EmptyWindowWithBothEndsStrictStaysEmpty)
{
    // With both ends strict, the same insertion stays out, and only the owner gets X.
    Chain c;
    TgaSharedDoubleList w(&c.owner);
    c.moveTo(c.owner, 'B');
    w.SetStartPos(&c.owner, true);
    c.moveTo(c.owner, 'A');
    w.SetEndPos(&c.owner, true);
    c.owner.InsertAfterCurrent(c.item('X'), false);
    EXPECT_EQ(Names(w), "");
    EXPECT_EQ(Names(c.owner), "AXBCDE");
}

TEST(TokenChain, ClearingOwnerResetsWindowsAndBookmarks)
{
    Chain c;
    auto w = Window(c, true, true);
    c.moveTo(*w, 'C');
    auto mark = w->GetBookmark();
    // Clearing the owner collapses each mirror onto the owner's sentinels and sends both the
    // bookmark and the window's cursor to Bof.
    c.owner.Clear();
    EXPECT_EQ(c.owner.Count(), 0);
    EXPECT_EQ(w->Head(), c.owner.Head());
    EXPECT_EQ(w->Tail(), c.owner.Tail());
    EXPECT_TRUE(mark->Bof());
    EXPECT_TRUE(w->Bof());
}

TEST(TokenChain, ClearingWindowRemovesOnlyItsNodes)
{
    Chain c;
    auto w = Window(c, false, false);
    // Clearing a mirror removes its B..D nodes from the owner as well, which leaves A and E.
    w->Clear();
    EXPECT_EQ(Names(c.owner), "AE");
    EXPECT_EQ(c.owner.Count(), 2);
    EXPECT_EQ(Names(*w), "");
}

TEST(TokenChain, ListErrors)
{
    Item a('a');
    TgaSharedDoubleList list;
    // Returns the EgaLinkListError message, or an empty string when nothing was thrown.
    auto message = [](auto&& f) {
        try {
            f();
        } catch (const EgaLinkListError& e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(message([&] { list.CurrentItem(); }), "Either Bof or Eof is true - no current item for the operation");
    EXPECT_EQ(message([&] { list.DeleteCurrent(); }), "Either Bof or Eof is true - no current item for the operation");
    EXPECT_EQ(message([&] { list.FirstItem(); }), "There is no items in the list");
    EXPECT_EQ(message([&] { list.SetLastItem(nullptr); }), "There is no items in the list");
    // A list that was not built as a mirror can't take boundaries, and a mirror can take them only
    // from the list whose data it shares.
    EXPECT_EQ(message([&] { list.SetStartPos(&list, true); }),
              "List is not a mirroring list: Can't set the start or end postions");
    TgaSharedDoubleList other;
    TgaSharedDoubleList mirror(&list);
    EXPECT_EQ(message([&] { mirror.SetEndPos(&other, true); }),
              "Lists do not share data: Can't set the start or end postions");
    EXPECT_EQ(message([&] { mirror.AddDataUser(&list, npFirstPass); }), "Can't add master list to the data users list");
    EXPECT_EQ(message([&] { list.DeleteNode(list.Head()); }), "Can't delete Head or Tail node");
    other.Add(&a);
    // A node from another list is refused as the cursor, and a bookmark made on other is invalid
    // for list.
    EXPECT_EQ(message([&] { mirror.Cursor()->SetCursor(other.Head()->dllnNext); }),
              "New cursor is not part of the list");
    other.First();
    auto onA = other.GetBookmark();
    EXPECT_TRUE(message([&] { list.GotoBookmark(onA.get()); }).startsWith("Invalid bookmark: "));
}

TEST(TokenChain, DestroyingOwnerFirstDetachesMirrorsAndBookmarks)
{
    auto owner = std::make_unique<TgaSharedDoubleList>();
    Item a('a');
    owner->Add(&a);
    TgaSharedDoubleList mirror(owner.get());
    mirror.First();
    auto mark = mirror.GetBookmark();
    EXPECT_EQ(mark->Item(), &a);
    // Destroying the owner while a mirror and a bookmark remain detaches both. DataOwner becomes
    // null, the bookmark reports invalid and Item throws, and FindNode on the mirror raises
    // EgaLinkListError.
    owner.reset();
    EXPECT_FALSE(mark->IsValid());
    EXPECT_EQ(mirror.DataOwner(), nullptr);
    try {
        mark->Item();
        FAIL();
    } catch (const EgaListBookmarkError& e) {
        EXPECT_EQ(e.Message(), "Invalid bookmark: Can't get the item");
    }
    EXPECT_THROW(mirror.FindNode(&a), EgaLinkListError);
}

TEST(TokenChain, ListOperations)
{
    Chain c;
    TgaSharedDoubleList copy;
    // After the copy, the owner is expected to sit at Eof.
    copy.CopyListContest(&c.owner);
    EXPECT_EQ(Names(copy), "ABCDE");
    EXPECT_TRUE(c.owner.Eof());
    c.owner.Remove(c.item('C'));
    // Removing Z, which is not in the list, changes nothing.
    c.owner.Remove(c.item('Z'));
    EXPECT_EQ(Names(c.owner), "ABDE");
    c.owner.First();
    // SetCurrentItem(nullptr) blanks A's node, and Pack then drops it, which leaves BDE.
    c.owner.SetCurrentItem(nullptr);
    c.owner.Pack();
    EXPECT_EQ(Names(c.owner), "BDE");
    EXPECT_EQ(c.owner.Count(), 3);
    EXPECT_EQ(c.owner.FirstItem(), c.item('B'));
    EXPECT_EQ(c.owner.LastItem(), c.item('E'));
    c.moveTo(c.owner, 'D');
    auto mark = c.owner.GetBookmark();
    c.owner.First();
    c.owner.GotoBookmark(mark.get());
    EXPECT_EQ(c.owner.CurrentItem(), c.item('D'));
    // Deleting the current item D moves the cursor on to E.
    c.owner.DeleteCurrent();
    EXPECT_EQ(c.owner.CurrentItem(), c.item('E'));
    c.owner.Next();
    c.owner.Next();
    EXPECT_TRUE(c.owner.Eof());
    // A plain list can be mirrored as well.
    TgaDoubleList plain;
    plain.Add(c.item('P'));
    TgaSharedDoubleList onPlain(&plain);
    // A mirror of a plain TgaDoubleList also sees items added after the mirror was made.
    plain.Add(c.item('Q'));
    EXPECT_EQ(Names(onPlain), "PQ");
}

TEST(TokenChain, AnItemInManyListsIsFoundAndRemovedInEach)
{
    // As a part registered with every enclosing statement is.
    Item shared('S');
    Chain c;
    std::vector<std::unique_ptr<TgaSharedDoubleList>> lists;
    for (int i = 0; i < 5; ++i) {
        lists.push_back(std::make_unique<TgaSharedDoubleList>());
        lists.back()->Add(c.item('A'));
        lists.back()->Add(&shared);
    }
    // Adding the same item twice gives two nodes. FindNode returns the first of them, which sits
    // right after E.
    c.owner.Add(&shared);
    c.owner.Add(&shared);
    TdllNode* first = c.owner.FindNode(&shared);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->dllnPrev, c.node('E'));
    for (auto& list : lists) {
        // In each side list the shared item is the last node, and Remove takes it out of that list
        // only.
        EXPECT_EQ(list->FindNode(&shared), list->Tail()->dllnPrev);
        list->Remove(&shared);
        EXPECT_EQ(list->FindNode(&shared), nullptr);
        EXPECT_EQ(Names(*list), "A");
    }
    // Each Remove takes out one node, the first one found. After the first call, the remaining
    // copy is the last node; after the second, none remain.
    c.owner.Remove(&shared);
    EXPECT_EQ(c.owner.FindNode(&shared), c.owner.Tail()->dllnPrev);
    c.owner.Remove(&shared);
    EXPECT_EQ(c.owner.FindNode(&shared), nullptr);
    EXPECT_EQ(Names(c.owner), "ABCDE");
}

TEST(TokenChain, ManyMiddleInsertionsKeepOrder)
{
    std::vector<std::unique_ptr<Item>> extra; // outlives the chain holding it
    Chain c;
    c.moveTo(c.owner, 'B');
    TgaSharedDoubleList w(&c.owner);
    w.SetStartPos(&c.owner, false);
    c.moveTo(c.owner, 'C');
    w.SetEndPos(&c.owner, true); // window: B C
    c.moveTo(c.owner, 'B');
    for (int i = 0; i < 5000; ++i) {
        extra.push_back(std::make_unique<Item>('m'));
        // Every item is inserted after the owner's current position, starting from B inside the
        // open-start window, with the flag varying from call to call. All 5000 items must join the
        // window, which makes 5002 together with B and C.
        c.owner.InsertAfterCurrent(extra.back().get(), i % 3 != 0);
    }
    EXPECT_EQ(Names(w).size(), 5002u);
    for (auto& e : extra)
        EXPECT_TRUE(w.HoldsItemNode(w.FindNode(e.get())));
    EXPECT_FALSE(w.HoldsItemNode(c.node('D')));
    EXPECT_FALSE(w.HoldsItemNode(c.node('A')));
    // dllnOrder is expected to rise strictly from head to tail, even after 5000 insertions into
    // the same region of the chain.
    std::uint64_t last = 0;
    for (TdllNode* n = c.owner.Head()->dllnNext; n != c.owner.Tail(); n = n->dllnNext) {
        EXPECT_LT(last, n->dllnOrder);
        last = n->dllnOrder;
    }
}

} // namespace
