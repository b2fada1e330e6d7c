/*
 * Parses a SELECT statement one token at a time. Each token first may change the statement's
 * clause state: GetNewStatementState picks the clause that a keyword opens, and SetStatementState
 * checks the clause order, finishes the clause being left and starts the next one. The token is
 * then routed to that clause's part. A select field begins as a field reference, is rebuilt as a
 * general expression when a token does not fit, and takes an alias after its value. A join clause
 * reads its join words, then a table, then an ON predicate. Clauses that are skipped get
 * placeholder parts, and UNION passes the remaining tokens to a nested select statement.
 */
#include "SQL_Parser/SelectSQLStatement.h"
#include "SQL_Parser/AdvancedSQLParser.h"
#include "SQL_Parser/Exceptions.h"
#include "SQL_Parser/ParserVisitor.h"
#include "SQL_Parser/StatementClauses.h"

namespace sqlparser {

namespace {

// The words that may open a join. OUTER is not among them; it is accepted only inside a clause
// after LEFT, RIGHT or FULL.
bool IsJoinWord(const TgaSQLTokenObj* token)
{
    if (token->TokenType() != stSymbol)
        return false;
    for (const char* word : {"INNER", "JOIN", "LEFT", "RIGHT", "FULL"}) {
        if (token->TokenSymbolIs(word))
            return true;
    }
    return false;
}

// The token kinds that can serve as a field alias.
bool IsWordToken(const TgaSQLTokenObj* token)
{
    const TSQLToken kind = token->TokenType();
    return kind == stSymbol || kind == stQuotedSymbol || kind == stString;
}

} // namespace

void TgaSQLSelectExpression::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLSelectExpression(this);
}

// ---------------------------------------------------------------- select field

TgaSQLSelectField::~TgaSQLSelectField()
{
    ReleaseFieldData();
}

void TgaSQLSelectField::ReleaseFieldData()
{
    // DoParseStart creates the value and registers the field together, so only a field that has a
    // value is removed from the statement's field list.
    if (FValueExpression && FOwnerStatement)
        FOwnerStatement->RemoveField(this);
    FFieldAlias.reset();
    FValueExpression.reset();
}

void TgaSQLSelectField::ReleaseParseData()
{
    ReleaseFieldData();
    TgaSQLStatementPart::ReleaseParseData();
}

void TgaSQLSelectField::DoParseStart()
{
    TgaSQLStatementPart::DoParseStart();
    // Every field starts as a field reference at the cursor; ConvertToExpression replaces it when
    // a token does not fit a reference.
    FValueExpression = NewPartAt<TgaSQLFieldReference>(FOwnerStatement, CursorNode());
    FOwnerStatement->AddField(this);
    FLastWasDelmitier = false;
}

bool TgaSQLSelectField::GetCanParseEnd() const
{
    // The field may end when it has no value yet, when its value is complete, or when the value
    // itself may end.
    return !FValueExpression || FValueExpression->ParseComplete() || FValueExpression->CanParseEnd();
}

void TgaSQLSelectField::ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token)
{
    TgaSQLStatementPart::ExecuteTokenAdded(sender, token);
    TdllNode* at = CursorNode();
    // A word that follows a blank closes a value that can end, right before that word, so the word
    // becomes the alias. For example, "a.b c" gives the value "a.b" and the alias "c". The test
    // runs before FLastWasDelmitier is updated, so it sees the previous token.
    if (FLastWasDelmitier && IsWordToken(token) && !FValueExpression->ParseComplete()
        && FValueExpression->CanParseEnd())
        CompletePartBefore(FValueExpression.get(), at);
    FLastWasDelmitier = IsBlankOrComment(token);
    if (FValueExpression->ParseComplete()) {
        if (IsWordToken(token)) {
            // AS is skipped, so in "a.b AS c" the next word becomes the alias.
            if (token->TokenSymbolIs("AS"))
                return;
            FFieldAlias = std::make_unique<TgaSQLTokenListBookmark>(this, at);
            // Taking an alias completes the field.
            SetParseComplete(true);
        } else if (token->TokenType() == stComma) {
            // A comma after a completed value ends the field at the token before the comma.
            CompleteParseAtPreviousToken();
        }
        return;
    }
    TgaSQLFieldReference* ref = FieldRef();
    // While there is a reference, a token it accepts extends the value's window and is fed to it.
    // Any other token switches the field to a general expression.
    if (!ref || ref->IsTokenValid(token)) {
        FValueExpression->ExtendEndTo(at);
        FValueExpression->ExecuteTokenAdded(sender, token);
    } else {
        ConvertToExpression();
    }
    ref = FieldRef();
    // Once the reference is complete, a "*" token, as in "t.*", completes the field.
    if (ref && ref->ParseComplete() && IsOtherToken(token, u'*') && !FParseComplete)
        SetParseComplete(true);
    else if (token->TokenType() == stComma && !FParseComplete && FValueExpression->CanParseEnd())
        CompleteParseAtPreviousToken();
}

void TgaSQLSelectField::ConvertToExpression()
{
    First();
    TdllNode* first = CursorNode();
    // The old reference is freed before the expression is built at the field's first node, so
    // FieldRef finds no reference afterwards and name or prefix edits are refused.
    FValueExpression.reset();
    FValueExpression = NewPartAt<TgaSQLSelectExpression>(FOwnerStatement, first);
    // The tokens are copied first because Locate moves this window's cursor during the replay.
    const std::vector<TgaSQLTokenObj*> tokens = WindowTokens(this);
    for (TgaSQLTokenObj* token : tokens) {
        Locate(token);
        FValueExpression->ExtendEndTo(CursorNode());
        FValueExpression->ExecuteTokenAdded(this, token);
    }
}

void TgaSQLSelectField::DoParseComplete()
{
    // An unfinished value is closed before the field itself completes.
    if (FValueExpression && !FValueExpression->ParseComplete())
        FValueExpression->SetParseComplete(true);
    TgaSQLStatementPart::DoParseComplete();
}

QString TgaSQLSelectField::FieldAlias() const
{
    // The alias text is returned only while its bookmark is valid and sits on a node; otherwise
    // the result is empty.
    return FFieldAlias && FFieldAlias->IsValid() && FFieldAlias->CursorNode() ? FFieldAlias->TokenObj()->TokenString()
                                                                              : QString();
}

void TgaSQLSelectField::SetFieldAlias(const QString& alias)
{
    // Setting the same alias again changes nothing and skips the edit check.
    if (alias == FieldAlias())
        return;
    CheckCanEdit();
    gaCheck(FValueExpression != nullptr, "Alias for a field not parsed yet");
    TdllNode* valueLast = FValueExpression->IsEmpty() ? nullptr : FValueExpression->Tail()->dllnPrev;
    // When an alias exists, the anchor passed is the value's last token. When there is none, it is
    // the field's last token, or null if the field is empty.
    WriteAlias(this, FFieldAlias, FFieldAlias ? valueLast : (IsEmpty() ? nullptr : FTail->dllnPrev), alias,
               "Field alias");
}

QString TgaSQLSelectField::FieldName() const
{
    TgaSQLFieldReference* ref = FieldRef();
    return ref ? ref->FieldName() : QString();
}

QString TgaSQLSelectField::FieldPrefix() const
{
    TgaSQLFieldReference* ref = FieldRef();
    return ref ? ref->FieldPrefix() : QString();
}

TgaSQLFieldReference* TgaSQLSelectField::EditableRef() const
{
    TgaSQLFieldReference* ref = FieldRef();
    // A field whose value is a general expression has no name or prefix to edit, so such edits
    // throw.
    if (!ref)
        throw Exception(QStringLiteral("Can not change field attributes in expression"));
    return ref;
}

void TgaSQLSelectField::SetFieldName(const QString& name)
{
    if (name == FieldName())
        return;
    EditableRef()->SetFieldName(name);
}

void TgaSQLSelectField::SetFieldPrefix(const QString& prefix)
{
    // The prefix is compared in its dotted form, so "t" counts as unchanged when the current
    // prefix is "t.". The prefix as given is what gets passed on.
    QString text = prefix;
    if (!text.isEmpty() && !text.endsWith(u'.'))
        text += u'.';
    if (text == FieldPrefix())
        return;
    EditableRef()->SetFieldPrefix(prefix);
}

void TgaSQLSelectField::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLSelectField(this);
}

TgaSQLSelectFieldList::TgaSQLSelectFieldList(TgaCustomSQLStatement* ownerStatement)
    : TgaSQLStatementPartList(ownerStatement, &CreateStatementPart<TgaSQLSelectField>)
{
}

bool TgaSQLSelectFieldList::IsSkippableToken(const TgaSQLTokenObj* token) const
{
    // Commas between fields are skipped by the list rather than started as new fields.
    return token->TokenType() == stComma || TgaSQLStatementPartList::IsSkippableToken(token);
}

void TgaSQLSelectFieldList::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLSelectFieldList(this);
}

// ---------------------------------------------------------------- joins

TgaJoinClause::~TgaJoinClause()
{
    ReleaseJoinData();
}

void TgaJoinClause::ReleaseJoinData()
{
    FJoinOnPredicate.reset();
    FJoinTable.reset();
}

void TgaJoinClause::ReleaseParseData()
{
    ReleaseJoinData();
    TgaSQLStatementPart::ReleaseParseData();
}

void TgaJoinClause::InitializeParse()
{
    TgaSQLStatementPart::InitializeParse();
    FJoinType = jtUnknown;
    FParseState = jpsJoinType;
    FOuterSeen = false;
    // Each parse gets a fresh predicate and table. The table's enclosing list is the join, so the
    // join's window grows with tokens that are appended to the table.
    FJoinOnPredicate = gaNew<TgaJoinOnPredicate>(FOwnerStatement);
    FJoinTable = gaNew<TgaSQLTable>(FOwnerStatement);
    FJoinTable->SetEnclosingList(this);
}

void TgaJoinClause::ParseJoinTypeToken(TgaSQLTokenObj* token)
{
    if (IsBlankOrComment(token))
        return;
    auto is = [&](const char* word) { return token->TokenSymbolIs(word); };
    // The first word sets the join type. INNER, LEFT, RIGHT or FULL waits for JOIN, a bare JOIN
    // means an inner join and moves straight to the table, and any other word marks the clause as
    // invalid.
    if (FJoinType == jtUnknown) {
        if (is("INNER"))
            FJoinType = jtInnerJoin;
        else if (is("JOIN")) {
            FJoinType = jtInnerJoin;
            FParseState = jpsJoinTable;
        } else if (is("LEFT"))
            FJoinType = jtLeftOuterJoin;
        else if (is("RIGHT"))
            FJoinType = jtRightOuterJoin;
        else if (is("FULL"))
            FJoinType = jtFullOuterJoin;
        else
            FIsInvalid = true;
        return;
    }
    // After the type, JOIN moves on to the table, and OUTER is allowed once, but not after INNER.
    // "LEFT OUTER JOIN" passes, while "INNER OUTER JOIN" and "LEFT OUTER OUTER" are invalid.
    if (is("JOIN"))
        FParseState = jpsJoinTable;
    else if (is("OUTER") && FJoinType != jtInnerJoin && !FOuterSeen)
        FOuterSeen = true;
    else
        FIsInvalid = true;
}

void TgaJoinClause::StartOnPredicate(TgaObject* sender, TgaSQLTokenObj* token)
{
    // The table is closed before the predicate starts. A started table is completed, and one that
    // never began is closed empty after the token before the current one.
    if (!FJoinTable->ParseComplete()) {
        if (FJoinTable->ParseStarted())
            FJoinTable->SetParseComplete(true);
        else
            CloseEmptyAfter(FJoinTable.get(), CursorNode()->dllnPrev);
    }
    FParseState = jpsOnPredicate;
    // The token that starts the predicate, usually ON, is fed to the predicate itself.
    FJoinOnPredicate->ExecuteTokenAdded(sender, token);
}

void TgaJoinClause::ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token)
{
    TgaSQLStatementPart::ExecuteTokenAdded(sender, token);
    switch (FParseState) {
    case jpsJoinType: ParseJoinTypeToken(token); break;
    case jpsJoinTable:
        // Either ON or any token after a completed table moves to the predicate.
        if (token->TokenSymbolIs("ON") || FJoinTable->ParseComplete())
            StartOnPredicate(sender, token);
        else
            FJoinTable->ExecuteTokenAdded(sender, token);
        break;
    case jpsOnPredicate:
        FeedClause(FJoinOnPredicate.get(), sender, token);
        if (FJoinOnPredicate->ParseComplete())
            SetParseComplete(true);
        break;
    }
}

void TgaJoinClause::DoParseComplete()
{
    TdllNode* at = CursorNode();
    // At completion, an open table or predicate is completed if it started, or closed empty at the
    // cursor otherwise, so no subpart is left open.
    if (FJoinTable && !FJoinTable->ParseComplete()) {
        if (FJoinTable->ParseStarted())
            FJoinTable->SetParseComplete(true);
        else
            CloseEmptyAfter(FJoinTable.get(), at);
    }
    if (FJoinOnPredicate && !FJoinOnPredicate->ParseComplete()) {
        if (FJoinOnPredicate->ParseStarted())
            FJoinOnPredicate->SetParseComplete(true);
        else
            CloseEmptyAfter(FJoinOnPredicate.get(), at);
    }
    TgaSQLStatementPart::DoParseComplete();
}

void TgaJoinClause::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitJoinClause(this);
}

TgaJoinClauseList::TgaJoinClauseList(TgaCustomSQLStatement* ownerStatement)
    : TgaSQLStatementPartList(ownerStatement, &CreateStatementPart<TgaJoinClause>)
{
}

void TgaJoinClauseList::ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token)
{
    auto* join = static_cast<TgaJoinClause*>(FCurrentPart);
    // Once a join is past its type words, a join word ends it. Clearing FCurrentPart lets the base
    // list start a new join with this token. For example, in "JOIN b ON x LEFT JOIN c" the word
    // LEFT closes the first join, while in "LEFT JOIN" both words stay in one clause.
    if (join && join->ParseState() != jpsJoinType && IsJoinWord(token)) {
        if (!join->ParseComplete())
            join->SetParseComplete(true);
        FCurrentPart = nullptr;
    }
    TgaSQLStatementPartList::ExecuteTokenAdded(sender, token);
}

void TgaJoinClauseList::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitJoinClauseList(this);
}

// ---------------------------------------------------------------- statement

TgaSelectSQLStatement::TgaSelectSQLStatement(TgaAdvancedSQLParser* parser) : TgaCustomSQLStatement(parser)
{
    InitStatement();
}

TgaSelectSQLStatement::TgaSelectSQLStatement(TgaAdvancedSQLParser* parser, TgaCustomSQLStatement* placeholder)
    : TgaCustomSQLStatement(parser, placeholder)
{
    InitStatement();
}

TgaSelectSQLStatement::TgaSelectSQLStatement(TgaOwnedStatement tag, TgaCustomSQLStatement* parent)
    : TgaCustomSQLStatement(tag, parent)
{
    InitStatement();
}

TgaSelectSQLStatement::~TgaSelectSQLStatement()
{
    ReleaseClauses();
}

void TgaSelectSQLStatement::InitStatement()
{
    FStatementState = sssNone;
    // The field and table lists always exist; every other clause is created only when its state is
    // entered or skipped.
    FStatementFields = gaNew<TgaSQLSelectFieldList>(this);
    FStatementTables = gaNew<TgaSQLTableList>(this);
}

void TgaSelectSQLStatement::ReleaseClauses()
{
    FHavingClause.reset();
    FGroupByClause.reset();
    FOrderByClause.reset();
    FStatementFields.reset();
    FStatementTables.reset();
    FWhereClause.reset();
    FNextUnionPart.reset();
    FJoinClauses.reset();
}

TSelectStatementState TgaSelectSQLStatement::GetNewStatementState(const TgaSQLTokenObj* token) const
{
    // An end token completes the statement from any state.
    if (IsStatementEndToken(token))
        return sssStatementComplete;
    // Non-symbols, any token after UNION, and any token the current clause cannot end before all
    // leave the state unchanged. After UNION, the keywords belong to the next part.
    if (token->TokenType() != stSymbol || FStatementState == sssUnion || !CanParseEnd())
        return FStatementState;
    const int state = StateOfWord(token,
                                  {{"SELECT", sssFieldList},
                                   {"FROM", sssFromList},
                                   {"WHERE", sssWhereClause},
                                   {"GROUP", sssGroupBy},
                                   {"HAVING", sssHavingClause},
                                   {"ORDER", sssOrderBy},
                                   {"UNION", sssUnion}},
                                  FStatementState);
    if (state != FStatementState)
        return TSelectStatementState(state);
    // Join words are checked only when no clause keyword matched, so "LEFT" after FROM enters the
    // join state. Inside that state it returns the same state, so no transition happens.
    return IsJoinWord(token) ? sssJoinClause : FStatementState;
}

namespace {

// The clauses run in the order SELECT, FROM, joins, WHERE, GROUP BY, HAVING, ORDER BY, UNION, end,
// and later ones may be skipped. HAVING is reachable only straight from GROUP BY. The ">=" tests
// rely on the enum values following this order.
bool SelectTransitionAllowed(TSelectStatementState from, TSelectStatementState to)
{
    switch (from) {
    case sssNone: return to == sssFieldList;
    case sssFieldList: return to == sssFromList;
    case sssFromList: return to == sssJoinClause || (to >= sssWhereClause && to != sssHavingClause);
    case sssJoinClause: return to >= sssWhereClause && to != sssHavingClause;
    case sssWhereClause: return to >= sssGroupBy && to != sssHavingClause;
    case sssGroupBy: return to >= sssHavingClause;
    case sssHavingClause: return to >= sssOrderBy;
    case sssOrderBy: return to >= sssUnion;
    case sssUnion: return to == sssStatementComplete;
    case sssStatementComplete: return false;
    }
    return false;
}

} // namespace

void TgaSelectSQLStatement::SetStatementState(TSelectStatementState state)
{
    if (state == FStatementState)
        return;
    // Only while there is no error: an allowed move finishes the old clause and starts the new
    // one, while a disallowed move sets a nonzero status code.
    if (FStatusCode == 0) {
        if (SelectTransitionAllowed(FStatementState, state)) {
            FinishStatementPart();
            FStatementState = state;
            FInternalStatementState = 0;
            StartStatementPart();
            return;
        }
        FStatusCode = 257;
    }
    // Even after an error, the end state is still entered, so the open clause gets finished.
    if (state == sssStatementComplete) {
        FinishStatementPart();
        FStatementState = state;
        FInternalStatementState = 0;
        StartStatementPart();
    }
}

void TgaSelectSQLStatement::FinishStatementPart()
{
    switch (FStatementState) {
    case sssFieldList: FinishClauseBeforeCurrent(this, FStatementFields.get()); break;
    case sssFromList: FinishClauseBeforeCurrent(this, FStatementTables.get()); break;
    case sssJoinClause: FinishClauseBeforeCurrent(this, FJoinClauses.get()); break;
    case sssWhereClause: FinishClauseBeforeCurrent(this, FWhereClause.get()); break;
    case sssGroupBy: FinishClauseBeforeCurrent(this, FGroupByClause.get()); break;
    case sssHavingClause: FinishClauseBeforeCurrent(this, FHavingClause.get()); break;
    case sssOrderBy: FinishClauseBeforeCurrent(this, FOrderByClause.get()); break;
    default: break;
    }
}

// Starts the part for the new state. Each clause between the join state and the new state that
// does not yet exist gets a placeholder. For example, going from FROM straight to ORDER BY creates
// placeholder WHERE, GROUP BY and HAVING clauses, then a real ORDER BY list.
void TgaSelectSQLStatement::StartStatementPart()
{
    const TSelectStatementState state = FStatementState;
    TgaSQLTokenObj* token = FCurrentToken;
    if (state == sssJoinClause) {
        if (!FJoinClauses)
            FJoinClauses = gaNew<TgaJoinClauseList>(this);
        // Setting the internal state to 1 makes DoTokenAddedInState pass the opening keyword on,
        // so the join list or the GROUP BY or ORDER BY list receives its own first word. WHERE and
        // HAVING are fed their keyword here instead, and with the state left at 0 they do not
        // receive it twice.
        FInternalStatementState = 1;
    }
    if (state > sssJoinClause && !FWhereClause) {
        if (state == sssWhereClause) {
            FWhereClause = gaNew<TgaSQLWhereExpression>(this);
            FWhereClause->ExecuteTokenAdded(this, token);
        } else {
            FWhereClause = PlaceholderClause<TgaSQLWhereExpression>(this);
        }
    }
    if (state > sssWhereClause && !FGroupByClause) {
        if (state == sssGroupBy) {
            FGroupByClause = gaNew<TgaSQLGroupByList>(this);
            FInternalStatementState = 1;
        } else {
            FGroupByClause = PlaceholderClause<TgaSQLGroupByList>(this);
        }
    }
    if (state > sssGroupBy && !FHavingClause) {
        if (state == sssHavingClause) {
            FHavingClause = gaNew<TgaHavingClause>(this);
            FHavingClause->ExecuteTokenAdded(this, token);
        } else {
            FHavingClause = PlaceholderClause<TgaHavingClause>(this);
        }
    }
    if (state > sssHavingClause && !FOrderByClause) {
        if (state == sssOrderBy) {
            FOrderByClause = gaNew<TgaSQLOrderByList>(this);
            FInternalStatementState = 1;
        } else {
            FOrderByClause = PlaceholderClause<TgaSQLOrderByList>(this);
        }
    }
    if (state == sssUnion) {
        // The rest of the text after UNION is parsed by a new owned select statement; the UNION
        // token itself is not passed to it.
        std::unique_ptr<TgaCustomSQLStatement> part = StatementClassOf<TgaSelectSQLStatement>()->CreateOwned(this);
        FNextUnionPart.reset(static_cast<TgaSelectSQLStatement*>(part.release()));
    }
}

void TgaSelectSQLStatement::DoTokenAddedInState(TgaObject* sender, TgaSQLTokenObj* token)
{
    CheckCanEndAt(token);
    SetStatementState(GetNewStatementState(token));
    // Once a disallowed clause move sets the status code, this and every later token throw.
    if (FStatusCode != 0)
        throw Exception(gaFormat(QStringLiteral("Statement status code is %d"), {QString::number(FStatusCode)}));
    // State 0 means the current token is the keyword that opened the clause: it is consumed here.
    // An end token is also passed to the union part before the statement completes.
    if (FInternalStatementState <= 0) {
        if (FStatementState == sssStatementComplete) {
            if (FNextUnionPart)
                FNextUnionPart->DoTokenAdded(FNextUnionPart.get(), token);
            DoStatementComplete();
        }
        FInternalStatementState = 1;
        return;
    }
    switch (FStatementState) {
    case sssFieldList: ParseFieldListToken(sender, token); break;
    case sssFromList: FStatementTables->ExecuteTokenAdded(sender, token); break;
    case sssJoinClause: FJoinClauses->ExecuteTokenAdded(sender, token); break;
    case sssWhereClause: FeedClause(FWhereClause.get(), sender, token); break;
    case sssGroupBy: FGroupByClause->ExecuteTokenAdded(sender, token); break;
    case sssHavingClause: FeedClause(FHavingClause.get(), sender, token); break;
    case sssOrderBy: FOrderByClause->ExecuteTokenAdded(sender, token); break;
    case sssUnion:
    case sssStatementComplete:
        if (FNextUnionPart)
            FNextUnionPart->DoTokenAdded(FNextUnionPart.get(), token);
        break;
    case sssNone: break;
    }
}

void TgaSelectSQLStatement::DoTokenAddedInError(TgaObject*, TgaSQLTokenObj* token)
{
    // An end token still completes the statement, with its empty clauses.
    if (FStatementState != sssStatementComplete && IsStatementEndToken(token)) {
        CheckCanEndAt(token);
        SetStatementState(sssStatementComplete);
    }
}

void TgaSelectSQLStatement::ParseFieldListToken(TgaObject* sender, TgaSQLTokenObj* token)
{
    // ALL or DISTINCT counts only as the first non-blank word after SELECT. State 2 then sends
    // everything to the field list, so in "SELECT DISTINCT a" only "a" becomes a field.
    if (FInternalStatementState == 1) {
        if (IsBlankOrComment(token))
            return;
        if (token->TokenSymbolIs("ALL")) {
            FSelectType = sstSelectAll;
            return;
        }
        if (token->TokenSymbolIs("DISTINCT")) {
            FSelectType = sstSelectDistinct;
            return;
        }
        FInternalStatementState = 2;
    }
    FStatementFields->ExecuteTokenAdded(sender, token);
}

void TgaSelectSQLStatement::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSelectSQLStatement(this);
}

} // namespace sqlparser
