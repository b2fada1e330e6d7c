// The statement parser: hands every scanned token to the current statement,
// whose class is chosen by the first word of the text.
#pragma once
#include "SQL_Parser/BasicSQLParser.h"
#include "SQL_Parser/CustomSQLStatement.h"
#include <QString>
#include <memory>
#include <vector>

namespace sqlparser {

class TgaAdvancedSQLParser : public TgaBasicSQLParser {
    TGA_CLASS(TgaAdvancedSQLParser)
public:
    TgaAdvancedSQLParser();
    ~TgaAdvancedSQLParser() override;

    virtual void DoOnStatementComplete();
    void DoOnTokenParsed() override;
    void Reset() override;

    TgaCustomSQLStatement* CurrentStatement();
    TgaSQLSTatementClass GetStatementClass() const;
    bool IsTokenOperator(const TgaSQLTokenObj* token) const;
    // Replaces the current statement; the old one is freed once the token
    // being processed is done with.
    void SetCurrentStatement(std::unique_ptr<TgaCustomSQLStatement> statement);

    const TNotifyEvent& OnStatementComplete() const { return FOnStatementComplete; }
    void SetOnStatementComplete(TNotifyEvent handler) { FOnStatementComplete = std::move(handler); }
    const std::vector<QString>& OperatorSymbolList() const { return FOperatorSymbolList; }

    // The process-wide registry of statement classes by first word.
    static int AddStatementClass(const QString& word, TgaSQLSTatementClass statementClass);
    static TgaSQLSTatementClass GetStatementClassForToken(const QString& word);
    static void RemoveStatementClass(const QString& word, TgaSQLSTatementClass statementClass);

private:
    void InitOperatorSymbols();
    std::unique_ptr<TgaCustomSQLStatement> FCurrentStatement;
    std::vector<std::unique_ptr<TgaCustomSQLStatement>> FRetiredStatements;
    TNotifyEvent FOnStatementComplete;
    std::vector<QString> FOperatorSymbolList; // sorted, without regard to case
};

} // namespace sqlparser
