// Visitors over the parser's objects: one visit operation per class.
#pragma once
#include "SQL_Parser/GaObject.h"

namespace sqlparser {

// Forward declarations are enough, because every visit takes only a pointer and this header needs
// no parser class definition.
class TgaCustomSQLStatement;
class TgaDeleteSQLStatement;
class TgaHavingClause;
class TgaInsertSQLStatement;
class TgaJoinClause;
class TgaJoinClauseList;
class TgaJoinOnPredicate;
class TgaListOfSQLTokenLists;
class TgaNoSQLStatement;
class TgaSecondaryFieldReference;
class TgaSelectSQLStatement;
class TgaSQLDataReference;
class TgaSQLExpression;
class TgaSQLExpressionBase;
class TgaSQLExpressionConstant;
class TgaSQLExpressionFunction;
class TgaSQLExpressionList;
class TgaSQLExpressionOperator;
class TgaSQLExpressionPart;
class TgaSQLExpressionPartBuilder;
class TgaSQLExpressionSubselect;
class TgaSQLFieldList;
class TgaSQLFieldReference;
class TgaSQLFunctionParamsList;
class TgaSQLGroupByList;
class TgaSQLGroupByReference;
class TgaSQLMultipartExpression;
class TgaSQLOrderByList;
class TgaSQLOrderByReference;
class TgaSQLSelectExpression;
class TgaSQLSelectField;
class TgaSQLSelectFieldList;
class TgaSQLSelectReference;
class TgaSQLStatementPart;
class TgaSQLStatementPartList;
class TgaSQLStoredProcReference;
class TgaSQLSubExpression;
class TgaSQLTable;
class TgaSQLTableList;
class TgaSQLTableReference;
class TgaSQLTokenHolderList;
class TgaSQLTokenList;
class TgaSQLUnrecognizedExpression;
class TgaSQLWhereExpression;
class TgaUnkownSQLStatement;
class TgaUpdateSQLStatement;

// AcceptParserVisitor takes a visitor of this type. It declares no visits, so callers narrow it
// with AsSQLParserVisitor first.
class TgaParserVisitorBase : public TgaObject {
    TGA_CLASS(TgaParserVisitorBase)
public:
    TgaParserVisitorBase() = default;
};

// Each visit does nothing unless overridden.
class TgaSQLParserVisitor : public TgaParserVisitorBase {
    TGA_CLASS(TgaSQLParserVisitor)
public:
    // Holds no state of its own; each visit below is virtual with an empty default.
    TgaSQLParserVisitor() = default;
    // A statement's accept method calls the visit for its exact class. A DELETE statement calls
    // VisitDeleteSQLStatement, not this one, so overriding only this visit misses the shown
    // statements.
    virtual void VisitCustomSQLStatement(TgaCustomSQLStatement* obj);
    // Called by TgaDeleteSQLStatement::AcceptParserVisitor; an override finds the target table
    // through StatementTable and the condition through WhereClause.
    virtual void VisitDeleteSQLStatement(TgaDeleteSQLStatement* obj);
    virtual void VisitHavingClause(TgaHavingClause* obj);
    // Called by TgaInsertSQLStatement::AcceptParserVisitor. The default does not visit the column
    // list, values or sub-select; an override reaches them through InsertFields, InsertValues and
    // SelectStm, each of which may be null.
    virtual void VisitInsertSQLStatement(TgaInsertSQLStatement* obj);
    virtual void VisitJoinClause(TgaJoinClause* obj);
    virtual void VisitJoinClauseList(TgaJoinClauseList* obj);
    virtual void VisitJoinOnPredicate(TgaJoinOnPredicate* obj);
    virtual void VisitListOfSQLTokenLists(TgaListOfSQLTokenLists* obj);
    virtual void VisitNoSQLStatement(TgaNoSQLStatement* obj);
    virtual void VisitSecondaryFieldReference(TgaSecondaryFieldReference* obj);
    virtual void VisitSelectSQLStatement(TgaSelectSQLStatement* obj);
    virtual void VisitSQLDataReference(TgaSQLDataReference* obj);
    virtual void VisitSQLExpression(TgaSQLExpression* obj);
    virtual void VisitSQLExpressionBase(TgaSQLExpressionBase* obj);
    virtual void VisitSQLExpressionConstant(TgaSQLExpressionConstant* obj);
    virtual void VisitSQLExpressionFunction(TgaSQLExpressionFunction* obj);
    virtual void VisitSQLExpressionList(TgaSQLExpressionList* obj);
    virtual void VisitSQLExpressionOperator(TgaSQLExpressionOperator* obj);
    virtual void VisitSQLExpressionPart(TgaSQLExpressionPart* obj);
    virtual void VisitSQLExpressionPartBuilder(TgaSQLExpressionPartBuilder* obj);
    virtual void VisitSQLExpressionSubselect(TgaSQLExpressionSubselect* obj);
    virtual void VisitSQLFieldList(TgaSQLFieldList* obj);
    virtual void VisitSQLFieldReference(TgaSQLFieldReference* obj);
    virtual void VisitSQLFunctionParamsList(TgaSQLFunctionParamsList* obj);
    virtual void VisitSQLGroupByList(TgaSQLGroupByList* obj);
    virtual void VisitSQLGroupByReference(TgaSQLGroupByReference* obj);
    virtual void VisitSQLMultipartExpression(TgaSQLMultipartExpression* obj);
    virtual void VisitSQLOrderByList(TgaSQLOrderByList* obj);
    virtual void VisitSQLOrderByReference(TgaSQLOrderByReference* obj);
    virtual void VisitSQLSelectExpression(TgaSQLSelectExpression* obj);
    virtual void VisitSQLSelectField(TgaSQLSelectField* obj);
    virtual void VisitSQLSelectFieldList(TgaSQLSelectFieldList* obj);
    virtual void VisitSQLSelectReference(TgaSQLSelectReference* obj);
    virtual void VisitSQLStatementPart(TgaSQLStatementPart* obj);
    virtual void VisitSQLStatementPartList(TgaSQLStatementPartList* obj);
    virtual void VisitSQLStoredProcReference(TgaSQLStoredProcReference* obj);
    virtual void VisitSQLSubExpression(TgaSQLSubExpression* obj);
    virtual void VisitSQLTable(TgaSQLTable* obj);
    virtual void VisitSQLTableList(TgaSQLTableList* obj);
    virtual void VisitSQLTableReference(TgaSQLTableReference* obj);
    virtual void VisitSQLTokenHolderList(TgaSQLTokenHolderList* obj);
    virtual void VisitSQLTokenList(TgaSQLTokenList* obj);
    virtual void VisitSQLUnrecognizedExpression(TgaSQLUnrecognizedExpression* obj);
    virtual void VisitSQLWhereExpression(TgaSQLWhereExpression* obj);
    virtual void VisitUnkownSQLStatement(TgaUnkownSQLStatement* obj);
    // Called by TgaUpdateSQLStatement::AcceptParserVisitor; an override finds the SET list through
    // UpdateExpressions and the condition through WhereClause.
    virtual void VisitUpdateSQLStatement(TgaUpdateSQLStatement* obj);
};

// The visitor as a TgaSQLParserVisitor; any other class is an internal error.
TgaSQLParserVisitor* AsSQLParserVisitor(TgaParserVisitorBase* visitor);

} // namespace sqlparser
