/*
 * Decides whether SQL text only reads by tokenizing it and walking the tokens once. Delimiters and
 * comments are skipped, the first real word must be SELECT or WITH, and any writing word later
 * ends the walk. Anything after a ";" other than more semicolons also ends the walk. The result
 * carries the deciding word.
 */
#include "SQL_Parser/StatementKind.h"
#include "SQL_Parser/BasicSQLParser.h"
#include <QSet>
#include <exception>

namespace sqlparser {

namespace {

const QSet<QString>& WritingWords()
{
    // Built once on first call and shared by every later classification.
    static const QSet<QString> words = {
        QStringLiteral("INSERT"), QStringLiteral("UPDATE"),   QStringLiteral("DELETE"), QStringLiteral("MERGE"),
        QStringLiteral("UPSERT"), QStringLiteral("INTO"),     QStringLiteral("CREATE"), QStringLiteral("ALTER"),
        QStringLiteral("DROP"),   QStringLiteral("TRUNCATE"), QStringLiteral("EXEC"),   QStringLiteral("EXECUTE"),
        QStringLiteral("CALL"),   QStringLiteral("GRANT"),    QStringLiteral("REVOKE"), QStringLiteral("RECREATE")};
    return words;
}

} // namespace

TStatementKind ClassifyStatement(const QString& sql)
{
    TStatementKind result;
    TgaBasicSQLParser tokens;
    bool first = true;
    bool afterEnd = false; // a ";" was seen
    QString previous;
    try {
        tokens.SetText(sql);
        for (; tokens.TokenType() != stEnd; tokens.NextToken()) {
            const TSQLToken kind = tokens.TokenType();
            if (kind == stDelimitier || kind == stComment)
                continue;
            // Only symbols are uppercased, so quoted names and strings keep their case and never
            // match a writing word.
            const QString word = kind == stSymbol ? tokens.TokenString().toUpper() : tokens.TokenString();
            if (afterEnd) {
                if (word == QLatin1String(";"))
                    continue;
                // For example, "SELECT 1; DELETE FROM t" reaches DELETE after the ";", and the
                // result is {false, ";"}, not DELETE.
                result = {false, QStringLiteral(";")};
                return result;
            }
            if (kind == stOther && word == QLatin1String(";")) {
                afterEnd = true;
                continue;
            }
            // Leading parentheses are skipped, so "((SELECT 1))" is decided by SELECT.
            if (first && kind == stLParen)
                continue;
            if (first) {
                first = false;
                result.Word = word;
                // Any other first word, such as VALUES, returns at once with Reading false and
                // that word kept.
                if (kind != stSymbol || (word != QLatin1String("SELECT") && word != QLatin1String("WITH")))
                    return result;
                result.Reading = true;
            } else if (kind == stSymbol && WritingWords().contains(word)
                       && !(word == QLatin1String("UPDATE") && previous == QLatin1String("FOR"))) {
                result = {false, word};
                return result;
            }
            previous = word;
        }
    } catch (const std::exception&) {
        // a text the tokenizer cannot cut (an unclosed quote) is not taken as a reading one
        result.Reading = false;
    }
    // Empty text never enters the loop and yields Reading false with an empty Word.
    return result;
}

} // namespace sqlparser
