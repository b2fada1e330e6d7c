/*
 * Breaks SQL text into back-to-back tokens, each holding its kind and its span in the text, and
 * builds trimming, splitting at commas and parameter collection on that list. TrimSQL,
 * SplitAtCommas and ParamNames each call ScanSQL first, then work only on token kinds and spans.
 * Each token starts where the one before it ended, so slicing from one token's start to a later
 * token's end keeps everything between them. Scan failures become EQuerySyntaxError with a row and
 * column from RowColumn.
 */
#include "query/SQLTokens.h"
#include "SQL_Parser/BasicSQLParser.h"
#include "SQL_Parser/Exceptions.h"
#include "query/MetaSQL.h"
#include "query/SQLNames.h"
#include <QSet>
#include <QStringList>

namespace query {

namespace {

// The tokenizer with the place where its next token starts.
class TScanner : public sqlparser::TgaBasicSQLParser {
public:
    // While a token is current, the read position is already past it, so ScanSQL takes this as
    // that token's end.
    qsizetype NextStart() const { return FSourcePtr; }
};

} // namespace

void FailAt(const QString& text, qsizetype at, const QString& reason)
{
    int row = 1, column = 1;
    RowColumn(text, at, row, column);
    throw EQuerySyntaxError(row, column, reason);
}

void RowColumn(const QString& text, qsizetype at, int& row, int& column)
{
    // A CR LF pair counts as one line break, and so does a lone CR. The place is capped at the
    // text's length; e.g. "ab\r\ncd" at 5 gives row 2, column 2.
    row = 1;
    qsizetype lineStart = 0;
    const qsizetype end = std::min(at, text.size());
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = text.at(i);
        if (c == u'\n' || (c == u'\r' && (i + 1 >= text.size() || text.at(i + 1) != u'\n'))) {
            ++row;
            lineStart = i + 1;
        }
    }
    column = int(end - lineStart) + 1;
}

std::vector<TSQLTok> ScanSQL(const QString& text)
{
    std::vector<TSQLTok> tokens;
    // Empty text gives no tokens and never reaches the tokenizer.
    if (text.isEmpty())
        return tokens;
    TScanner scanner;
    qsizetype start = 0;
    int depth = 0;
    try {
        scanner.SetText(text);
        for (;;) {
            const sqlparser::TSQLToken kind = scanner.TokenType();
            if (kind == sqlparser::stEnd)
                break;
            const qsizetype end = scanner.NextStart();
            // Depth is open brackets minus closed ones, so the 129th bracket open at once fails at
            // its own place.
            if (kind == sqlparser::stLParen && ++depth > MaxSQLNesting)
                FailAt(text, start, QStringLiteral("zbyt głębokie zagnieżdżenie nawiasów"));
            if (kind == sqlparser::stRParen)
                --depth;
            // The tokenizer ends a plain name at a letter beyond Latin-1 and starts another there.
            if (kind == sqlparser::stSymbol && !tokens.empty() && tokens.back().Kind == sqlparser::stSymbol)
                FailAt(text, start,
                       QStringLiteral("nazwę zawierającą litery ą, ć, ę, ł, ń, ś, ź, ż ujmij w cudzysłów"));
            tokens.push_back({kind, start, end});
            start = end;
            scanner.NextToken();
        }
    } catch (const sqlparser::Exception& e) {
        // Tokenizer errors, such as an open quote, are placed at the start of the token being
        // read.
        FailAt(text, start, e.Message());
    }
    return tokens;
}

QString TokenText(const QString& text, const std::vector<TSQLTok>& tokens, std::size_t first, std::size_t last)
{
    // Blanks and comments are skipped inward from both ends, and a range holding only those gives
    // an empty string.
    while (first <= last && first < tokens.size() && tokens[first].IsBlank())
        ++first;
    while (last > first && tokens[last].IsBlank())
        --last;
    if (first > last || first >= tokens.size() || tokens[first].IsBlank())
        return {};
    // Comments between the kept end tokens stay in the slice.
    return text.mid(tokens[first].Start, tokens[last].End - tokens[first].Start);
}

QString TrimSQL(const QString& text)
{
    const std::vector<TSQLTok> tokens = ScanSQL(text);
    if (tokens.empty())
        return {};
    return TokenText(text, tokens, 0, tokens.size() - 1);
}

QStringList SplitAtCommas(const QString& text)
{
    const std::vector<TSQLTok> tokens = ScanSQL(text);
    QStringList pieces;
    std::size_t from = 0;
    int depth = 0;
    // The extra pass at i equal to the size adds the piece after the last comma.
    for (std::size_t i = 0; i <= tokens.size(); ++i) {
        if (i < tokens.size()) {
            const sqlparser::TSQLToken k = tokens[i].Kind;
            if (k == sqlparser::stLParen)
                ++depth;
            else if (k == sqlparser::stRParen)
                --depth;
            // Only commas outside brackets cut, e.g. "a, (b, c),, d" gives "a", "(b, c)" and "d",
            // with the empty piece dropped.
            if (k != sqlparser::stComma || depth != 0)
                continue;
        }
        if (i > from) {
            const QString piece = TokenText(text, tokens, from, i - 1);
            if (!piece.isEmpty())
                pieces << piece;
        }
        from = i + 1;
    }
    return pieces;
}

QStringList ParamNames(const QString& text)
{
    QStringList names;
    QSet<QString> seen;
    for (const TSQLTok& t : ScanSQL(text)) {
        if (t.Kind != sqlparser::stParameter)
            continue;
        // The first character of the token is dropped before PlainName.
        const QString name = PlainName(TokString(text, t).mid(1));
        // Upper-casing makes duplicates match regardless of case, and the first spelling seen is
        // the one kept.
        if (name.isEmpty() || seen.contains(name.toUpper()))
            continue;
        seen.insert(name.toUpper());
        names << name;
    }
    return names;
}

} // namespace query
