// Shared steps of the statement parts: windows placed on tokens, tokens
// re-fed, and the edits that replace or add tokens in a statement's chain.
#pragma once
#include "SQL_Parser/SQLStatementPart.h"
#include "SQL_Parser/SQLStatementPartList.h"
#include <memory>
#include <vector>

namespace sqlparser {

inline bool IsBlankOrComment(const TgaSQLTokenObj* token)
{
    return token->TokenType() == stDelimitier || token->TokenType() == stComment;
}

inline bool IsNameToken(const TgaSQLTokenObj* token)
{
    return token->TokenType() == stSymbol || token->TokenType() == stQuotedSymbol;
}

inline bool IsOtherToken(const TgaSQLTokenObj* token, char16_t c)
{
    return token->TokenType() == stOther && token->TokenString().size() == 1 && token->TokenString().at(0) == c;
}

// The node of a token inside the window, or none.
TdllNode* NodeOf(const TgaSQLTokenList* window, TgaSQLTokenObj* token);

// The tokens of a window, in order.
std::vector<TgaSQLTokenObj*> WindowTokens(const TgaSQLTokenList* window);

// A new part whose window starts (strictly) at the node.
template <class T>
std::unique_ptr<T> NewPartAt(TgaCustomSQLStatement* statement, TdllNode* first)
{
    std::unique_ptr<T> part = gaNew<T>(statement);
    if (part->IsEmpty() || part->Head()->dllnNext != first)
        part->SetHeadNode(first->dllnPrev, true);
    return part;
}

// A window on the statement's chain starting (strictly) at the node, open at its end.
std::unique_ptr<TgaSQLTokenList> NewWindowAt(TgaCustomSQLStatement* statement, TdllNode* first);

// Makes the window empty, right after the node, with strict boundaries.
void CloseEmptyAfter(TgaSharedDoubleList* window, TdllNode* node);

// Completes the part before the node, which becomes its window's last token.
void CompletePartBefore(TgaSQLStatementPart* part, TdllNode* node);

// Feeds the tokens of a window to a part, from the node to the window's
// last token, as long as restart stays none; a feed that sets restart
// makes the walk begin again there. Used where a part changes its kind and
// parses its tokens again.
void RefeedTokens(TgaSQLTokenList* from, TdllNode* first, TgaSQLStatementPart* target, TdllNode*& restart);

// The text cut into tokens, blanks and end tokens trimmed.
std::vector<std::unique_ptr<TgaSQLTokenObj>> TrimmedTokens(const QString& text);

// The text cut into tokens (the end token left out).
std::vector<std::unique_ptr<TgaSQLTokenObj>> TokensOf(const QString& text);

// The one token of the text; "Wrong token count ..." for any other count.
std::unique_ptr<TgaSQLTokenObj> SingleToken(const QString& text, const char* argument);

// Puts the token in place of the bookmark's token (the chain frees the old one).
void ReplaceBookmarkToken(TgaSQLTokenListBookmark* bookmark, std::unique_ptr<TgaSQLTokenObj> token);

// Replaces every token of the window by the given ones.
void ReplaceWindowTokens(TgaSQLTokenList* window, std::vector<std::unique_ptr<TgaSQLTokenObj>> tokens);

// Links the tokens in after the node, inside the part; the windows that
// enclose the part grow with it. Returns the last token linked in.
TgaSQLTokenObj* InsertIntoPart(TgaSQLTokenList* part, TdllNode* after,
                               std::vector<std::unique_ptr<TgaSQLTokenObj>> tokens);

// A blank and the token, ready for InsertIntoPart.
std::vector<std::unique_ptr<TgaSQLTokenObj>> BlankAnd(std::unique_ptr<TgaSQLTokenObj> token);

// Writes the alias of a field or table: replaces the alias token, or adds
// a blank and the alias after the value's last token; an empty text removes
// the alias with what stands between the value and it.
void WriteAlias(TgaSQLStatementPart* part, std::unique_ptr<TgaSQLTokenListBookmark>& alias, TdllNode* valueLast,
                const QString& text, const char* argument);

// The clause text with what keeps it apart from the text before the window
// (a blank after a word, a line break after a line comment).
QString SeparatedFromPrevious(const TgaSQLTokenList* window, const QString& text);

// Case-blind test of the start of a text (A to Z only).
bool StartsWithNoCase(const QString& text, const QString& start);

} // namespace sqlparser
