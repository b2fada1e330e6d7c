// A comma-separated list of statement parts, optionally between parentheses.
#pragma once
#include "SQL_Parser/SQLStatementPart.h"
#include <memory>

namespace sqlparser {

// Owns its parts through the base list and its window through FTokenList. It is driven by
// ExecuteTokenAdded from the statement.
class TgaSQLStatementPartList : public TgaListOfSQLTokenLists {
    TGA_CLASS(TgaSQLStatementPartList)
public:
    // Only descendants are made; the list's own window starts at the
    // statement's cursor.
    TgaSQLStatementPartList(TgaCustomSQLStatement* ownerStatement, TgaSQLStatementPartClass partType);
    ~TgaSQLStatementPartList() override;
    void AfterConstruction() override;

    // The default ignores the token and calls the part-class function with the owner statement.
    virtual std::unique_ptr<TgaSQLStatementPart> CreatePart(TgaSQLTokenObj* token);
    virtual void ClearParts();
    virtual bool GetCanParseEnd() const;
    virtual void ResetParseState();
    virtual void DoParseComplete();
    virtual bool IsSeparatorToken(const TgaSQLTokenObj* token) const;
    virtual bool IsSkippableToken(const TgaSQLTokenObj* token) const;
    virtual void SetAsString(const QString& text);
    virtual void CompleteParseAtPreviousToken();

    void Clear() override;
    QString GetAsString() override;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;
    void ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token) override;

    TgaSQLStatementPart* GetOrCreateCurrentPart(TgaSQLTokenObj* token);
    void StartParse(TgaSQLTokenObj* token);
    void RestartParse();

    bool CanParseEnd() const { return GetCanParseEnd(); }
    bool ParenEnclosedList() const { return FParenEnclosedList; }
    void SetParenEnclosedList(bool enclosed) { FParenEnclosedList = enclosed; }
    bool ParseComplete() const { return FParseComplete; }
    void SetParseComplete(bool complete);
    bool ParseStarted() const { return FParseStarted; }
    TgaSQLTokenList* TokenList() const { return FTokenList.get(); }
    TgaSQLStatementPart* CurrentPart() const { return FCurrentPart; }
    TgaCustomSQLStatement* OwnerStatement() const { return FOwnerStatement; }

protected:
    // Not owned. Every part and the window are created on this statement.
    TgaCustomSQLStatement* FOwnerStatement;
    // When set, StartParse demands "(" first and ExecuteTokenAdded ends the list on ")".
    bool FParenEnclosedList = false;
    bool FParseComplete = false;
    bool FParseStarted = false;
    // Called by CreatePart to make each new part.
    TgaSQLStatementPartClass FStatementPartType;
    // Owned. It is reset in the destructor, before the parts are released by the base.
    std::unique_ptr<TgaSQLTokenList> FTokenList;
    // The part still being fed, owned by the base list. It is null between parts and after
    // completion.
    TgaSQLStatementPart* FCurrentPart = nullptr;
};

} // namespace sqlparser
