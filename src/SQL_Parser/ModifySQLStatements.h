// The INSERT, UPDATE and DELETE statements. A clause in the wrong order
// only sets the status code; the end of the statement still completes it.
#pragma once
#include "SQL_Parser/CustomSQLStatement.h"
#include "SQL_Parser/SQLFieldReferences.h"
#include "SQL_Parser/SQLTableReferences.h"

namespace sqlparser {

// Each enumeration starts at 0 with its None value, matching the initial FStatementState, and ends
// with the value that CompleteState returns.
enum TDeleteStatementState { dssNone, dssDeleteTable, dssWhereClause, dssStatementComplete };
enum TUpdateStatementState { ussNone, ussUpdateTable, ussFieldList, ussWhereClause, ussStatementComplete };
// The After states own no clause; they only wait for what may follow a closed column list or a
// closed VALUES list.
enum TInsertStatementState {
    issNone,
    issInsertInto,
    issInsertTable,
    issColumnList,
    issAfterColumnList,
    issInsertValues,
    issAfterInsertValues,
    issInsertSelect,
    issStatementComplete
};

// The state machine the three share: states are the values of each
// statement's own enumeration.
class TgaModifySQLStatement : public TgaCustomSQLStatement {
    TGA_CLASS(TgaModifySQLStatement)
public:
    // The three constructors mirror those of the base class, and each also creates the target
    // table.
    explicit TgaModifySQLStatement(TgaAdvancedSQLParser* parser);
    TgaModifySQLStatement(TgaAdvancedSQLParser* parser, TgaCustomSQLStatement* placeholder);
    TgaModifySQLStatement(TgaOwnedStatement tag, TgaCustomSQLStatement* parent);
    ~TgaModifySQLStatement() override;

    void DoTokenAddedInState(TgaObject* sender, TgaSQLTokenObj* token) override;
    void DoTokenAddedInError(TgaObject* sender, TgaSQLTokenObj* token) override;

    // Non-null from construction on.
    TgaSQLTable* StatementTable() const { return FStatementTable.get(); }

protected:
    // Returns the subclass's own enumerator; the base class handles every state as int.
    virtual int CompleteState() const = 0;
    // Consulted only while the status code is 0.
    virtual bool TransitionAllowed(int from, int to) const = 0;
    // Returns the state a token asks for, or the current state for none, without changing
    // anything.
    virtual int NewState(const TgaSQLTokenObj* token) const = 0;
    // Receives every token of a state after its first one, except in the complete state.
    virtual void HandleToken(TgaObject* sender, TgaSQLTokenObj* token) = 0;
    void ChangeState(int state);
    // The WHERE clause: made with its keyword, or empty when the statement
    // completes without one.
    void StartWhereClause(bool entered);
    // Starts at 0, the None value of each of the three enumerations.
    int FStatementState = 0;
    std::unique_ptr<TgaSQLTable> FStatementTable;
    // Null until WHERE arrives or the statement completes.
    std::unique_ptr<TgaSQLWhereExpression> FWhereClause;

private:
    void CreateTable();
    // Keeps DoStatementComplete from running twice.
    bool FCompleted = false;
};

// DELETE adds no members, so it inherits the base constructors.
class TgaDeleteSQLStatement : public TgaModifySQLStatement {
    TGA_CLASS(TgaDeleteSQLStatement)
public:
    using TgaModifySQLStatement::TgaModifySQLStatement;
    TSQLStatementType GetStatementType() const override { return sstDelete; }
    void StartStatementPart() override;
    void FinishStatementPart() override;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;

    // Reports which state a token would lead to without moving there.
    TDeleteStatementState GetNewStatementState(const TgaSQLTokenObj* token) const
    {
        return TDeleteStatementState(NewState(token));
    }
    // Goes through ChangeState, so the transition rules and the status code apply.
    void SetStatementState(TDeleteStatementState state) { ChangeState(state); }
    TDeleteStatementState StatementState() const { return TDeleteStatementState(FStatementState); }
    TgaSQLWhereExpression* WhereClause() const { return FWhereClause.get(); }
    // Handles the tokens of the dssDeleteTable state: the FROM check, then the target table.
    void ParseDeleteTableToken(TgaObject* sender, TgaSQLTokenObj* token);

protected:
    int CompleteState() const override { return dssStatementComplete; }
    bool TransitionAllowed(int from, int to) const override;
    int NewState(const TgaSQLTokenObj* token) const override;
    void HandleToken(TgaObject* sender, TgaSQLTokenObj* token) override;
};

class TgaUpdateSQLStatement : public TgaModifySQLStatement {
    TGA_CLASS(TgaUpdateSQLStatement)
public:
    // UPDATE has its own constructors so that each one can create the SET list.
    explicit TgaUpdateSQLStatement(TgaAdvancedSQLParser* parser);
    TgaUpdateSQLStatement(TgaAdvancedSQLParser* parser, TgaCustomSQLStatement* placeholder);
    TgaUpdateSQLStatement(TgaOwnedStatement tag, TgaCustomSQLStatement* parent);
    ~TgaUpdateSQLStatement() override;
    TSQLStatementType GetStatementType() const override { return sstUpdate; }
    void StartStatementPart() override;
    void FinishStatementPart() override;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;

    TUpdateStatementState GetNewStatementState(const TgaSQLTokenObj* token) const
    {
        return TUpdateStatementState(NewState(token));
    }
    void SetStatementState(TUpdateStatementState state) { ChangeState(state); }
    TUpdateStatementState StatementState() const { return TUpdateStatementState(FStatementState); }
    // One expression per assignment of the SET list.
    TgaListOfSQLTokenLists* UpdateExpressions() const { return FUpdateExpressions.get(); }
    TgaSQLWhereExpression* WhereClause() const { return FWhereClause.get(); }
    void ParseUpdateFieldListToken(TgaObject* sender, TgaSQLTokenObj* token);

protected:
    int CompleteState() const override { return ussStatementComplete; }
    bool TransitionAllowed(int from, int to) const override;
    int NewState(const TgaSQLTokenObj* token) const override;
    void HandleToken(TgaObject* sender, TgaSQLTokenObj* token) override;

private:
    std::unique_ptr<TgaSQLExpressionList> FUpdateExpressions;
};

// The INSERT parts are created only when their states are reached, so InsertFields, InsertValues
// and SelectStm can be null.
class TgaInsertSQLStatement : public TgaModifySQLStatement {
    TGA_CLASS(TgaInsertSQLStatement)
public:
    using TgaModifySQLStatement::TgaModifySQLStatement;
    ~TgaInsertSQLStatement() override;
    TSQLStatementType GetStatementType() const override { return sstInsert; }
    void StartStatementPart() override;
    void FinishStatementPart() override;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;

    TInsertStatementState GetNewStatementState(const TgaSQLTokenObj* token) const
    {
        return TInsertStatementState(NewState(token));
    }
    TInsertStatementState StatementState() const { return TInsertStatementState(FStatementState); }
    void SetStatementState(TInsertStatementState state) { ChangeState(state); }
    TgaSQLFieldList* InsertFields() const { return FInsertFields.get(); }
    TgaSQLExpressionList* InsertValues() const { return FInsertValues.get(); }
    // An owned SELECT statement, created when SELECT follows the table or the column list.
    TgaCustomSQLStatement* SelectStm() const { return FSelectStm.get(); }

protected:
    int CompleteState() const override { return issStatementComplete; }
    bool TransitionAllowed(int from, int to) const override;
    int NewState(const TgaSQLTokenObj* token) const override;
    void HandleToken(TgaObject* sender, TgaSQLTokenObj* token) override;

private:
    std::unique_ptr<TgaSQLFieldList> FInsertFields;
    std::unique_ptr<TgaSQLExpressionList> FInsertValues;
    std::unique_ptr<TgaCustomSQLStatement> FSelectStm;
};

} // namespace sqlparser
