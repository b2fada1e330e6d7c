// Tables of FROM lists, joins and statement targets: a named table, a
// stored procedure call or a derived table, with an optional alias.
#pragma once
#include "SQL_Parser/SQLExpressions.h"

namespace sqlparser {

// Common base of the named-table, stored-procedure and derived-table references below; it adds
// only the visitor hook, so code holding a TgaSQLDataReference can visit any of them alike.
class TgaSQLDataReference : public TgaSQLStatementPart {
    TGA_CLASS(TgaSQLDataReference)
public:
    using TgaSQLStatementPart::TgaSQLStatementPart;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;
};

class TgaSQLTableReference : public TgaSQLDataReference {
    TGA_CLASS(TgaSQLTableReference)
public:
    using TgaSQLDataReference::TgaSQLDataReference;
    void ReleaseParseData() override;
    // The reference may end only if the last token was not a period, so a reference that stops at
    // "dbo." cannot be closed there and waits for the name after the period.
    bool GetCanParseEnd() const override { return !FLastWasPeriod; }
    void InitializeParse() override;
    void DoParseComplete() override;
    void DoParseStart() override;
    bool IsTokenValidInParse(const TgaSQLTokenObj* token) const override;
    bool IsTokenValidAsFirst(const TgaSQLTokenObj* token) const override;
    void ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token) override;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;

    QString TableName() const { return FName.NameText(); }
    void SetTableName(const QString& name) { FName.SetNameText(this, name, "Table name"); }
    TgaSQLTokenListBookmark* TableNameToken() const { return FName.Name.get(); }
    QString TablePrefix() const { return FName.PrefixText(); }
    void SetTablePrefix(const QString& prefix) { FName.SetPrefixText(this, prefix); }
    TgaSQLTokenList* TablePrefixies() const { return FName.Prefixies.get(); }

private:
    // Starts true, so a reference that has received no token yet cannot report that it may end.
    bool FLastWasPeriod = true;
    TgaQualifiedName FName;
};

class TgaSQLStoredProcReference : public TgaSQLDataReference {
    TGA_CLASS(TgaSQLStoredProcReference)
public:
    using TgaSQLDataReference::TgaSQLDataReference;
    void ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token) override;
    void ReleaseParseData() override;
    // A stored procedure call never reports that it may end, so the parse cannot close it on its
    // own at an arbitrary token.
    bool GetCanParseEnd() const override { return false; }
    void InitializeParse() override;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;

    QString StoredProcedureName() const { return FCall.NameText(); }
    void SetStoredProcedureName(const QString& name) { FCall.SetNameText(this, name, "Stored procedure name"); }
    TgaSQLExpressionList* StoredProcedureParameters() const
    {
        // The static cast takes the call's arguments to be an expression list; nothing here checks
        // that type.
        return static_cast<TgaSQLExpressionList*>(FCall.Arguments.get());
    }

private:
    TgaCallParse FCall;
};

class TgaSQLSelectReference : public TgaSQLDataReference {
    TGA_CLASS(TgaSQLSelectReference)
public:
    using TgaSQLDataReference::TgaSQLDataReference;
    void ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token) override;
    void ReleaseParseData() override;
    bool GetCanParseEnd() const override { return false; }
    void InitializeParse() override;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;
    // The inner statement of the derived table; it stays owned by FSubSelect, so the pointer must
    // not outlive this reference.
    TgaCustomSQLStatement* SelectStm() const { return FSubSelect.SelectStm.get(); }

private:
    TgaSubSelectParse FSubSelect;
};

class TgaSQLTable : public TgaSQLStatementPart {
    TGA_CLASS(TgaSQLTable)
public:
    using TgaSQLStatementPart::TgaSQLStatementPart;
    ~TgaSQLTable() override;
    void ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token) override;
    void ReleaseParseData() override;
    bool GetCanParseEnd() const override;
    void DoParseComplete() override;
    void DoParseStart() override;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;

    TgaSQLDataReference* DataReference() const { return FDataReference.get(); }
    // Defaults to true; a caller turns it off where a target table takes no alias.
    bool IsAliasAllowed() const { return FIsAliasAllowed; }
    void SetIsAliasAllowed(bool allowed) { FIsAliasAllowed = allowed; }
    QString TableAlias() const;
    void SetTableAlias(const QString& alias);
    TgaSQLTokenListBookmark* TableAliasToken() const { return FTableAlias.get(); }
    QString TableName() const;
    void SetTableName(const QString& name);
    QString TablePrefix() const;
    void SetTablePrefix(const QString& prefix);
    // The named table, none for a call or a derived table.
    TgaSQLTableReference* NamedTable() const { return FNamedTable; }

private:
    void ConvertDataReference();
    void ParseTableAliasToken(TgaSQLTokenObj* token);
    void ReleaseTableData();
    std::unique_ptr<TgaSQLDataReference> FDataReference;
    // Non-owning pointer to the same object FDataReference owns, so it has to be set or cleared
    // whenever FDataReference is replaced or released, or it dangles.
    TgaSQLTableReference* FNamedTable = nullptr; // the data reference while it is a named table
    bool FIsAliasAllowed = true;
    bool FLastWasDelmitier = false;
    std::unique_ptr<TgaSQLTokenListBookmark> FTableAlias;
};

class TgaSQLTableList : public TgaSQLStatementPartList {
    TGA_CLASS(TgaSQLTableList)
public:
    // The list is tied to its owner statement, which its parts share.
    explicit TgaSQLTableList(TgaCustomSQLStatement* ownerStatement);
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;
};

} // namespace sqlparser
