/*
 * Gives every visit operation of TgaSQLParserVisitor an empty default body and narrows the base
 * visitor type for the statements' AcceptParserVisitor methods. Each shown statement passes the
 * visitor through AsSQLParserVisitor and calls the visit for its own class, such as
 * VisitDeleteSQLStatement. The default visits do nothing and do not descend into child objects. A
 * subclass overrides only the visits it needs, and any walk over children is left to its
 * overrides.
 */
#include "SQL_Parser/ParserVisitor.h"
#include "SQL_Parser/Exceptions.h"

namespace sqlparser {

// Empty, like every default below; an object whose visit is not overridden is passed over without
// effect.
void TgaSQLParserVisitor::VisitCustomSQLStatement(TgaCustomSQLStatement*) {}
void TgaSQLParserVisitor::VisitDeleteSQLStatement(TgaDeleteSQLStatement*) {}
void TgaSQLParserVisitor::VisitHavingClause(TgaHavingClause*) {}
void TgaSQLParserVisitor::VisitInsertSQLStatement(TgaInsertSQLStatement*) {}
void TgaSQLParserVisitor::VisitJoinClause(TgaJoinClause*) {}
void TgaSQLParserVisitor::VisitJoinClauseList(TgaJoinClauseList*) {}
void TgaSQLParserVisitor::VisitJoinOnPredicate(TgaJoinOnPredicate*) {}
void TgaSQLParserVisitor::VisitListOfSQLTokenLists(TgaListOfSQLTokenLists*) {}
void TgaSQLParserVisitor::VisitNoSQLStatement(TgaNoSQLStatement*) {}
void TgaSQLParserVisitor::VisitSecondaryFieldReference(TgaSecondaryFieldReference*) {}
void TgaSQLParserVisitor::VisitSelectSQLStatement(TgaSelectSQLStatement*) {}
void TgaSQLParserVisitor::VisitSQLDataReference(TgaSQLDataReference*) {}
void TgaSQLParserVisitor::VisitSQLExpression(TgaSQLExpression*) {}
void TgaSQLParserVisitor::VisitSQLExpressionBase(TgaSQLExpressionBase*) {}
void TgaSQLParserVisitor::VisitSQLExpressionConstant(TgaSQLExpressionConstant*) {}
void TgaSQLParserVisitor::VisitSQLExpressionFunction(TgaSQLExpressionFunction*) {}
void TgaSQLParserVisitor::VisitSQLExpressionList(TgaSQLExpressionList*) {}
void TgaSQLParserVisitor::VisitSQLExpressionOperator(TgaSQLExpressionOperator*) {}
void TgaSQLParserVisitor::VisitSQLExpressionPart(TgaSQLExpressionPart*) {}
void TgaSQLParserVisitor::VisitSQLExpressionPartBuilder(TgaSQLExpressionPartBuilder*) {}
void TgaSQLParserVisitor::VisitSQLExpressionSubselect(TgaSQLExpressionSubselect*) {}
void TgaSQLParserVisitor::VisitSQLFieldList(TgaSQLFieldList*) {}
void TgaSQLParserVisitor::VisitSQLFieldReference(TgaSQLFieldReference*) {}
void TgaSQLParserVisitor::VisitSQLFunctionParamsList(TgaSQLFunctionParamsList*) {}
void TgaSQLParserVisitor::VisitSQLGroupByList(TgaSQLGroupByList*) {}
void TgaSQLParserVisitor::VisitSQLGroupByReference(TgaSQLGroupByReference*) {}
void TgaSQLParserVisitor::VisitSQLMultipartExpression(TgaSQLMultipartExpression*) {}
void TgaSQLParserVisitor::VisitSQLOrderByList(TgaSQLOrderByList*) {}
void TgaSQLParserVisitor::VisitSQLOrderByReference(TgaSQLOrderByReference*) {}
void TgaSQLParserVisitor::VisitSQLSelectExpression(TgaSQLSelectExpression*) {}
void TgaSQLParserVisitor::VisitSQLSelectField(TgaSQLSelectField*) {}
void TgaSQLParserVisitor::VisitSQLSelectFieldList(TgaSQLSelectFieldList*) {}
void TgaSQLParserVisitor::VisitSQLSelectReference(TgaSQLSelectReference*) {}
void TgaSQLParserVisitor::VisitSQLStatementPart(TgaSQLStatementPart*) {}
void TgaSQLParserVisitor::VisitSQLStatementPartList(TgaSQLStatementPartList*) {}
void TgaSQLParserVisitor::VisitSQLStoredProcReference(TgaSQLStoredProcReference*) {}
void TgaSQLParserVisitor::VisitSQLSubExpression(TgaSQLSubExpression*) {}
void TgaSQLParserVisitor::VisitSQLTable(TgaSQLTable*) {}
void TgaSQLParserVisitor::VisitSQLTableList(TgaSQLTableList*) {}
void TgaSQLParserVisitor::VisitSQLTableReference(TgaSQLTableReference*) {}
void TgaSQLParserVisitor::VisitSQLTokenHolderList(TgaSQLTokenHolderList*) {}
void TgaSQLParserVisitor::VisitSQLTokenList(TgaSQLTokenList*) {}
void TgaSQLParserVisitor::VisitSQLUnrecognizedExpression(TgaSQLUnrecognizedExpression*) {}
void TgaSQLParserVisitor::VisitSQLWhereExpression(TgaSQLWhereExpression*) {}
void TgaSQLParserVisitor::VisitUnkownSQLStatement(TgaUnkownSQLStatement*) {}
// Called from TgaUpdateSQLStatement::AcceptParserVisitor, as the DELETE and INSERT visits are
// called from their own statements.
void TgaSQLParserVisitor::VisitUpdateSQLStatement(TgaUpdateSQLStatement*) {}

// Narrows the visitor with dynamic_cast. A visitor of any other class, or a null one, throws
// EgaSQLInternalError naming its class, or nil for null, so a returned pointer is always a
// TgaSQLParserVisitor.
TgaSQLParserVisitor* AsSQLParserVisitor(TgaParserVisitorBase* visitor)
{
    // dynamic_cast gives null both for another class and for a null pointer, so one test covers
    // both cases.
    auto* v = dynamic_cast<TgaSQLParserVisitor*>(visitor);
    if (!v)
        throw EgaSQLInternalError(gaFormat(QStringLiteral("Incorrect parser visitor class %s"),
                                           {QString::fromLatin1(visitor ? visitor->ClassName() : "nil")}));
    return v;
}

} // namespace sqlparser
