// A statement part: a parser for one piece of a statement and a window on
// the statement's chain covering exactly that piece.
#pragma once
#include "SQL_Parser/SQLTokenList.h"

namespace sqlparser {

class TgaCustomSQLStatement;

class TgaSQLStatementPart : public TgaSQLTokenList {
    TGA_CLASS(TgaSQLStatementPart)
public:
    explicit TgaSQLStatementPart(TgaCustomSQLStatement* ownerStatement);                   // Create
    TgaSQLStatementPart(TgaCustomSQLStatement* ownerStatement, TgaSQLTokenList* mirrored); // CreateMirror
    // A descendant lets go of its own parse data in its destructor.
    ~TgaSQLStatementPart() override;
    void AfterConstruction() override;
    // Pooled: a long list makes one per item.
    static void* operator new(std::size_t size) { return PoolAllocate<TgaSQLStatementPart>(size); }
    static void operator delete(void* p, std::size_t size) { PoolFree<TgaSQLStatementPart>(p, size); }

    virtual void CheckCanEdit() const;
    virtual void ReleaseParseData();
    virtual bool GetCanParseEnd() const { return true; }
    virtual void InitializeParse();
    virtual void DoParseComplete();
    virtual void DoParseStart();
    virtual QString GetInvalidTokenMessage(const TgaSQLTokenObj* token) const;
    virtual bool IsTokenValidInParse(const TgaSQLTokenObj*) const { return true; }
    virtual bool IsTokenValidAsFirst(const TgaSQLTokenObj*) const { return true; }
    virtual void CompleteParseAtPreviousToken();

    void SetAsString(const QString& text) override;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;
    void ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token) override;

    void CheckTokenValid(TgaSQLTokenObj* token);
    bool IsTokenValid(const TgaSQLTokenObj* token) const;
    void RestartParse();

    bool CanParseEnd() const { return GetCanParseEnd(); }
    bool IsInvalid() const { return FIsInvalid; }
    void SetIsInvalid(bool invalid) { FIsInvalid = invalid; }
    bool ParseComplete() const { return FParseComplete; }
    void SetParseComplete(bool complete);
    bool ParseStarted() const { return FParseStarted; }

protected:
    bool FIsInvalid = false;
    bool FParseComplete = false;
    bool FParseStarted = false;

private:
    void ReleaseOwnParseData();
};

// A class of statement parts, created on the owner statement.
using TgaSQLStatementPartClass = std::unique_ptr<TgaSQLStatementPart> (*)(TgaCustomSQLStatement* ownerStatement);

template <class T>
std::unique_ptr<TgaSQLStatementPart> CreateStatementPart(TgaCustomSQLStatement* ownerStatement)
{
    return gaNew<T>(ownerStatement);
}

} // namespace sqlparser
