// The SELECT statement: its clause state machine, select fields and joins.
#pragma once
#include "SQL_Parser/CustomSQLStatement.h"
#include "SQL_Parser/SQLFieldReferences.h"
#include "SQL_Parser/SQLTableReferences.h"

namespace sqlparser {

// The clause a SELECT parse is in. The values run in the order the clauses are written in SQL: the
// field list, FROM, joins, WHERE, GROUP BY, HAVING, ORDER BY, then UNION, ending with
// sssStatementComplete. sssNone is the starting value of FStatementState.
enum TSelectStatementState {
    sssNone,
    sssFieldList,
    sssFromList,
    sssJoinClause,
    sssWhereClause,
    sssGroupBy,
    sssHavingClause,
    sssOrderBy,
    sssUnion,
    sssStatementComplete
};
// FSelectType starts at sstSelectAll.
enum TSelectStatementType { sstSelectAll, sstSelectDistinct };
// jtUnknown is the starting value of FJoinType and is distinct from every real join kind.
enum TgaJoinType { jtUnknown, jtInnerJoin, jtLeftOuterJoin, jtRightOuterJoin, jtFullOuterJoin };
// The steps of one join clause, in the order its parts are written: the type words, the joined
// table, then the ON predicate. FParseState starts at jpsJoinType.
enum TgaJoinParseState { jpsJoinType, jpsJoinTable, jpsOnPredicate };

// A SELECT used as an expression. It keeps the base constructors and changes only how a visitor is
// dispatched.
class TgaSQLSelectExpression : public TgaSQLExpression {
    TGA_CLASS(TgaSQLSelectExpression)
public:
    using TgaSQLExpression::TgaSQLExpression;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;
};

// One entry of the select list: a value expression plus an optional alias bookmark, both owned by
// the field through unique_ptr and released with it.
class TgaSQLSelectField : public TgaSQLStatementPart {
    TGA_CLASS(TgaSQLSelectField)
public:
    using TgaSQLStatementPart::TgaSQLStatementPart;
    ~TgaSQLSelectField() override;
    void ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token) override;
    bool GetCanParseEnd() const override;
    void DoParseStart() override;
    void DoParseComplete() override;
    void ReleaseParseData() override;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;

    QString FieldAlias() const;
    void SetFieldAlias(const QString& alias);
    // Returns a non-owning pointer into FFieldAlias, which dangles once the field drops or
    // replaces that bookmark.
    TgaSQLTokenListBookmark* FieldAliasToken() const { return FFieldAlias.get(); }
    QString FieldName() const;
    void SetFieldName(const QString& name);
    QString FieldPrefix() const;
    void SetFieldPrefix(const QString& prefix);
    // Returns only a plain field reference. When the value expression is missing or its type is
    // anything but eptFieldRef, the result is null, so computed columns are reachable only through
    // ValueExpression.
    TgaSQLFieldReference* FieldRef() const
    {
        // The static_cast relies on ExpressionType() reporting eptFieldRef only for
        // TgaSQLFieldReference objects.
        return FValueExpression && FValueExpression->ExpressionType() == eptFieldRef
                   ? static_cast<TgaSQLFieldReference*>(FValueExpression.get())
                   : nullptr;
    }
    TgaSQLExpressionBase* ValueExpression() const { return FValueExpression.get(); }

private:
    void ConvertToExpression();
    void ReleaseFieldData();
    TgaSQLFieldReference* EditableRef() const;
    std::unique_ptr<TgaSQLTokenListBookmark> FFieldAlias;
    bool FLastWasDelmitier = false;
    // Owns the parsed value; FieldRef and ValueExpression both hand out views of this one object.
    std::unique_ptr<TgaSQLExpressionBase> FValueExpression;
};

// The select fields of one statement, built against the statement that owns the list.
class TgaSQLSelectFieldList : public TgaSQLStatementPartList {
    TGA_CLASS(TgaSQLSelectFieldList)
public:
    explicit TgaSQLSelectFieldList(TgaCustomSQLStatement* ownerStatement);
    bool IsSkippableToken(const TgaSQLTokenObj* token) const override;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;
    // The dynamic_cast yields null when the list has no current entry or when the current entry is
    // not a TgaSQLSelectField.
    TgaSQLSelectField* CurrentItem() const { return dynamic_cast<TgaSQLSelectField*>(CurrentList()); }
};

// One JOIN clause: it owns the joined table and its ON predicate, and it records the join kind and
// how far its own parse has got.
class TgaJoinClause : public TgaSQLStatementPart {
    TGA_CLASS(TgaJoinClause)
public:
    using TgaSQLStatementPart::TgaSQLStatementPart;
    ~TgaJoinClause() override;
    void InitializeParse() override;
    void ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token) override;
    void DoParseComplete() override;
    void ReleaseParseData() override;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;

    TgaJoinOnPredicate* JoinOnPredicate() const { return FJoinOnPredicate.get(); }
    TgaSQLTable* JoinTable() const { return FJoinTable.get(); }
    TgaJoinType JoinType() const { return FJoinType; }
    // The step this clause has reached, starting from jpsJoinType.
    TgaJoinParseState ParseState() const { return FParseState; }

private:
    void ParseJoinTypeToken(TgaSQLTokenObj* token);
    void StartOnPredicate(TgaObject* sender, TgaSQLTokenObj* token);
    void ReleaseJoinData();
    std::unique_ptr<TgaJoinOnPredicate> FJoinOnPredicate;
    std::unique_ptr<TgaSQLTable> FJoinTable;
    TgaJoinType FJoinType = jtUnknown;
    TgaJoinParseState FParseState = jpsJoinType;
    bool FOuterSeen = false;
};

// Holds the statement's join clauses and takes part in token handling through its own
// ExecuteTokenAdded override.
class TgaJoinClauseList : public TgaSQLStatementPartList {
    TGA_CLASS(TgaJoinClauseList)
public:
    explicit TgaJoinClauseList(TgaCustomSQLStatement* ownerStatement);
    void ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token) override;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;
};

// The SELECT statement: one owned object per clause, a state naming the clause being parsed, and
// an optional next UNION part that is itself a full SELECT.
class TgaSelectSQLStatement : public TgaCustomSQLStatement {
    TGA_CLASS(TgaSelectSQLStatement)
public:
    // Three ways to build it: for a parser, for a parser in place of a placeholder statement, or
    // owned by a parent statement through the TgaOwnedStatement tag.
    explicit TgaSelectSQLStatement(TgaAdvancedSQLParser* parser);
    TgaSelectSQLStatement(TgaAdvancedSQLParser* parser, TgaCustomSQLStatement* placeholder);
    TgaSelectSQLStatement(TgaOwnedStatement, TgaCustomSQLStatement* parent);
    ~TgaSelectSQLStatement() override;

    void StartStatementPart() override;
    void FinishStatementPart() override;
    TSQLStatementType GetStatementType() const override { return sstSelect; }
    void DoTokenAddedInState(TgaObject* sender, TgaSQLTokenObj* token) override;
    void DoTokenAddedInError(TgaObject* sender, TgaSQLTokenObj* token) override;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;

    // Maps a token to the state it would move the statement into. Being const, it leaves the
    // statement unchanged, so it can be asked before SetStatementState is called.
    TSelectStatementState GetNewStatementState(const TgaSQLTokenObj* token) const;
    void SetStatementState(TSelectStatementState state);
    void ParseFieldListToken(TgaObject* sender, TgaSQLTokenObj* token);

    TgaSQLGroupByList* GroupByClause() const { return FGroupByClause.get(); }
    TgaHavingClause* HavingClause() const { return FHavingClause.get(); }
    // The join list is stored and returned as the base list type, even though this header also
    // declares TgaJoinClauseList.
    TgaSQLStatementPartList* JoinCaluses() const { return FJoinClauses.get(); }
    // Each UNION part owns the next, so the parts form a chain that ends at a null pointer and is
    // destroyed from the first part onward.
    TgaSelectSQLStatement* NextUnionPart() const { return FNextUnionPart.get(); }
    TgaSQLOrderByList* OrderByClause() const { return FOrderByClause.get(); }
    TSelectStatementType SelectType() const { return FSelectType; }
    TgaSQLSelectFieldList* StatementFields() const { return FStatementFields.get(); }
    TSelectStatementState StatementState() const { return FStatementState; }
    TgaSQLTableList* StatementTables() const { return FStatementTables.get(); }
    TgaSQLWhereExpression* WhereClause() const { return FWhereClause.get(); }

private:
    void InitStatement();
    void ReleaseClauses();
    std::unique_ptr<TgaSQLGroupByList> FGroupByClause;
    std::unique_ptr<TgaHavingClause> FHavingClause;
    std::unique_ptr<TgaSQLStatementPartList> FJoinClauses;
    std::unique_ptr<TgaSelectSQLStatement> FNextUnionPart;
    std::unique_ptr<TgaSQLOrderByList> FOrderByClause;
    TSelectStatementType FSelectType = sstSelectAll;
    std::unique_ptr<TgaSQLSelectFieldList> FStatementFields;
    TSelectStatementState FStatementState = sssNone;
    std::unique_ptr<TgaSQLTableList> FStatementTables;
    std::unique_ptr<TgaSQLWhereExpression> FWhereClause;
};

} // namespace sqlparser
