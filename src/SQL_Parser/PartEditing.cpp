/*
 * Edits a statement's token chain in place. It reads and bounds windows of tokens, feeds tokens
 * again to a statement part and turns text into owned tokens. It also inserts, replaces and
 * deletes tokens, for example an alias. Tokens made from text stay in vectors of unique_ptr until
 * a chain takes them, and each pointer is released only after that handover. Insertions move the
 * ends of enclosing lists along, so an added token is not left outside a list that held its anchor
 * node.
 */
#include "SQL_Parser/PartEditing.h"
#include "SQL_Parser/CustomSQLStatement.h"
#include "SQL_Parser/Exceptions.h"

namespace sqlparser {

TdllNode* NodeOf(const TgaSQLTokenList* window, TgaSQLTokenObj* token)
{
    return window->FindNode(token);
}

// Returns the tokens strictly between the window's head and tail, in chain order; a window without
// a head gives an empty vector.
std::vector<TgaSQLTokenObj*> WindowTokens(const TgaSQLTokenList* window)
{
    std::vector<TgaSQLTokenObj*> tokens;
    if (!window->Head())
        return tokens;
    for (TdllNode* n = window->Head()->dllnNext; n && n != window->Tail(); n = n->dllnNext)
        tokens.push_back(static_cast<TgaSQLTokenObj*>(n->dllnData));
    return tokens;
}

// The head is set to the node before first, so first is the window's first token, and the end
// follows the last node before the SQL list's tail.
std::unique_ptr<TgaSQLTokenList> NewWindowAt(TgaCustomSQLStatement* statement, TdllNode* first)
{
    auto window = gaNew<TgaSQLTokenList>(statement, statement->CurrentSQL());
    window->SetHeadNode(first->dllnPrev, true);
    window->SetEndAfter(window->DataOwner()->Tail()->dllnPrev, false);
    return window;
}

void CloseEmptyAfter(TgaSharedDoubleList* window, TdllNode* node)
{
    window->SetHeadNode(node, true);
    window->SetEndAfter(node, true);
}

// The end is extended first, so the token before node lies inside the part when its parse is
// completed there.
void CompletePartBefore(TgaSQLStatementPart* part, TdllNode* node)
{
    part->ExtendEndTo(node);
    part->CompleteParseAtPreviousToken();
}

// Feeds each token from first to the end of from into target. A pass stops early when restart
// becomes non-null during a feed, and the next pass begins at that node. Otherwise the pass ends
// at the last node present when it began, so nodes added after that one during the pass are not
// fed.
void RefeedTokens(TgaSQLTokenList* from, TdllNode* first, TgaSQLStatementPart* target, TdllNode*& restart)
{
    restart = first;
    while (restart) {
        TdllNode* node = restart;
        restart = nullptr;
        TdllNode* last = from->Tail()->dllnPrev;
        for (;;) {
            // next is read before the feed, so the walk continues from the node that followed
            // before the feed.
            TdllNode* next = node->dllnNext;
            target->ExecuteTokenAdded(target, static_cast<TgaSQLTokenObj*>(node->dllnData));
            if (restart || node == last || next == from->Tail())
                break;
            node = next;
        }
    }
}

// Tokenizes into a local holder list, trims delimiter and end tokens, and moves the remaining
// tokens out to the caller.
std::vector<std::unique_ptr<TgaSQLTokenObj>> TrimmedTokens(const QString& text)
{
    TgaSQLTokenHolderList scanned(nullptr, true);
    TokenizeSQLText(text, &scanned);
    TrimTokenList(&scanned, true, TokenSet({stDelimitier, stEnd}));
    return TakeTokens(&scanned);
}

std::vector<std::unique_ptr<TgaSQLTokenObj>> TokensOf(const QString& text)
{
    TgaSQLTokenHolderList scanned(nullptr, true);
    TokenizeSQLText(text, &scanned);
    return TakeTokens(&scanned);
}

// Throws whenever trimming leaves any count other than one token, naming argument in the message.
std::unique_ptr<TgaSQLTokenObj> SingleToken(const QString& text, const char* argument)
{
    auto tokens = TrimmedTokens(text);
    if (tokens.size() != 1)
        throw Exception(gaFormat(QStringLiteral("Wrong token count in argument for %s: expected %d actual %d"),
                                 {QString::fromLatin1(argument), QStringLiteral("1"), QString::number(tokens.size())}));
    return std::move(tokens.front());
}

void ReplaceBookmarkToken(TgaSQLTokenListBookmark* bookmark, std::unique_ptr<TgaSQLTokenObj> token)
{
    // The token is handed over before release, so if SetTokenObj throws, the unique_ptr still
    // frees it.
    bookmark->SetTokenObj(token.get());
    token.release(); // the chain holds it now
}

void ReplaceWindowTokens(TgaSQLTokenList* window, std::vector<std::unique_ptr<TgaSQLTokenObj>> tokens)
{
    // The old nodes are listed before anything is inserted, so none of the new nodes is deleted
    // afterwards.
    std::vector<TdllNode*> old;
    for (TdllNode* n = window->Head()->dllnNext; n != window->Tail(); n = n->dllnNext)
        old.push_back(n);
    {
        // The edit scope covers only the insertions; the old nodes are deleted after it closes.
        TgaEnclosingEditScope scope(window->Head(), window->Tail());
        window->Cursor()->Reset();
        for (auto& owned : tokens) {
            window->InsertAfterCurrent(owned.get(), true);
            owned.release(); // the chain holds it now
        }
    }
    for (TdllNode* n : old)
        window->DeleteNode(n);
}

// Inserts the tokens in order after the node after and returns the last one, or null for an empty
// vector. Each enclosing list that held after but not the new last node is extended to end after
// it, keeping its strict-end setting. Inserting at a part's end that was also its enclosing list's
// end stretches that list too.
TgaSQLTokenObj* InsertIntoPart(TgaSQLTokenList* part, TdllNode* after,
                               std::vector<std::unique_ptr<TgaSQLTokenObj>> tokens)
{
    TgaSQLTokenObj* last = nullptr;
    part->Cursor()->SetCursor(after);
    for (auto& owned : tokens) {
        last = owned.get();
        part->InsertAfterCurrent(last, true);
        owned.release(); // the chain holds it now
    }
    if (!last)
        return nullptr;
    TdllNode* lastNode = part->CursorNode();
    for (TgaSQLTokenList* outer = part->EnclosingList(); outer; outer = outer->EnclosingList()) {
        if (!outer->HoldsItemNode(lastNode) && outer->HoldsItemNode(after))
            outer->SetEndAfter(lastNode, outer->StrictEndPos());
    }
    return last;
}

// Returns a delimiter token followed by the given token, the blank-and-word pair that WriteAlias
// inserts.
std::vector<std::unique_ptr<TgaSQLTokenObj>> BlankAnd(std::unique_ptr<TgaSQLTokenObj> token)
{
    std::vector<std::unique_ptr<TgaSQLTokenObj>> tokens;
    tokens.push_back(TgaSQLTokenObj::CreateDelimitier());
    tokens.push_back(std::move(token));
    return tokens;
}

// Sets, replaces or removes the alias after a part's value. More than one token throws before the
// chain is touched. No tokens removes the alias node and everything between the value and it. One
// token replaces the bookmarked alias, or is inserted after the value behind a blank with a new
// bookmark on it.
void WriteAlias(TgaSQLStatementPart* part, std::unique_ptr<TgaSQLTokenListBookmark>& alias, TdllNode* valueLast,
                const QString& text, const char* argument)
{
    // The backward walk below stops on the part's first token, never on its head, and the count
    // check follows it before any change.
    auto tokens = TrimmedTokens(text);
    // The alias stands right after the value's last word, so it never runs
    // into the next word.
    while (valueLast && IsBlankOrComment(static_cast<TgaSQLTokenObj*>(valueLast->dllnData))
           && valueLast->dllnPrev != part->Head())
        valueLast = valueLast->dllnPrev;
    if (tokens.size() > 1)
        throw Exception(gaFormat(QStringLiteral("Wrong token count in argument for %s: expected %d actual %d"),
                                 {QString::fromLatin1(argument), QStringLiteral("1"), QString::number(tokens.size())}));
    if (tokens.empty()) {
        if (!alias)
            return;
        TdllNode* aliasNode = alias->CursorNode();
        // The bookmark is dropped before its node is deleted.
        alias.reset();
        if (!aliasNode || !valueLast)
            return;
        while (valueLast->dllnNext != aliasNode)
            part->DeleteNode(valueLast->dllnNext);
        part->DeleteNode(aliasNode);
        return;
    }
    if (alias) {
        ReplaceBookmarkToken(alias.get(), std::move(tokens.front()));
        return;
    }
    gaCheck(valueLast != nullptr, "Alias for a part without value");
    InsertIntoPart(part, valueLast, BlankAnd(std::move(tokens.front())));
    // The cursor rests on the last inserted node, the alias token, so the new bookmark points at
    // it.
    alias = std::make_unique<TgaSQLTokenListBookmark>(part, part->CursorNode());
}

// Prefixes text so it stays apart from the token before the window's head, stepping back over
// placeholder tokens. Text that is blank or starts with whitespace is unchanged, and so is text
// after a delimiter, sub-statement end or end token. After a block comment nothing is added; after
// any other comment a CRLF is added so the text starts on a new line. Otherwise a space is added,
// so AS x after a name becomes " AS x".
QString SeparatedFromPrevious(const TgaSQLTokenList* window, const QString& text)
{
    if (text.trimmed().isEmpty() || text.at(0).isSpace())
        return text;
    const TdllNode* n = window->Head();
    while (n && n->dllnData && static_cast<const TgaSQLTokenObj*>(n->dllnData)->TokenType() == stPlaceHolder)
        n = n->dllnPrev;
    if (!n || !n->dllnData)
        return text;
    const auto* before = static_cast<const TgaSQLTokenObj*>(n->dllnData);
    switch (before->TokenType()) {
    case stDelimitier:
    case stPlaceHolder:
    case stSubStatementEnd:
    case stEnd: return text;
    case stComment:
        if (before->TokenString().startsWith(QStringLiteral("/*")))
            return text;
        return QStringLiteral("\r\n") + text;
    default: return u' ' + text;
    }
}

// Compares the start of text with start, ignoring ASCII case; a text shorter than start gives
// false.
bool StartsWithNoCase(const QString& text, const QString& start)
{
    return text.size() >= start.size() && SameTextAscii(text.left(start.size()), start);
}

} // namespace sqlparser
