/*
 * Implements the base statement part: a token window over the owner statement's current chain, fed
 * one token at a time, that moves from not started through started to complete. The first token
 * accepted by ExecuteTokenAdded starts the parse and calls the owner's PartParseStarted.
 * DoParseComplete fixes the window's end and calls PartParseCompleted. RestartParse and
 * SetAsString put the part back to not started. ReleaseOwnParseData drops a half-parsed part from
 * the owner's part stack.
 */
#include "SQL_Parser/SQLStatementPart.h"
#include "SQL_Parser/CustomSQLStatement.h"
#include "SQL_Parser/Exceptions.h"
#include "SQL_Parser/ParserVisitor.h"
#include <vector>

namespace sqlparser {

namespace {

// Runs inside the base-class initializer, so a null owner throws before any list is built.
TgaSQLTokenList* StatementChain(TgaCustomSQLStatement* statement)
{
    if (!statement)
        throw Exception(QStringLiteral("Can't create statement part without owner statement"));
    return statement->CurrentSQL();
}

TgaSQLTokenList* MirroredChain(TgaCustomSQLStatement* statement, TgaSQLTokenList* mirrored)
{
    // Called only for its null-owner check; the window then mirrors the given list instead of the
    // statement's chain.
    StatementChain(statement);
    return mirrored;
}

} // namespace

EgaSQLInvalidTokenEncountered::EgaSQLInvalidTokenEncountered(TgaSQLStatementPart* part, TgaSQLTokenObj* token)
    : EgaSQLParserException(gaFormat(part->GetInvalidTokenMessage(token), {token->TokenAsString()})),
      FStatementPart(part), FToken(token)
{
}

TgaSQLStatementPart::TgaSQLStatementPart(TgaCustomSQLStatement* ownerStatement)
    : TgaSQLTokenList(ownerStatement, StatementChain(ownerStatement))
{
}

TgaSQLStatementPart::TgaSQLStatementPart(TgaCustomSQLStatement* ownerStatement, TgaSQLTokenList* mirrored)
    : TgaSQLTokenList(ownerStatement, MirroredChain(ownerStatement, mirrored))
{
}

TgaSQLStatementPart::~TgaSQLStatementPart()
{
    ReleaseOwnParseData();
}

void TgaSQLStatementPart::AfterConstruction()
{
    TgaSQLTokenList::AfterConstruction();
    InitializeParse();
}

void TgaSQLStatementPart::CheckCanEdit() const
{
    if (!FOwnerStatement)
        throw Exception(QStringLiteral("Statement part cannot be editied if owning statement not set"));
}

void TgaSQLStatementPart::ReleaseOwnParseData()
{
    // Only a part that is started but not complete sits on the owner's part stack.
    if (FParseStarted && !FParseComplete && FOwnerStatement)
        FOwnerStatement->DropFromPartStack(this);
}

void TgaSQLStatementPart::ReleaseParseData()
{
    ReleaseOwnParseData();
}

void TgaSQLStatementPart::InitializeParse()
{
    // Start and end are taken from the chain at its cursor. FParseStarted is left as it is, so
    // callers that restart must clear it themselves.
    TgaSQLTokenList* chain = FOwnerStatement->CurrentSQL();
    SetStartPos(chain, true);
    SetEndPos(chain, false);
    FIsInvalid = false;
    FParseComplete = false;
}

void TgaSQLStatementPart::DoParseStart()
{
    if (FOwnerStatement)
        FOwnerStatement->CheckPartDepth();
    // Last puts the cursor on the token just added, so the window starts at that token.
    Last();
    SetStartPos(this, true);
    if (FOwnerStatement)
        FOwnerStatement->PartParseStarted(this);
    FParseStarted = true;
}

void TgaSQLStatementPart::DoParseComplete()
{
    gaCheck(FParseStarted, "Parse not started");
    gaCheck(!FParseComplete, "Parse already completed");
    FParseComplete = true;
    SetEndPos(this, true);
    if (FOwnerStatement)
        FOwnerStatement->PartParseCompleted(this);
}

QString TgaSQLStatementPart::GetInvalidTokenMessage(const TgaSQLTokenObj*) const
{
    return gaFormat(QStringLiteral("Statement part parser \"%s\" does not accept token \"%%s\" in it's current state"),
                    {QString::fromLatin1(ClassName())});
}

void TgaSQLStatementPart::CompleteParseAtPreviousToken()
{
    Last();
    Previous();
    SetParseComplete(true);
}

// False is ignored: completion is never undone here. A part that was never started is started
// first, so the checks in DoParseComplete pass.
void TgaSQLStatementPart::SetParseComplete(bool complete)
{
    if (!complete || FParseComplete)
        return;
    if (!FParseStarted)
        DoParseStart();
    DoParseComplete();
}

bool TgaSQLStatementPart::IsTokenValid(const TgaSQLTokenObj* token) const
{
    // Before the first token, a descendant's IsTokenValidAsFirst decides; afterwards
    // IsTokenValidInParse decides.
    return FParseStarted ? IsTokenValidInParse(token) : IsTokenValidAsFirst(token);
}

void TgaSQLStatementPart::CheckTokenValid(TgaSQLTokenObj* token)
{
    if (!IsTokenValid(token))
        throw EgaSQLInvalidTokenEncountered(this, token);
}

void TgaSQLStatementPart::ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token)
{
    if (FIsInvalid)
        throw EgaSQLInvalidParseState(
            gaFormat(QStringLiteral("Cant \"ExecuteTokeAdded\": stament part inavlid, part parser class: \"%s\""),
                     {QString::fromLatin1(ClassName())}));
    if (FParseComplete)
        throw EgaSQLInvalidParseState(gaFormat(
            QStringLiteral("Cant \"ExecuteTokeAdded\": stament part parse finished, part parser class: \"%s\""),
            {QString::fromLatin1(ClassName())}));
    // The token is checked before the base class adds it. The parse starts only once the first
    // valid token is in the window.
    CheckTokenValid(token);
    TgaSQLTokenList::ExecuteTokenAdded(sender, token);
    if (!FParseStarted)
        DoParseStart();
}

void TgaSQLStatementPart::RestartParse()
{
    if (!FParseStarted)
        return;
    ReleaseParseData();
    // The chain's cursor goes back to the part's head, so feeding resumes where the part began.
    FOwnerStatement->CurrentSQL()->Cursor()->SetCursor(FHead);
    Clear();
    InitializeParse();
    FParseStarted = false;
}

void TgaSQLStatementPart::SetAsString(const QString& text)
{
    CheckCanEdit();
    if (!FParseStarted) {
        // A part that was never started just has the text written at its start.
        First();
        WriteTokens(text);
        return;
    }
    // The new tokens go in before the old ones are deleted, so windows that
    // held the part hold the new tokens and its neighbours keep their own.
    TdllNode* before = FHead;
    TdllNode* after = FTail;
    ReleaseParseData();
    std::vector<TgaObject*> old;
    for (TdllNode* n = FHead->dllnNext; n != FTail; n = n->dllnNext)
        old.push_back(n->dllnData);
    TgaEnclosingEditScope scope(before, after);
    TdllNode* firstOld = FHead->dllnNext;
    FOwnerStatement->CurrentSQL()->Cursor()->SetCursor(before);
    InitializeParse();
    FParseStarted = false;
    // Head stays where it was and tail becomes the first old token, so the written tokens land in
    // front of the old ones.
    SetHead(before);
    SetTail(firstOld);
    First();
    TgaSQLTokenObj* first = WriteTokens(text);
    // Old tokens are removed only after the new ones are in place.
    for (TgaObject* token : old)
        FDataOwner->Remove(token);
    if (!FParseStarted && Locate(first)) {
        // Nothing was fed (an empty text): the window is the placeholder alone.
        SetStartPos(this, true);
    }
}

void TgaSQLStatementPart::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLStatementPart(this);
}

} // namespace sqlparser
