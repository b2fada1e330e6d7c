/*
 * Implements the statement-level parser on top of the tokenizer. The current statement receives
 * each scanned token first, and the base-class notification comes after it. The parser creates
 * that statement lazily from a class chosen by the current token. Statement classes live in a
 * process-wide registry keyed by upper-cased word. It is searched newest first, so a later
 * registration for a word shadows earlier ones. A statement that is replaced while it handles a
 * token goes to a retired list and is freed only when DoOnTokenParsed returns, so the code still
 * running inside it stays valid.
 */
#include "SQL_Parser/AdvancedSQLParser.h"
#include "SQL_Parser/Exceptions.h"
#include "SQL_Parser/ModifySQLStatements.h"
#include "SQL_Parser/SelectSQLStatement.h"
#include <algorithm>
#include <utility>

namespace sqlparser {

namespace {

struct Registration {
    QString Word;
    TgaSQLSTatementClass Class;
};

// Built on first use, so registering never depends on the order in which
// static objects are initialised.
std::vector<Registration>& Registry()
{
    // AddStatementClass appends after these four entries, so the newest-first search prefers
    // registrations made later.
    static std::vector<Registration> registry{{QStringLiteral("SELECT"), StatementClassOf<TgaSelectSQLStatement>()},
                                              {QStringLiteral("UPDATE"), StatementClassOf<TgaUpdateSQLStatement>()},
                                              {QStringLiteral("DELETE"), StatementClassOf<TgaDeleteSQLStatement>()},
                                              {QStringLiteral("INSERT"), StatementClassOf<TgaInsertSQLStatement>()}};
    return registry;
}

bool LessNoCase(const QString& a, const QString& b)
{
    // Both the insertion in InitOperatorSymbols and the binary_search in IsTokenOperator must use
    // this ordering, or the search misses entries.
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

} // namespace

TgaAdvancedSQLParser::TgaAdvancedSQLParser()
{
    InitOperatorSymbols();
}

TgaAdvancedSQLParser::~TgaAdvancedSQLParser()
{
    FCurrentStatement.reset();
    FRetiredStatements.clear();
}

void TgaAdvancedSQLParser::InitOperatorSymbols()
{
    static const char* const symbols[] = {"ALL", "AND", "ANY", "BETWEEN", "EXISTS", "IN", "LIKE", "NOT", "OR", "SOME",
                                          "+",   "-",   "*",   "/",       "=",      ">",  "<",    ">=",  "<=", "<>"};
    for (const char* s : symbols) {
        const QString symbol = QString::fromLatin1(s);
        // Insertion sort: lower_bound finds the first entry not less than the symbol. If that
        // entry equals it ignoring case, it is a duplicate and the constructor throws.
        auto at = std::lower_bound(FOperatorSymbolList.begin(), FOperatorSymbolList.end(), symbol, LessNoCase);
        if (at != FOperatorSymbolList.end() && !LessNoCase(symbol, *at))
            throw Exception(QStringLiteral("String list does not allow duplicates"));
        FOperatorSymbolList.insert(at, symbol);
    }
}

void TgaAdvancedSQLParser::Reset()
{
    // The statement is dropped first because the base Reset scans the first token, and this
    // class's DoOnTokenParsed then creates a fresh statement for it.
    FCurrentStatement.reset();
    TgaBasicSQLParser::Reset();
}

TgaCustomSQLStatement* TgaAdvancedSQLParser::CurrentStatement()
{
    // The class is chosen from whatever token is current at the first call. For example, a first
    // token "select" picks the SELECT entry, since the lookup ignores case.
    if (!FCurrentStatement)
        FCurrentStatement = GetStatementClass()->Create(this);
    return FCurrentStatement.get();
}

void TgaAdvancedSQLParser::SetCurrentStatement(std::unique_ptr<TgaCustomSQLStatement> statement)
{
    // The old statement is usually the caller, still running in
    // TgaNoSQLStatement::DoTokenAddedInState, so it is kept alive here.
    if (FCurrentStatement)
        FRetiredStatements.push_back(std::move(FCurrentStatement));
    FCurrentStatement = std::move(statement);
}

TgaSQLSTatementClass TgaAdvancedSQLParser::GetStatementClass() const
{
    // Only a plain word chooses a class. Leading blanks or comments give TgaNoSQLStatement, which
    // waits for the first word.
    if (TokenType() == stSymbol)
        return GetStatementClassForToken(TokenString());
    return StatementClassOf<TgaNoSQLStatement>();
}

void TgaAdvancedSQLParser::DoOnTokenParsed()
{
    // The guard's destructor runs on return or on exception, after the call chain has left the
    // statements retired during this token.
    struct DropRetired {
        std::vector<std::unique_ptr<TgaCustomSQLStatement>>& retired;
        ~DropRetired() { retired.clear(); }
    } drop{FRetiredStatements};
    // The statement records the token before the OnTokenParsed handler runs, so the handler sees
    // it already added.
    CurrentStatement()->DoTokenParsed();
    TgaBasicSQLParser::DoOnTokenParsed();
}

void TgaAdvancedSQLParser::DoOnStatementComplete()
{
    if (FOnStatementComplete)
        FOnStatementComplete(this);
}

bool TgaAdvancedSQLParser::IsTokenOperator(const TgaSQLTokenObj* token) const
{
    if (!token)
        return false;
    const TSQLToken kind = token->TokenType();
    // Only symbol, '=' and other tokens can be operators, so a quoted or string "AND" is not one.
    if (kind != stSymbol && kind != stEQ && kind != stOther)
        return false;
    return std::binary_search(FOperatorSymbolList.begin(), FOperatorSymbolList.end(), token->TokenString(), LessNoCase);
}

int TgaAdvancedSQLParser::AddStatementClass(const QString& word, TgaSQLSTatementClass statementClass)
{
    auto& registry = Registry();
    // The word is stored upper-cased. The returned index is the entry's position at that moment,
    // and a later removal of an earlier entry shifts it.
    registry.push_back({word.toUpper(), statementClass});
    return int(registry.size()) - 1;
}

TgaSQLSTatementClass TgaAdvancedSQLParser::GetStatementClassForToken(const QString& word)
{
    const auto& registry = Registry();
    for (auto it = registry.rbegin(); it != registry.rend(); ++it) {
        if (QString::compare(it->Word, word, Qt::CaseInsensitive) == 0)
            return it->Class;
    }
    // A word without a registered class falls back to TgaUnkownSQLStatement.
    return StatementClassOf<TgaUnkownSQLStatement>();
}

void TgaAdvancedSQLParser::RemoveStatementClass(const QString& word, TgaSQLSTatementClass statementClass)
{
    auto& registry = Registry();
    const QString upper = word.toUpper();
    for (auto it = registry.rbegin(); it != registry.rend(); ++it) {
        // Both the word and the class must match. Only the newest matching entry is removed, and
        // std::next(it).base() turns the reverse iterator into the forward iterator of that
        // element.
        if (it->Word == upper && it->Class == statementClass) {
            registry.erase(std::next(it).base());
            return;
        }
    }
}

} // namespace sqlparser
