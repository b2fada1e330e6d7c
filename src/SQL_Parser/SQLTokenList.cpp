/*
 * Implements the token lists that statement parts parse over: TgaSQLTokenList is a shared double
 * list that is either a data owner or a window on a statement's list, holder lists create tokens
 * and may own them, and TgaListOfSQLTokenLists chains lists. Text is scanned by TokenizeSQLText
 * into a temporary owning holder. TakeTokens hands those tokens out, and WriteTokens appends them
 * to a window, moves the statement's cursor onto each and feeds it through ExecuteTokenAdded.
 * Deletion is decided in ItemNotify: only a data owner whose owning flag is set deletes removed
 * items, while a window passes notifications to its base.
 */
#include "SQL_Parser/SQLTokenList.h"
#include "SQL_Parser/BasicSQLParser.h"
#include "SQL_Parser/CustomSQLStatement.h"
#include "SQL_Parser/Exceptions.h"
#include "SQL_Parser/ParserVisitor.h"
#include <vector>

namespace sqlparser {

namespace {

// The mirrored list, once it is known to be a list of the statement.
TgaDoubleList* CheckedMirror(TgaCustomSQLStatement* statement, TgaDoubleList* mirrored)
{
    // Without a statement any list may be mirrored. Otherwise the mirrored list's data owner,
    // reached through its shared list if it has one, must equal that of the statement's current
    // SQL, or of its owner statement's current or original SQL.
    gaCheck(mirrored != nullptr, "No list to mirror");
    if (!statement)
        return mirrored;
    auto ownerOf = [](TgaDoubleList* list) -> TgaDoubleList* {
        if (auto* shared = list->SharedList())
            return shared->DataOwner();
        return list;
    };
    TgaDoubleList* owner = ownerOf(mirrored);
    // A null list or a list with no data owner never counts as a match.
    auto sameOwner = [&](TgaSQLTokenList* list) { return list && owner && ownerOf(list) == owner; };
    bool ok = sameOwner(statement->CurrentSQL());
    if (!ok && statement->OwnerStm())
        ok = sameOwner(statement->OwnerStm()->CurrentSQL()) || sameOwner(statement->OwnerStm()->OriginalSQL());
    if (!ok)
        throw Exception(QStringLiteral("List to be mirrored is not the OwnerStatement list"));
    return mirrored;
}

} // namespace

// ---------------------------------------------------------------- token list

TgaSQLTokenList::TgaSQLTokenList(TgaCustomSQLStatement* ownerStatement) : FOwnerStatement(ownerStatement) {}

TgaSQLTokenList::TgaSQLTokenList(TgaCustomSQLStatement* ownerStatement, TgaDoubleList* mirrored)
    : TgaSharedDoubleList(CheckedMirror(ownerStatement, mirrored)), FOwnerStatement(ownerStatement)
{
    SetStartPos(mirrored, true);
}

QString TgaSQLTokenList::GetAsString() const
{
    QString out;
    if (!FHead)
        return out;
    // Walks the nodes between the head and tail sentinels and skips nodes without data, appending
    // each token in its written form. A list with no head yields an empty string.
    for (TdllNode* n = FHead->dllnNext; n && n != FTail; n = n->dllnNext) {
        if (n->dllnData)
            static_cast<const TgaSQLTokenObj*>(n->dllnData)->AppendTokenAsString(out);
    }
    return out;
}

TgaSQLTokenObj* TgaSQLTokenList::WriteTokens(const QString& text)
{
    std::vector<std::unique_ptr<TgaSQLTokenObj>> pending;
    {
        // A scratch holder with no statement that owns its tokens; TakeTokens empties it before
        // the scope ends, so its destructor frees nothing that was handed out.
        TgaSQLTokenHolderList scanned(nullptr, true);
        TokenizeSQLText(text, &scanned);
        pending = TakeTokens(&scanned);
    }
    // Empty text still appends one placeholder, so there is always a first token to return; the
    // placeholder is never fed to ExecuteTokenAdded.
    if (pending.empty())
        pending.push_back(TgaSQLTokenObj::CreatePlaceHolder());
    TgaSQLTokenObj* first = pending.front().get();
    TgaSQLTokenList* currentSQL = FOwnerStatement ? FOwnerStatement->CurrentSQL() : nullptr;
    for (auto& owned : pending) {
        TgaSQLTokenObj* token = owned.get();
        Add(token);
        // Ownership is released only after Add returns, so a token that fails to be added is still
        // freed by the vector.
        owned.release(); // the chain holds it now
        // Moving the statement's cursor onto the token before feeding it lets parts that read the
        // cursor node find this token.
        if (currentSQL)
            currentSQL->Locate(token);
        if (token->TokenType() != stPlaceHolder)
            ExecuteTokenAdded(this, token);
    }
    return first;
}

void TgaSQLTokenList::SetAsString(const QString& text)
{
    WriteTokens(text);
}

void TgaSQLTokenList::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLTokenList(this);
}

void TgaSQLTokenList::ExecuteTokenAdded(TgaObject*, TgaSQLTokenObj* token)
{
    // Locate both checks that the token lies in this window and leaves the window's cursor on it;
    // a token outside the window throws.
    if (!Locate(token))
        throw EgaSQLParserException(
            gaFormat(QStringLiteral("Token beeing added is not part of the current statement part. Class: %s"),
                     {QString::fromLatin1(ClassName())}));
}

std::unique_ptr<TgaDoubleListBookmark> TgaSQLTokenList::GetBookmark()
{
    return GetTokenBookmark();
}

std::unique_ptr<TgaSQLTokenListBookmark> TgaSQLTokenList::GetTokenBookmark()
{
    // The bookmark marks the node under the list's cursor at the time of the call.
    return std::make_unique<TgaSQLTokenListBookmark>(this, CursorNode());
}

// ---------------------------------------------------------------- holder list

TgaSQLTokenHolderList::TgaSQLTokenHolderList(TgaCustomSQLStatement* ownerStatement, bool ownsAll)
    : TgaSQLTokenList(ownerStatement), FOwnsAll(ownsAll)
{
}

TgaSQLTokenHolderList::TgaSQLTokenHolderList(TgaCustomSQLStatement* ownerStatement, TgaDoubleList* mirrored)
    : TgaSQLTokenList(ownerStatement, mirrored)
{
}

TgaSQLTokenHolderList::~TgaSQLTokenHolderList()
{
    // Only the data owner clears the chain; a window leaves the tokens to that owner. Users are
    // released before the chain is cleared.
    if (IsDataOwner()) {
        ReleaseDataUsers();
        ClearChain();
    }
}

TgaSQLTokenObj* TgaSQLTokenHolderList::NewToken()
{
    // The unique_ptr frees the token if AddToken throws; after that the chain holds it, and it is
    // deleted with the list only when OwnsAll is set.
    auto token = std::make_unique<TgaSQLTokenObj>();
    AddToken(token.get());
    return token.release();
}

void TgaSQLTokenHolderList::AddToken(TgaSQLTokenObj* token)
{
    Add(token);
    // Leaves the cursor on the token just added.
    Last();
}

void TgaSQLTokenHolderList::ItemNotify(TgaObject* item, TgaItemAction action)
{
    if (IsDataOwner()) {
        // A data owner deletes a removed item only when it owns all items and never forwards the
        // notification; a window hands every notification to its base.
        if (FOwnsAll && action == iaItemRemoved)
            delete item;
        return;
    }
    TgaSQLTokenList::ItemNotify(item, action);
}

void TgaSQLTokenHolderList::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLTokenHolderList(this);
}

// ---------------------------------------------------------------- list of token lists

TgaListOfSQLTokenLists::TgaListOfSQLTokenLists() = default;

TgaListOfSQLTokenLists::~TgaListOfSQLTokenLists()
{
    if (IsDataOwner()) {
        ReleaseDataUsers();
        ClearChain();
    }
}

// Iterates with the list's own cursor, which is why this is not const; the cursor is left past the
// end.
QString TgaListOfSQLTokenLists::GetAsString()
{
    QString out;
    First();
    while (!Eof()) {
        if (auto* list = static_cast<TgaSQLTokenList*>(CurrentItem()))
            out += list->AsString();
        Next();
    }
    return out;
}

void TgaListOfSQLTokenLists::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitListOfSQLTokenLists(this);
}

// Tokens added to a list of lists are ignored here.
void TgaListOfSQLTokenLists::ExecuteTokenAdded(TgaObject*, TgaSQLTokenObj*) {}

void TgaListOfSQLTokenLists::ItemNotify(TgaObject* item, TgaItemAction action)
{
    if (IsDataOwner()) {
        // FOwnsLists defaults to true, so removed lists are deleted unless a caller turns it off.
        if (FOwnsLists && action == iaItemRemoved)
            delete item;
        return;
    }
    TgaSharedDoubleList::ItemNotify(item, action);
}

std::unique_ptr<TgaDoubleListBookmark> TgaListOfSQLTokenLists::GetBookmark()
{
    return std::make_unique<TgaListOfSQLTokenListsBookmark>(this, CursorNode());
}

// ---------------------------------------------------------------- helpers

void TrimTokenList(TgaSQLTokenList* list, bool freeTokens, TSQLTokenSet kinds)
{
    auto* holder = dynamic_cast<TgaSQLTokenHolderList*>(list);
    // When the list itself deletes removed tokens (an owning holder that owns the data), the
    // tokens are not deleted here as well, which would free them twice.
    const bool listFrees = holder && holder->IsDataOwner() && holder->OwnsAll();
    auto drop = [&](TdllNode* node) {
        auto* token = static_cast<TgaSQLTokenObj*>(node->dllnData);
        list->DeleteNode(node);
        if (freeTokens && !listFrees)
            delete token;
    };
    // Trims from the front first, then from the back. A list holding only matching kinds is
    // emptied by the first loop. For example, a window of delimiter, "a", delimiter trimmed with
    // the delimiter kind keeps only "a".
    while (!list->IsEmpty() && InTokenSet(kinds, list->FirstToken()->TokenType()))
        drop(list->Head()->dllnNext);
    while (!list->IsEmpty() && InTokenSet(kinds, list->LastToken()->TokenType()))
        drop(list->Tail()->dllnPrev);
}

std::vector<std::unique_ptr<TgaSQLTokenObj>> TakeTokens(TgaSQLTokenHolderList* holder)
{
    std::vector<std::unique_ptr<TgaSQLTokenObj>> tokens;
    const bool owned = holder->OwnsAll();
    // Ownership is switched off for the duration of Clear so the nodes are dropped without
    // deleting tokens that the vector now owns; the flag is restored afterwards.
    holder->SetOwnsAll(false);
    for (TdllNode* n = holder->Head()->dllnNext; n != holder->Tail(); n = n->dllnNext)
        tokens.emplace_back(static_cast<TgaSQLTokenObj*>(n->dllnData));
    holder->Clear();
    holder->SetOwnsAll(owned);
    return tokens;
}

void TokenizeSQLText(const QString& text, TgaSQLTokenHolderList* holder)
{
    holder->Clear();
    TgaBasicSQLParser scanner;
    scanner.SetText(text);
    if (text.isEmpty())
        scanner.Reset();
    // The end token is never stored. Each earlier token is copied into a fresh holder token before
    // the scanner advances.
    while (scanner.TokenType() != stEnd) {
        holder->NewToken()->AssignTokenInfo(scanner);
        scanner.NextToken();
    }
}

} // namespace sqlparser
