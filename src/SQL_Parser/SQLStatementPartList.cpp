/*
 * Implements the part list. It keeps its own token window over the statement's chain and splits
 * the tokens fed to it into parts, made by the part-class function, at separators (commas unless
 * overridden). ExecuteTokenAdded routes each token. The first token starts the parse, and for a
 * parenthesized list it must be "(". Skippable tokens outside a part only move the window. A
 * separator completes the current part when that part can end, and a ")" closes a parenthesized
 * list. SetAsString tokenizes new text and feeds it through the same path, restoring the old
 * tokens if that throws.
 */
#include "SQL_Parser/SQLStatementPartList.h"
#include "SQL_Parser/CustomSQLStatement.h"
#include "SQL_Parser/Exceptions.h"
#include "SQL_Parser/PartEditing.h"
#include "SQL_Parser/ParserVisitor.h"
#include <cstring>

namespace sqlparser {

TgaSQLStatementPartList::TgaSQLStatementPartList(TgaCustomSQLStatement* ownerStatement,
                                                 TgaSQLStatementPartClass partType)
    : FOwnerStatement(ownerStatement), FStatementPartType(partType)
{
    gaCheck(ownerStatement != nullptr, "Part list without owner statement");
    // The list's window mirrors the statement's current chain at its cursor.
    FTokenList = gaNew<TgaSQLTokenList>(ownerStatement, ownerStatement->CurrentSQL());
}

TgaSQLStatementPartList::~TgaSQLStatementPartList()
{
    FTokenList.reset();
    FCurrentPart = nullptr;
}

void TgaSQLStatementPartList::AfterConstruction()
{
    TgaListOfSQLTokenLists::AfterConstruction();
    // Compares the run-time class name with this class's own name, so only descendants pass.
    gaCheck(std::strcmp(ClassName(), StaticClassName()) != 0, "A plain statement part list can't be created");
}

std::unique_ptr<TgaSQLStatementPart> TgaSQLStatementPartList::CreatePart(TgaSQLTokenObj*)
{
    return FStatementPartType(FOwnerStatement);
}

void TgaSQLStatementPartList::Clear()
{
    FCurrentPart = nullptr;
    TgaListOfSQLTokenLists::Clear();
    if (FTokenList)
        FTokenList->Clear();
}

void TgaSQLStatementPartList::ClearParts()
{
    Clear();
}

bool TgaSQLStatementPartList::GetCanParseEnd() const
{
    // With no part in progress, the list can always end.
    return !FCurrentPart || FCurrentPart->CanParseEnd();
}

void TgaSQLStatementPartList::ResetParseState()
{
    FParseComplete = false;
    FParseStarted = false;
}

void TgaSQLStatementPartList::RestartParse()
{
    ClearParts();
    Clear();
    ResetParseState();
}

bool TgaSQLStatementPartList::IsSeparatorToken(const TgaSQLTokenObj* token) const
{
    return token->TokenType() == stComma;
}

bool TgaSQLStatementPartList::IsSkippableToken(const TgaSQLTokenObj* token) const
{
    const TSQLToken kind = token->TokenType();
    return kind == stDelimitier || kind == stComment || kind == stPlaceHolder;
}

void TgaSQLStatementPartList::SetParseComplete(bool complete)
{
    // False is ignored, as in the part.
    if (complete)
        DoParseComplete();
}

void TgaSQLStatementPartList::DoParseComplete()
{
    // Only an unfinished current part is completed; the list's own end is fixed in every case.
    if (FCurrentPart && !FCurrentPart->ParseComplete()) {
        TgaSQLStatementPart* part = FCurrentPart;
        TdllNode* at = FTokenList->CursorNode();
        // The cursor must sit on a real token, not on the head or tail boundary node.
        const bool onToken = at && at != FTokenList->Head() && at != FTokenList->Tail();
        if (!(onToken && part->Locate(at->dllnData)))
            part->Cursor()->Reset();
        part->SetParseComplete(true);
        // A part may end on a token it added when it completed (a placeholder).
        if (onToken && !part->IsEmpty()) {
            TdllNode* last = part->Tail()->dllnPrev;
            // The list's cursor moves forward only to a token it also holds and whose order lies
            // after the current cursor.
            if (FTokenList->HoldsItemNode(last) && last->dllnOrder > at->dllnOrder)
                FTokenList->Cursor()->SetCursor(last);
        }
    }
    FCurrentPart = nullptr;
    FParseComplete = true;
    FTokenList->SetEndPos(FTokenList.get(), true);
}

void TgaSQLStatementPartList::CompleteParseAtPreviousToken()
{
    if (!FParseStarted && !FTokenList->IsEmpty()) {
        // Never started: the list is empty, just before the token that ended it.
        FTokenList->SetHeadNode(FTokenList->Tail()->dllnPrev->dllnPrev, true);
        // Ending right after the new head leaves the window holding no tokens.
        FTokenList->SetEndAfter(FTokenList->Head(), true);
        FCurrentPart = nullptr;
        FParseComplete = true;
        return;
    }
    FTokenList->Last();
    FTokenList->Previous();
    SetParseComplete(true);
}

TgaSQLStatementPart* TgaSQLStatementPartList::GetOrCreateCurrentPart(TgaSQLTokenObj* token)
{
    if (!FCurrentPart) {
        std::unique_ptr<TgaSQLStatementPart> part = CreatePart(token);
        FCurrentPart = part.get();
        // Add hands ownership to the list; the unique pointer is released only afterwards.
        Add(FCurrentPart);
        part.release(); // the list owns its parts
        FCurrentPart->SetEnclosingList(FTokenList.get());
        TdllNode* node = FTokenList->DataOwner()->FindNode(token);
        // If the token is not already the part's first token, the head moves to the node before
        // it, so the token falls inside the part.
        if (node && (FCurrentPart->IsEmpty() || FCurrentPart->FirstToken() != token))
            FCurrentPart->SetHeadNode(node->dllnPrev, true);
    }
    return FCurrentPart;
}

void TgaSQLStatementPartList::StartParse(TgaSQLTokenObj* token)
{
    // In a parenthesized list only "(" starts the parse. Skippable tokens before it are accepted
    // without starting, and anything else throws.
    if (!FParenEnclosedList || token->TokenType() == stLParen)
        FParseStarted = true;
    else if (!IsSkippableToken(token))
        throw EgaSQLInvalidParseState(QStringLiteral("Parenthes enclosed statement part list must start with \"(\""));
    if (FTokenList->Locate(token))
        FTokenList->SetStartPos(FTokenList.get(), true);
}

void TgaSQLStatementPartList::ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token)
{
    if (FParseComplete)
        throw EgaSQLInvalidParseState(gaFormat(
            QStringLiteral("Cant \"ExecuteTokeAdded\": stament part parse finished, part parser class: \"%s\""),
            {QString::fromLatin1(ClassName())}));
    if (!FParseStarted) {
        StartParse(token);
        // The opening "(" belongs to the list, not to any part.
        if (FParseStarted && FParenEnclosedList) {
            FTokenList->Locate(token);
            return;
        }
    }
    // A ")" closes the list only when the current part can end; otherwise it falls through to the
    // part.
    if (FParenEnclosedList && token->TokenType() == stRParen && (!FCurrentPart || FCurrentPart->CanParseEnd())) {
        if (FCurrentPart && !FCurrentPart->ParseComplete())
            FCurrentPart->CompleteParseAtPreviousToken();
        FCurrentPart = nullptr;
        FTokenList->Locate(token);
        SetParseComplete(true);
        return;
    }
    // Parts are created only on a token that is neither skippable nor a separator, so leading
    // blanks, comments and commas stay outside any part.
    if (!FCurrentPart && !IsSkippableToken(token) && !IsSeparatorToken(token))
        GetOrCreateCurrentPart(token);
    if (FCurrentPart) {
        // A separator at which the part cannot end is fed to the part as an ordinary token.
        if (IsSeparatorToken(token) && FCurrentPart->CanParseEnd())
            FCurrentPart->CompleteParseAtPreviousToken();
        else
            FCurrentPart->ExecuteTokenAdded(sender, token);
        if (FCurrentPart->ParseComplete())
            FCurrentPart = nullptr;
    }
    // The list's cursor follows every token it sees.
    FTokenList->Locate(token);
}

QString TgaSQLStatementPartList::GetAsString()
{
    return FTokenList->AsString();
}

void TgaSQLStatementPartList::SetAsString(const QString& text)
{
    std::vector<std::unique_ptr<TgaSQLTokenObj>> pending;
    {
        // Tokens are scanned into a temporary holder first, so a tokenizing failure leaves the
        // statement untouched.
        TgaSQLTokenHolderList scanned(nullptr, true);
        TokenizeSQLText(SeparatedFromPrevious(FTokenList.get(), text), &scanned);
        TrimTokenList(&scanned, true, TokenSet({stEnd}));
        // Empty text becomes a single placeholder. Otherwise a delimiter is appended unless the
        // text already ends with one; for example, "a, b" gets a trailing delimiter.
        if (scanned.IsEmpty())
            scanned.AddToken(TgaSQLTokenObj::CreatePlaceHolder().release());
        else if (scanned.LastToken()->TokenType() != stDelimitier)
            scanned.AddToken(TgaSQLTokenObj::CreateDelimitier().release());
        pending = TakeTokens(&scanned);
    }
    // The parts go; the new tokens go in before the old ones are deleted, so
    // windows that held the list hold the new tokens.
    FCurrentPart = nullptr;
    TgaListOfSQLTokenLists::Clear();
    ResetParseState();
    TdllNode* before = FTokenList->Head();
    TdllNode* after = FTokenList->Tail();
    std::vector<TgaObject*> old;
    for (TdllNode* n = before->dllnNext; n != after; n = n->dllnNext)
        old.push_back(n->dllnData);
    TgaEnclosingEditScope scope(before, after);
    // Tail set to the first old token makes each Add land ahead of the old tokens.
    FTokenList->SetTail(before->dllnNext);
    TgaSQLTokenList* currentSQL = FOwnerStatement->CurrentSQL();
    const auto feed = [&](TgaSQLTokenObj* token) {
        currentSQL->Locate(token);
        // A list closed by its ")" keeps the trailing blank without parsing it.
        if (!(FParseComplete && IsSkippableToken(token)))
            ExecuteTokenAdded(this, token);
    };
    std::vector<TgaSQLTokenObj*> added;
    try {
        for (auto& owned : pending) {
            TgaSQLTokenObj* token = owned.get();
            // Add runs before release, so a token the chain did not take is still freed by its
            // unique pointer.
            FTokenList->Add(token);
            owned.release(); // the chain holds it now
            added.push_back(token);
            feed(token);
        }
    } catch (...) {
        // A text the list refuses leaves the statement as it was: the new tokens go and the
        // old ones, still in the chain behind them, are parsed again.
        FCurrentPart = nullptr;
        TgaListOfSQLTokenLists::Clear();
        ResetParseState();
        // Only the tokens added before the failure are removed.
        for (TgaSQLTokenObj* token : added)
            FTokenList->DataOwner()->Remove(token);
        FTokenList->SetTail(before->dllnNext);
        for (TdllNode* n = before->dllnNext; n != after; n = n->dllnNext) {
            // The tail moves one node at a time, so each old token re-enters the window just
            // before it is fed again.
            FTokenList->SetTail(n->dllnNext);
            feed(static_cast<TgaSQLTokenObj*>(n->dllnData));
        }
        // The original exception propagates after the old state is rebuilt.
        throw;
    }
    // Old tokens go only once every new token has been fed without error.
    for (TgaObject* token : old)
        FTokenList->DataOwner()->Remove(token);
}

void TgaSQLStatementPartList::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLStatementPartList(this);
}

} // namespace sqlparser
