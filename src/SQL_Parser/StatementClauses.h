// Steps the statement classes share when they move from clause to clause.
#pragma once
#include "SQL_Parser/CustomSQLStatement.h"
#include "SQL_Parser/PartEditing.h"
#include <initializer_list>
#include <utility>

namespace sqlparser {

// An empty clause: a placeholder token goes in before the current token and
// the part (or list) is made on it, complete at once.
template <class T>
std::unique_ptr<T> PlaceholderClause(TgaCustomSQLStatement* statement)
{
    TgaSQLTokenHolderList* sql = statement->CurrentSQL();
    sql->Previous();
    auto placeholder = TgaSQLTokenObj::CreatePlaceHolder();
    sql->InsertAfterCurrent(placeholder.get(), true);
    placeholder.release(); // the chain holds it now
    std::unique_ptr<T> part = gaNew<T>(statement);
    part->SetParseComplete(true);
    sql->Next();
    return part;
}

// Completes the clause before the statement's current token, so the word
// that ends a clause stays outside it; a clause that never started stays
// empty there.
void FinishClauseBeforeCurrent(TgaCustomSQLStatement* statement, TgaSQLStatementPart* part);
void FinishClauseBeforeCurrent(TgaCustomSQLStatement* statement, TgaSQLStatementPartList* list);

// The state a clause word gives, or the current state.
int StateOfWord(const TgaSQLTokenObj* token, std::initializer_list<std::pair<const char*, int>> words, int current);

// Gives the token to a clause that has not completed.
inline void FeedClause(TgaSQLStatementPart* part, TgaObject* sender, TgaSQLTokenObj* token)
{
    if (part && !part->ParseComplete())
        part->ExecuteTokenAdded(sender, token);
}

} // namespace sqlparser
