// SQL text as a row of tokens with their places, for the builder's reading of clauses.
#pragma once
#include "SQL_Parser/SQLToken.h"
#include <QString>
#include <QStringList>
#include <vector>

namespace query {

struct TSQLTok {
    sqlparser::TSQLToken Kind;
    qsizetype Start; // in the text
    qsizetype End;
    bool IsBlank() const { return Kind == sqlparser::stDelimitier || Kind == sqlparser::stComment; }
};

// The tokens of a text, blanks and comments included, the end token left out.
// Throws EQuerySyntaxError for an open quote or brackets nested too deep.
std::vector<TSQLTok> ScanSQL(const QString& text);

// Deepest bracket nesting the builder reads.
constexpr int MaxSQLNesting = 128;

// Row and column (from 1) of a place in the text.
void RowColumn(const QString& text, qsizetype at, int& row, int& column);
// Throws EQuerySyntaxError for the place in the text.
[[noreturn]] void FailAt(const QString& text, qsizetype at, const QString& reason);

// The text between two tokens (from first up to last, both included) without the blanks
// and comments at either end.
QString TokenText(const QString& text, const std::vector<TSQLTok>& tokens, std::size_t first, std::size_t last);
// A text without blanks and comments at either end.
QString TrimSQL(const QString& text);

// The pieces of a text cut at top-level commas.
QStringList SplitAtCommas(const QString& text);

// The names of the parameters of a text (":name"), each once, in order.
QStringList ParamNames(const QString& text);

// A token's text: the word, or the written name with its quotes.
inline QString TokString(const QString& text, const TSQLTok& t)
{
    return text.mid(t.Start, t.End - t.Start);
}

} // namespace query
