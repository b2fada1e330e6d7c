/*
 * Parses INSERT, UPDATE and DELETE statements token by token with one state machine in
 * TgaModifySQLStatement, whose states are each subclass's enumeration values. For each token,
 * NewState picks a target state and ChangeState checks it with TransitionAllowed. ChangeState then
 * closes the open clause with FinishStatementPart and opens the next one with StartStatementPart.
 * HandleToken feeds later tokens to the clause that owns the current state. The keyword that
 * enters a state never reaches HandleToken; a clause that needs it gets it from StartStatementPart
 * through FCurrentToken. A refused transition only sets status code 257, and the end token still
 * completes the statement.
 */
#include "SQL_Parser/ModifySQLStatements.h"
#include "SQL_Parser/AdvancedSQLParser.h"
#include "SQL_Parser/Exceptions.h"
#include "SQL_Parser/ParserVisitor.h"
#include "SQL_Parser/StatementClauses.h"

namespace sqlparser {

// ---------------------------------------------------------------- shared state machine

TgaModifySQLStatement::TgaModifySQLStatement(TgaAdvancedSQLParser* parser) : TgaCustomSQLStatement(parser)
{
    // Every constructor creates the target table, so StatementTable() is non-null from
    // construction on.
    CreateTable();
}

TgaModifySQLStatement::TgaModifySQLStatement(TgaAdvancedSQLParser* parser, TgaCustomSQLStatement* placeholder)
    : TgaCustomSQLStatement(parser, placeholder)
{
    CreateTable();
}

TgaModifySQLStatement::TgaModifySQLStatement(TgaOwnedStatement tag, TgaCustomSQLStatement* parent)
    : TgaCustomSQLStatement(tag, parent)
{
    CreateTable();
}

TgaModifySQLStatement::~TgaModifySQLStatement()
{
    FWhereClause.reset();
    FStatementTable.reset();
}

void TgaModifySQLStatement::CreateTable()
{
    FStatementTable = gaNew<TgaSQLTable>(this);
    // The target table of these statements accepts no alias.
    FStatementTable->SetIsAliasAllowed(false);
}

// An ordinary token makes NewState return the current state, and that is a no-op here. Example:
// the DELETE keyword at dssNone asks for dssDeleteTable, which is allowed. The dssNone part is
// finished, the state becomes dssDeleteTable, the internal state resets to 0, and
// StartStatementPart runs.
void TgaModifySQLStatement::ChangeState(int state)
{
    if (state == FStatementState)
        return;
    // Each subclass returns the last value of its own enumeration.
    const int complete = CompleteState();
    // Once the status code is non-zero, only the forced move to the complete state below can
    // change the state.
    if (FStatusCode == 0) {
        if (TransitionAllowed(FStatementState, state)) {
            FinishStatementPart();
            FStatementState = state;
            FInternalStatementState = 0;
            StartStatementPart();
        } else {
            // The current state is kept. For example, UPDATE t WHERE asks for ussWhereClause from
            // ussUpdateTable, which is refused, so it gets this code.
            FStatusCode = 257;
        }
    }
    // The complete state is forced even after an error or a refused move, so the open clause is
    // still finished and StartStatementPart still runs for the end.
    if (state == complete && FStatementState != complete) {
        FinishStatementPart();
        FStatementState = state;
        FInternalStatementState = 0;
        StartStatementPart();
    }
    // FCompleted makes DoStatementComplete fire once, whichever branch reached the complete state.
    if (FStatementState == complete && !FCompleted) {
        FCompleted = true;
        DoStatementComplete();
    }
}

// For each token: check whether it can end the statement, change state if it asks to, then feed it
// to the current clause.
void TgaModifySQLStatement::DoTokenAddedInState(TgaObject* sender, TgaSQLTokenObj* token)
{
    CheckCanEndAt(token);
    ChangeState(NewState(token));
    // After an error no token reaches a clause; only the end token still matters, through
    // ChangeState.
    if (FStatusCode != 0)
        return;
    // The first token of a state is the keyword that caused the change, so it only marks the state
    // as entered. For example, the WHERE token stops here at FInternalStatementState 1, because
    // StartWhereClause has already fed it to the new clause.
    if (FInternalStatementState <= 0) {
        FInternalStatementState = 1;
        return;
    }
    // The end token belongs to no clause.
    if (FStatementState != CompleteState())
        HandleToken(sender, token);
}

void TgaModifySQLStatement::DoTokenAddedInError(TgaObject*, TgaSQLTokenObj* token)
{
    // An end token still completes the statement, with its empty clauses.
    if (IsStatementEndToken(token)) {
        CheckCanEndAt(token);
        ChangeState(CompleteState());
    }
}

// Does nothing when the clause already exists, so reaching the complete state after WHERE keeps
// the parsed clause.
void TgaModifySQLStatement::StartWhereClause(bool entered)
{
    if (FWhereClause)
        return;
    if (entered) {
        FWhereClause = gaNew<TgaSQLWhereExpression>(this);
        // The new clause gets the WHERE keyword itself, which DoTokenAddedInState then keeps from
        // HandleToken.
        FWhereClause->ExecuteTokenAdded(this, FCurrentToken);
    } else {
        // Without WHERE the statement still gets a clause object, from PlaceholderClause, once it
        // completes.
        FWhereClause = PlaceholderClause<TgaSQLWhereExpression>(this);
    }
}

// ---------------------------------------------------------------- DELETE

bool TgaDeleteSQLStatement::TransitionAllowed(int from, int to) const
{
    // DELETE allows the keyword, then an optional WHERE, then the end; from dssNone only
    // dssDeleteTable is accepted.
    switch (from) {
    case dssNone: return to == dssDeleteTable;
    case dssDeleteTable: return to == dssWhereClause || to == dssStatementComplete;
    case dssWhereClause: return to == dssStatementComplete;
    default: return false;
    }
}

int TgaDeleteSQLStatement::NewState(const TgaSQLTokenObj* token) const
{
    // The end token takes precedence whatever the state.
    if (IsStatementEndToken(token))
        return dssStatementComplete;
    // While CanParseEnd() is false, every token except the end keeps the current state.
    if (!CanParseEnd())
        return FStatementState;
    // Only the listed words can ask for a new state; any other token gets the current state as the
    // fallback, which ChangeState ignores.
    return StateOfWord(token, {{"DELETE", dssDeleteTable}, {"WHERE", dssWhereClause}}, FStatementState);
}

void TgaDeleteSQLStatement::ParseDeleteTableToken(TgaObject* sender, TgaSQLTokenObj* token)
{
    // Internal state 1 means DELETE was seen and FROM is still due. Blanks and comments are
    // skipped, FROM moves to 2, a name gives status 257, and any other token gives 258.
    if (FInternalStatementState == 1) {
        if (IsBlankOrComment(token))
            return;
        if (token->TokenSymbolIs("FROM"))
            FInternalStatementState = 2;
        else
            FStatusCode = IsNameToken(token) ? 257 : 258;
        return;
    }
    // From internal state 2 on, every token goes to the target table.
    FeedClause(FStatementTable.get(), sender, token);
}

void TgaDeleteSQLStatement::HandleToken(TgaObject* sender, TgaSQLTokenObj* token)
{
    if (FStatementState == dssDeleteTable)
        ParseDeleteTableToken(sender, token);
    else if (FStatementState == dssWhereClause)
        FeedClause(FWhereClause.get(), sender, token);
}

// FinishClauseBeforeCurrent closes the open clause before FCurrentToken, the token that changed
// the state.
void TgaDeleteSQLStatement::FinishStatementPart()
{
    if (FStatementState == dssDeleteTable)
        FinishClauseBeforeCurrent(this, FStatementTable.get());
    else if (FStatementState == dssWhereClause)
        FinishClauseBeforeCurrent(this, FWhereClause.get());
}

void TgaDeleteSQLStatement::StartStatementPart()
{
    // The complete state also starts the WHERE clause, as the empty one, when no WHERE came.
    if (FStatementState == dssWhereClause || FStatementState == dssStatementComplete)
        StartWhereClause(FStatementState == dssWhereClause);
}

void TgaDeleteSQLStatement::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitDeleteSQLStatement(this);
}

// ---------------------------------------------------------------- UPDATE

TgaUpdateSQLStatement::TgaUpdateSQLStatement(TgaAdvancedSQLParser* parser) : TgaModifySQLStatement(parser)
{
    // Each of the three constructors creates the SET list, so UpdateExpressions() is non-null
    // until destruction.
    FUpdateExpressions = gaNew<TgaSQLExpressionList>(this);
}

TgaUpdateSQLStatement::TgaUpdateSQLStatement(TgaAdvancedSQLParser* parser, TgaCustomSQLStatement* placeholder)
    : TgaModifySQLStatement(parser, placeholder)
{
    FUpdateExpressions = gaNew<TgaSQLExpressionList>(this);
}

TgaUpdateSQLStatement::TgaUpdateSQLStatement(TgaOwnedStatement tag, TgaCustomSQLStatement* parent)
    : TgaModifySQLStatement(tag, parent)
{
    FUpdateExpressions = gaNew<TgaSQLExpressionList>(this);
}

TgaUpdateSQLStatement::~TgaUpdateSQLStatement()
{
    FUpdateExpressions.reset();
}

bool TgaUpdateSQLStatement::TransitionAllowed(int from, int to) const
{
    switch (from) {
    case ussNone: return to == ussUpdateTable;
    // SET must directly follow the table part; UPDATE can complete only after the SET list or
    // after WHERE.
    case ussUpdateTable: return to == ussFieldList;
    case ussFieldList: return to == ussWhereClause || to == ussStatementComplete;
    case ussWhereClause: return to == ussStatementComplete;
    default: return false;
    }
}

int TgaUpdateSQLStatement::NewState(const TgaSQLTokenObj* token) const
{
    if (IsStatementEndToken(token))
        return ussStatementComplete;
    if (!CanParseEnd())
        return FStatementState;
    return StateOfWord(token, {{"UPDATE", ussUpdateTable}, {"SET", ussFieldList}, {"WHERE", ussWhereClause}},
                       FStatementState);
}

// Tokens reach the list until it reports its parse complete; blanks and comments before its first
// token are dropped.
void TgaUpdateSQLStatement::ParseUpdateFieldListToken(TgaObject* sender, TgaSQLTokenObj* token)
{
    // The assignments are parsed as expressions, so a clause word inside
    // parentheses or a sub-select does not end the SET list.
    if (FUpdateExpressions->ParseComplete() || (!FUpdateExpressions->ParseStarted() && IsBlankOrComment(token)))
        return;
    FUpdateExpressions->ExecuteTokenAdded(sender, token);
}

void TgaUpdateSQLStatement::HandleToken(TgaObject* sender, TgaSQLTokenObj* token)
{
    switch (FStatementState) {
    case ussUpdateTable: FeedClause(FStatementTable.get(), sender, token); break;
    case ussFieldList: ParseUpdateFieldListToken(sender, token); break;
    case ussWhereClause: FeedClause(FWhereClause.get(), sender, token); break;
    default: break;
    }
}

void TgaUpdateSQLStatement::FinishStatementPart()
{
    switch (FStatementState) {
    case ussUpdateTable: FinishClauseBeforeCurrent(this, FStatementTable.get()); break;
    case ussFieldList: FinishClauseBeforeCurrent(this, FUpdateExpressions.get()); break;
    case ussWhereClause: FinishClauseBeforeCurrent(this, FWhereClause.get()); break;
    default: break;
    }
}

void TgaUpdateSQLStatement::StartStatementPart()
{
    if (FStatementState == ussWhereClause || FStatementState == ussStatementComplete)
        StartWhereClause(FStatementState == ussWhereClause);
}

void TgaUpdateSQLStatement::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitUpdateSQLStatement(this);
}

// ---------------------------------------------------------------- INSERT

TgaInsertSQLStatement::~TgaInsertSQLStatement()
{
    FInsertFields.reset();
    FInsertValues.reset();
    FSelectStm.reset();
}

bool TgaInsertSQLStatement::TransitionAllowed(int from, int to) const
{
    switch (from) {
    case issNone: return to == issInsertInto;
    case issInsertInto: return to == issInsertTable;
    // After the table, a left parenthesis opens the column list, and VALUES or SELECT may also
    // follow directly.
    case issInsertTable: return to == issColumnList || to == issInsertValues || to == issInsertSelect;
    case issColumnList: return to == issAfterColumnList;
    case issAfterColumnList: return to == issInsertValues || to == issInsertSelect;
    case issInsertValues: return to == issAfterInsertValues;
    // After the VALUES list or inside the sub-select, only the end token is an allowed move.
    case issAfterInsertValues:
    case issInsertSelect: return to == issStatementComplete;
    default: return false;
    }
}

int TgaInsertSQLStatement::NewState(const TgaSQLTokenObj* token) const
{
    if (IsStatementEndToken(token))
        return issStatementComplete;
    if (!CanParseEnd())
        return FStatementState;
    // Parentheses change state only right after the table or inside the column list, so those
    // inside VALUES or the sub-select do not.
    if (token->TokenType() == stLParen && FStatementState == issInsertTable)
        return issColumnList;
    if (token->TokenType() == stRParen && FStatementState == issColumnList)
        return issAfterColumnList;
    return StateOfWord(
        token,
        {{"INSERT", issInsertInto}, {"INTO", issInsertTable}, {"VALUES", issInsertValues}, {"SELECT", issInsertSelect}},
        FStatementState);
}

void TgaInsertSQLStatement::HandleToken(TgaObject* sender, TgaSQLTokenObj* token)
{
    switch (FStatementState) {
    case issInsertInto:
        // Any non-blank token between INSERT and INTO, as in INSERT t, sets status 257.
        if (!IsBlankOrComment(token))
            FStatusCode = 257;
        break;
    case issInsertTable:
        // The table takes tokens until its parse completes. After that only blanks and comments
        // are accepted, and anything else throws EgaSQLInvalidParseState.
        if (!FStatementTable->ParseComplete())
            FStatementTable->ExecuteTokenAdded(sender, token);
        else if (!IsBlankOrComment(token))
            throw EgaSQLInvalidParseState(gaFormat(
                QStringLiteral("Waiting for insert column list/insert values but %s found"), {token->TokenAsString()}));
        break;
    case issColumnList:
        // The column list is created by its first token after the parenthesis, so InsertFields()
        // stays null until then.
        if (!FInsertFields)
            FInsertFields = gaNew<TgaSQLFieldList>(this);
        FInsertFields->ExecuteTokenAdded(sender, token);
        break;
    case issInsertValues:
        if (!FInsertValues) {
            FInsertValues = gaNew<TgaSQLExpressionList>(this);
            // The VALUES list expects its items inside parentheses.
            FInsertValues->SetParenEnclosedList(true);
        }
        FInsertValues->ExecuteTokenAdded(sender, token);
        // The list reports its own completion and the state moves on at once, so tokens after it
        // reach no clause in issAfterInsertValues.
        if (FInsertValues->ParseComplete())
            SetStatementState(issAfterInsertValues);
        break;
    case issInsertSelect:
        // Tokens of the sub-select go to the owned SELECT statement as if they were added to it
        // directly.
        if (FSelectStm)
            FSelectStm->DoTokenAdded(FSelectStm.get(), token);
        break;
    default: break;
    }
}

void TgaInsertSQLStatement::FinishStatementPart()
{
    switch (FStatementState) {
    case issInsertTable: FinishClauseBeforeCurrent(this, FStatementTable.get()); break;
    case issColumnList: FinishClauseBeforeCurrent(this, FInsertFields.get()); break;
    case issInsertValues: FinishClauseBeforeCurrent(this, FInsertValues.get()); break;
    case issInsertSelect:
        if (FSelectStm) {
            // The sub-select ends before the token that ends the INSERT.
            TgaSQLTokenHolderList* sql = FSelectStm->CurrentSQL();
            if (sql->Locate(FCurrentToken))
                sql->Previous();
            FSelectStm->FinishSubStatement();
        }
        break;
    default: break;
    }
}

void TgaInsertSQLStatement::StartStatementPart()
{
    if (FStatementState == issInsertSelect && !FSelectStm) {
        // The SELECT statement comes from the parser's statement class for the SELECT keyword and
        // is owned by this INSERT.
        FSelectStm = TgaAdvancedSQLParser::GetStatementClassForToken(QStringLiteral("SELECT"))->CreateOwned(this);
        // It receives the SELECT keyword first, which DoTokenAddedInState then keeps from
        // HandleToken.
        FSelectStm->DoTokenAdded(FSelectStm.get(), FCurrentToken);
    }
}

void TgaInsertSQLStatement::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitInsertSQLStatement(this);
}

} // namespace sqlparser
