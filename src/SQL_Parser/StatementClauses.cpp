/*
 * Closes a clause just before the statement's cursor token: a single part goes by one of two
 * routes, while a list has its token range stretched and then completed. It also maps a clause
 * word to a parser state.
 */
#include "SQL_Parser/StatementClauses.h"

namespace sqlparser {

void FinishClauseBeforeCurrent(TgaCustomSQLStatement* statement, TgaSQLStatementPart* part)
{
    if (!part || part->ParseComplete())
        return;
    TdllNode* current = statement->CurrentSQL()->CursorNode();
    if (!part->ParseStarted()) {
        // A part that never started is closed as empty after the token preceding the cursor.
        CloseEmptyAfter(part, current->dllnPrev);
        return;
    }
    CompletePartBefore(part, current);
}

void FinishClauseBeforeCurrent(TgaCustomSQLStatement* statement, TgaSQLStatementPartList* list)
{
    if (!list || list->ParseComplete())
        return;
    // The list's range is stretched to the cursor first, so that completing at the previous token
    // covers every token up to the clause word.
    list->TokenList()->ExtendEndTo(statement->CurrentSQL()->CursorNode());
    list->CompleteParseAtPreviousToken();
}

int StateOfWord(const TgaSQLTokenObj* token, std::initializer_list<std::pair<const char*, int>> words, int current)
{
    // Only symbols can name a clause. The first match in the list wins, so list order decides any
    // duplicates.
    if (token->TokenType() != stSymbol)
        return current;
    for (const auto& [word, state] : words) {
        if (token->TokenSymbolIs(word))
            return state;
    }
    return current;
}

} // namespace sqlparser
