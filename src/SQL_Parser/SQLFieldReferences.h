// Items of GROUP BY and ORDER BY (a field, a column number or a call), the
// two clause lists, and the plain field list of INSERT column lists.
#pragma once
#include "SQL_Parser/SQLExpressions.h"

namespace sqlparser {

// Stays sfrUnknown until the first token sets sfrFieldNumber or sfrField. A later "(" turns it
// into sfrFunction.
enum TgaSecondaryFieldReferenceType { sfrUnknown, sfrField, sfrFieldNumber, sfrFunction };
// onhNotSpecified is the start value and also what SetNullHandling uses to strip NULLS FIRST/LAST.
enum TgaOrderByNullHandling { onhNotSpecified, onhNullsFirst, onhNullLast };

// Wraps one owned inner part, whose concrete class follows FReferenceType.
class TgaSecondaryFieldReference : public TgaSQLStatementPart {
    TGA_CLASS(TgaSecondaryFieldReference)
public:
    using TgaSQLStatementPart::TgaSQLStatementPart;
    ~TgaSecondaryFieldReference() override;
    void ReleaseParseData() override;
    bool GetCanParseEnd() const override;
    void InitializeParse() override;
    void DoParseComplete() override;
    void ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token) override;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;

    TgaSQLStatementPart* Reference() const { return FReference.get(); }
    TgaSecondaryFieldReferenceType ReferenceType() const { return FReferenceType; }

protected:
    void ConvertToFunction();
    // Owned. Replacing it, as ConvertToFunction does, frees the old part.
    std::unique_ptr<TgaSQLStatementPart> FReference;
    TgaSecondaryFieldReferenceType FReferenceType = sfrUnknown;
};

// Completes as soon as its inner part completes.
class TgaSQLGroupByReference : public TgaSecondaryFieldReference {
    TGA_CLASS(TgaSQLGroupByReference)
public:
    using TgaSecondaryFieldReference::TgaSecondaryFieldReference;
    void ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token) override;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;
};

// Adds an ASC/DESC bookmark and a NULLS FIRST/LAST window to the item.
class TgaSQLOrderByReference : public TgaSecondaryFieldReference {
    TGA_CLASS(TgaSQLOrderByReference)
public:
    using TgaSecondaryFieldReference::TgaSecondaryFieldReference;
    ~TgaSQLOrderByReference() override;
    void ReleaseParseData() override;
    void InitializeParse() override;
    void DoParseComplete() override;
    void ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token) override;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;

    TgaOrderByNullHandling NullHandling() const { return FNullHandling; }
    void SetNullHandling(TgaOrderByNullHandling handling);
    TgaSQLTokenList* NullHandlingTokens() const { return FNullHandlingTokens.get(); }
    QString OrderDescriptorStr() const;
    void SetOrderDescriptorStr(const QString& descriptor);
    bool OrderedAscending() const;
    void SetOrderedAscending(bool ascending);
    TgaSQLFieldReference* OrderField() const;

private:
    void CompleteReferenceHere();
    void ReleaseOrderData();
    TgaOrderByNullHandling FNullHandling = onhNotSpecified;
    // Starts at a NULLS token or at an inserted placeholder. It stays null until NULLS is parsed
    // or the item completes.
    std::unique_ptr<TgaSQLTokenList> FNullHandlingTokens;
    // Points at the ASC or DESC token; null when the item has none.
    std::unique_ptr<TgaSQLTokenListBookmark> FOrderDescriptor;
};

// Items are TgaSQLFieldReference parts.
class TgaSQLFieldList : public TgaSQLStatementPartList {
    TGA_CLASS(TgaSQLFieldList)
public:
    explicit TgaSQLFieldList(TgaCustomSQLStatement* ownerStatement);
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;
};

// A list that begins with two keywords ("GROUP BY", "ORDER BY").
class TgaSQLKeywordPartList : public TgaSQLStatementPartList {
    TGA_CLASS(TgaSQLKeywordPartList)
public:
    using TgaSQLStatementPartList::TgaSQLStatementPartList;
    QString GetAsString() override;
    void ResetParseState() override;
    void SetAsString(const QString& text) override;
    void ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token) override;

protected:
    virtual const char* Keyword() const = 0; // "GROUP", "ORDER"
    bool FInItemList = false;                // "BY" seen
};

class TgaSQLGroupByList : public TgaSQLKeywordPartList {
    TGA_CLASS(TgaSQLGroupByList)
public:
    explicit TgaSQLGroupByList(TgaCustomSQLStatement* ownerStatement);
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;

protected:
    const char* Keyword() const override { return "GROUP"; }
};

class TgaSQLOrderByList : public TgaSQLKeywordPartList {
    TGA_CLASS(TgaSQLOrderByList)
public:
    explicit TgaSQLOrderByList(TgaCustomSQLStatement* ownerStatement);
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;
    // Null when the current part is not an ORDER BY item.
    TgaSQLOrderByReference* CurrentItem() const;

protected:
    const char* Keyword() const override { return "ORDER"; }
};

} // namespace sqlparser
