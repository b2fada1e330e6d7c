// The statement base: its token chains, part stack and registries of
// fields, field references and tables.
#pragma once
#include "SQL_Parser/GaObject.h"
#include "SQL_Parser/SQLTokenList.h"
#include <memory>
#include <vector>

namespace sqlparser {

class TgaAdvancedSQLParser;
class TgaSQLStatementPart;
class TgaParserVisitorBase;

enum TSQLStatementType {
    sstSelect,
    sstInsert,
    sstUpdate,
    sstDelete,
    sstCreate,
    sstAlter,
    sstDrop,
    sstUnknown,
    sstNoStatementFound
};

// Tag of the sub-statement constructor.
struct TgaOwnedStatement {};

class TgaCustomSQLStatement : public TgaObject {
    TGA_CLASS(TgaCustomSQLStatement)
public:
    explicit TgaCustomSQLStatement(TgaAdvancedSQLParser* parser);                            // Create
    TgaCustomSQLStatement(TgaAdvancedSQLParser* parser, TgaCustomSQLStatement* placeholder); // CreateFromStatement
    TgaCustomSQLStatement(TgaOwnedStatement, TgaCustomSQLStatement* parent);                 // CreateOwned
    ~TgaCustomSQLStatement() override;

    virtual void StartStatementPart() {}
    virtual void FinishStatementPart() {}
    virtual void DoStatementComplete();
    virtual QString GetAsString() const;
    virtual TSQLStatementType GetStatementType() const = 0;
    virtual bool IsStatementEndToken(const TgaSQLTokenObj* token) const;
    virtual void DoTokenAddedInError(TgaObject* sender, TgaSQLTokenObj* token);
    virtual void DoTokenAddedInState(TgaObject* sender, TgaSQLTokenObj* token);
    virtual void PartParseCompleted(TgaSQLStatementPart* part);
    virtual void PartParseStarted(TgaSQLStatementPart* part);
    virtual void AcceptParserVisitor(TgaParserVisitorBase* visitor);
    virtual bool CanParseEnd() const;
    virtual void Clear();
    virtual void DoTokenAdded(TgaObject* sender, TgaSQLTokenObj* token);

    void AddField(TgaSQLTokenList* list);
    void AddFieldReference(TgaSQLTokenList* list);
    void AddTable(TgaSQLTokenList* list);
    void RemoveField(TgaSQLTokenList* list);
    void RemoveFieldReference(TgaSQLTokenList* list);
    void RemoveTable(TgaSQLTokenList* list);
    void DoTokenParsed();
    void FinishSubStatement();
    bool IsTokenOperator(const TgaSQLTokenObj* token) const;
    void ReleaseOwnedItems();
    // Takes the part off the part stack wherever it stands.
    void DropFromPartStack(TgaSQLStatementPart* part);
    // Raises EgaSQLParserException when one more part would nest deeper
    // than kMaxPartDepth, counting the parts open in enclosing statements.
    void CheckPartDepth() const;
    static constexpr std::size_t kMaxPartDepth = 256;

    TgaListOfSQLTokenLists* AllFieldReferences() const { return FAllFieldReferences.get(); }
    TgaListOfSQLTokenLists* AllFields() const { return FAllFields.get(); }
    TgaListOfSQLTokenLists* AllTables() const { return FAllTables.get(); }
    QString AsString() const { return GetAsString(); }
    TgaSQLTokenHolderList* CurrentSQL() const { return FCurrentSQL.get(); }
    TgaSQLTokenHolderList* OriginalSQL() const { return FOriginalSQL.get(); }
    TgaSQLTokenObj* CurrentToken() const { return FCurrentToken; }
    TSQLStatementType StatementType() const { return GetStatementType(); }
    int StatusCode() const { return FStatusCode; }
    void SetStatusCode(int code) { FStatusCode = code; }
    TgaSQLStatementPart* TopStatementPart() const;
    const std::vector<TgaSQLStatementPart*>& StatementPartStack() const { return FStatementPartStack; }
    TgaAdvancedSQLParser* OwnerParser() const { return FOwnerParser; }
    TgaCustomSQLStatement* OwnerStm() const { return FOwnerStm; }

protected:
    std::unique_ptr<TgaListOfSQLTokenLists> FAllFieldReferences;
    std::unique_ptr<TgaListOfSQLTokenLists> FAllFields;
    std::unique_ptr<TgaListOfSQLTokenLists> FAllTables;
    std::unique_ptr<TgaSQLTokenHolderList> FCurrentSQL;
    TgaSQLTokenObj* FCurrentToken = nullptr;
    int FInternalStatementState = 0;
    std::unique_ptr<TgaSQLTokenHolderList> FOriginalSQL;
    TgaAdvancedSQLParser* FOwnerParser = nullptr;
    TgaCustomSQLStatement* FOwnerStm = nullptr;
    std::vector<TgaSQLStatementPart*> FStatementPartStack;
    int FStatusCode = 0;
    // An end token while a started part cannot end (an open bracket, a
    // name after a period) is a readable parse error naming that part.
    void CheckCanEndAt(const TgaSQLTokenObj* token) const;

private:
    void CreateRegistries();
    QString PartStackDump(TgaSQLStatementPart* removed) const;
};

// A class of statements: its name and its three ways of construction.
struct TgaSQLStatementClassInfo {
    const char* Name;
    std::unique_ptr<TgaCustomSQLStatement> (*Create)(TgaAdvancedSQLParser* parser);
    std::unique_ptr<TgaCustomSQLStatement> (*CreateFromStatement)(TgaAdvancedSQLParser* parser,
                                                                  TgaCustomSQLStatement* placeholder);
    std::unique_ptr<TgaCustomSQLStatement> (*CreateOwned)(TgaCustomSQLStatement* parent);
};
using TgaSQLSTatementClass = const TgaSQLStatementClassInfo*;

template <class T>
TgaSQLSTatementClass StatementClassOf()
{
    static const TgaSQLStatementClassInfo info{
        T::StaticClassName(),
        [](TgaAdvancedSQLParser* parser) -> std::unique_ptr<TgaCustomSQLStatement> { return gaNew<T>(parser); },
        [](TgaAdvancedSQLParser* parser, TgaCustomSQLStatement* placeholder) -> std::unique_ptr<TgaCustomSQLStatement> {
            return gaNew<T>(parser, placeholder);
        },
        [](TgaCustomSQLStatement* parent) -> std::unique_ptr<TgaCustomSQLStatement> {
            return gaNew<T>(TgaOwnedStatement{}, parent);
        }};
    return &info;
}

// Holds the tokens before the first word, then hands over to the statement
// class of that word.
class TgaNoSQLStatement : public TgaCustomSQLStatement {
    TGA_CLASS(TgaNoSQLStatement)
public:
    using TgaCustomSQLStatement::TgaCustomSQLStatement;
    TSQLStatementType GetStatementType() const override { return sstNoStatementFound; }
    void DoTokenAddedInState(TgaObject* sender, TgaSQLTokenObj* token) override;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;
};

// A statement of an unregistered word: keeps every token, interprets none.
class TgaUnkownSQLStatement : public TgaCustomSQLStatement {
    TGA_CLASS(TgaUnkownSQLStatement)
public:
    using TgaCustomSQLStatement::TgaCustomSQLStatement;
    TSQLStatementType GetStatementType() const override { return sstUnknown; }
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;
};

} // namespace sqlparser
