/*
 * Implements the table entries of a table list. Each TgaSQLTable part holds one data reference (a
 * named table, a stored procedure call or a derived select) plus an optional alias, and
 * TgaSQLTableList splits entries at separators. A table starts by assuming a named table and feeds
 * its tokens to it. On a "(" the named table rejects, it rebuilds the reference as a call or a
 * sub-select and refeeds the tokens. Once the reference is complete, the next word becomes the
 * alias and ends the table. A table calls the owner's AddTable when its parse starts and
 * RemoveTable when its data is released.
 */
#include "SQL_Parser/SQLTableReferences.h"
#include "SQL_Parser/CustomSQLStatement.h"
#include "SQL_Parser/Exceptions.h"
#include "SQL_Parser/ParserVisitor.h"
#include "SQL_Parser/PartEditing.h"

namespace sqlparser {

void TgaSQLDataReference::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLDataReference(this);
}

// ---------------------------------------------------------------- named table

void TgaSQLTableReference::ReleaseParseData()
{
    TgaSQLDataReference::ReleaseParseData();
    FName.Release();
}

void TgaSQLTableReference::InitializeParse()
{
    TgaSQLDataReference::InitializeParse();
    FName.Release();
    FName.QuotedName = false;
    // ExecuteTokenAdded sets this false after a name and true after a period.
    FLastWasPeriod = true;
}

void TgaSQLTableReference::DoParseStart()
{
    TgaSQLDataReference::DoParseStart();
    FName.Start(this);
}

void TgaSQLTableReference::DoParseComplete()
{
    // Walks back from the cursor past trailing blanks and periods to the last name token. If there
    // is none, the name is never completed.
    TdllNode* node = CursorNode();
    while (node && node != FHead && !IsNameToken(static_cast<TgaSQLTokenObj*>(node->dllnData)))
        node = node->dllnPrev;
    if (node && node != FHead)
        FName.Complete(this, node);
    TgaSQLDataReference::DoParseComplete();
}

bool TgaSQLTableReference::IsTokenValidAsFirst(const TgaSQLTokenObj* token) const
{
    return IsNameToken(token);
}

bool TgaSQLTableReference::IsTokenValidInParse(const TgaSQLTokenObj* token) const
{
    // For "a . b", the name, blanks and period are all accepted after the first name.
    return IsNameToken(token) || IsBlankOrComment(token) || token->TokenType() == stPeriod;
}

void TgaSQLTableReference::ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token)
{
    TgaSQLDataReference::ExecuteTokenAdded(sender, token);
    if (IsNameToken(token))
        FLastWasPeriod = false;
    else if (token->TokenType() == stPeriod)
        FLastWasPeriod = true;
}

void TgaSQLTableReference::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLTableReference(this);
}

// ---------------------------------------------------------------- stored procedure

void TgaSQLStoredProcReference::InitializeParse()
{
    TgaSQLDataReference::InitializeParse();
    FCall.Release();
    // Each parse gets a fresh argument list created on the owner statement.
    FCall.Arguments = gaNew<TgaSQLExpressionList>(FOwnerStatement);
}

void TgaSQLStoredProcReference::ReleaseParseData()
{
    TgaSQLDataReference::ReleaseParseData();
    FCall.Release();
}

void TgaSQLStoredProcReference::ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token)
{
    TgaSQLDataReference::ExecuteTokenAdded(sender, token);
    FCall.Feed(this, sender, token);
}

void TgaSQLStoredProcReference::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLStoredProcReference(this);
}

// ---------------------------------------------------------------- derived table

void TgaSQLSelectReference::InitializeParse()
{
    TgaSQLDataReference::InitializeParse();
    FSubSelect.Release();
}

void TgaSQLSelectReference::ReleaseParseData()
{
    TgaSQLDataReference::ReleaseParseData();
    FSubSelect.Release();
}

void TgaSQLSelectReference::ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token)
{
    TgaSQLDataReference::ExecuteTokenAdded(sender, token);
    FSubSelect.Feed(this, token);
}

void TgaSQLSelectReference::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLSelectReference(this);
}

// ---------------------------------------------------------------- table

TgaSQLTable::~TgaSQLTable()
{
    ReleaseTableData();
}

void TgaSQLTable::ReleaseTableData()
{
    // RemoveTable is paired with the AddTable made in DoParseStart, when the reference was
    // created.
    if (FDataReference && FOwnerStatement)
        FOwnerStatement->RemoveTable(this);
    FTableAlias.reset();
    FNamedTable = nullptr;
    FDataReference.reset();
}

void TgaSQLTable::ReleaseParseData()
{
    ReleaseTableData();
    TgaSQLStatementPart::ReleaseParseData();
}

bool TgaSQLTable::GetCanParseEnd() const
{
    // The table can end while no reference exists yet, or once the reference is done or able to
    // end.
    return !FDataReference || FDataReference->ParseComplete() || FDataReference->CanParseEnd();
}

void TgaSQLTable::DoParseStart()
{
    TgaSQLStatementPart::DoParseStart();
    FLastWasDelmitier = false;
    // A named table is assumed until a token proves otherwise.
    auto named = NewPartAt<TgaSQLTableReference>(FOwnerStatement, CursorNode());
    FNamedTable = named.get();
    FDataReference = std::move(named);
    FOwnerStatement->AddTable(this);
}

void TgaSQLTable::ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token)
{
    // Blanks and comments before the first real token are not added to the window at all.
    if (!FParseStarted && IsBlankOrComment(token))
        return;
    TgaSQLStatementPart::ExecuteTokenAdded(sender, token);
    const TSQLToken kind = token->TokenType();
    const bool word = kind == stSymbol || kind == stQuotedSymbol || kind == stString;
    // A word after a blank, while the reference could end, completes the reference before this
    // node. For "t x", the blank sets the flag, and x then closes t and becomes the alias.
    if (FLastWasDelmitier && word && !FDataReference->ParseComplete() && FDataReference->CanParseEnd())
        CompletePartBefore(FDataReference.get(), CursorNode());
    FLastWasDelmitier = IsBlankOrComment(token);
    if (FDataReference->ParseComplete()) {
        if (!FIsAliasAllowed)
            throw EgaSQLParserException(QStringLiteral("Alias not allowed for table reference"));
        ParseTableAliasToken(token);
        return;
    }
    TgaSQLTableReference* named = NamedTable();
    // Once the reference is no longer a named table, every token goes to it without this check.
    if (!named || named->IsTokenValid(token)) {
        FDataReference->ExtendEndTo(CursorNode());
        FDataReference->ExecuteTokenAdded(sender, token);
        return;
    }
    ConvertDataReference();
}

void TgaSQLTable::ParseTableAliasToken(TgaSQLTokenObj* token)
{
    const TSQLToken kind = token->TokenType();
    if (kind == stSymbol || kind == stQuotedSymbol || kind == stString) {
        // "AS" is skipped. The first other word becomes the alias and completes the table. Any
        // other non-blank token marks the part invalid, so the next token fed throws.
        if (token->TokenSymbolIs("AS"))
            return;
        FTableAlias = std::make_unique<TgaSQLTokenListBookmark>(this, CursorNode());
        SetParseComplete(true);
    } else if (!IsBlankOrComment(token)) {
        FIsInvalid = true;
    }
}

void TgaSQLTable::ConvertDataReference()
{
    TgaSQLTokenObj* current = CurrentToken();
    // Only a "(" triggers conversion. The window's first token picks the kind: a name, as in "p(",
    // makes a stored procedure call, while a leading "(" makes a derived select.
    if (current->TokenType() != stLParen)
        throw EgaSQLInvalidTokenEncountered(this, current);
    // The first token decides the new kind; nothing is freed before it passed.
    TdllNode* first = Head()->dllnNext;
    TgaSQLTokenObj* firstToken = static_cast<TgaSQLTokenObj*>(first->dllnData);
    const bool call = IsNameToken(firstToken);
    if (!call && firstToken->TokenType() != stLParen)
        throw EgaSQLInvalidTokenEncountered(this, firstToken);
    // Both checks above passed, so the old reference is dropped only now.
    FNamedTable = nullptr;
    FDataReference.reset();
    First();
    if (call)
        FDataReference = NewPartAt<TgaSQLStoredProcReference>(FOwnerStatement, first);
    else
        FDataReference = NewPartAt<TgaSQLSelectReference>(FOwnerStatement, first);
    FLastWasDelmitier = false;
    TdllNode* restart = nullptr;
    RefeedTokens(this, first, this, restart);
}

void TgaSQLTable::DoParseComplete()
{
    // A finished reference leaves the cursor on the alias, if there is one, so the table ends
    // there.
    if (FDataReference) {
        if (FDataReference->ParseComplete()) {
            if (FTableAlias && FTableAlias->CursorNode())
                Cursor()->SetCursor(FTableAlias->CursorNode());
        } else {
            TdllNode* at = CursorNode();
            // An unfinished reference is first stretched to the cursor, when the cursor is on a
            // token that its chain reaches.
            if (at != FHead && at != FTail && ChainReaches(FDataReference->Head(), at)) {
                FDataReference->ExtendEndTo(at);
                FDataReference->Cursor()->SetCursor(at);
            }
            FDataReference->SetParseComplete(true);
            if (!FDataReference->IsEmpty())
                Cursor()->SetCursor(FDataReference->Tail()->dllnPrev);
        }
    }
    TgaSQLStatementPart::DoParseComplete();
}

QString TgaSQLTable::TableAlias() const
{
    // Gives an empty string when there is no usable alias bookmark.
    return FTableAlias && FTableAlias->IsValid() && FTableAlias->CursorNode() ? FTableAlias->TokenObj()->TokenString()
                                                                              : QString();
}

void TgaSQLTable::SetTableAlias(const QString& alias)
{
    // An unchanged alias returns before any edit or permission check. A blank alias is allowed
    // even where aliases are not.
    if (alias == TableAlias())
        return;
    CheckCanEdit();
    if (!alias.trimmed().isEmpty() && !FIsAliasAllowed)
        throw Exception(QStringLiteral("Using table alias is not allowed"));
    gaCheck(FDataReference != nullptr, "Alias for a table not parsed yet");
    // The reference's last node, or null when the reference is empty, is passed to WriteAlias.
    TdllNode* valueLast = FDataReference->IsEmpty() ? nullptr : FDataReference->Tail()->dllnPrev;
    WriteAlias(this, FTableAlias, valueLast, alias, "Table alias");
}

QString TgaSQLTable::TableName() const
{
    TgaSQLTableReference* named = NamedTable();
    // A call or derived select reports an empty name; the setters below throw instead.
    return named ? named->TableName() : QString();
}

void TgaSQLTable::SetTableName(const QString& name)
{
    TgaSQLTableReference* named = NamedTable();
    if (!named)
        throw Exception(QStringLiteral("Not table refernce - can't change table name"));
    named->SetTableName(name);
}

QString TgaSQLTable::TablePrefix() const
{
    TgaSQLTableReference* named = NamedTable();
    return named ? named->TablePrefix() : QString();
}

void TgaSQLTable::SetTablePrefix(const QString& prefix)
{
    TgaSQLTableReference* named = NamedTable();
    if (!named)
        throw Exception(QStringLiteral("Not table refernce - can't change table prefixies"));
    named->SetTablePrefix(prefix);
}

void TgaSQLTable::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLTable(this);
}

// Each entry of this list is a TgaSQLTable made by CreateStatementPart.
TgaSQLTableList::TgaSQLTableList(TgaCustomSQLStatement* ownerStatement)
    : TgaSQLStatementPartList(ownerStatement, &CreateStatementPart<TgaSQLTable>)
{
}

void TgaSQLTableList::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLTableList(this);
}

} // namespace sqlparser
