// Expressions: flat sequences of sub-parts (field references, constants,
// operators, calls, parenthesised expressions, sub-selects) chosen by a
// small look-ahead scanner, and the WHERE, ON and HAVING clauses.
#pragma once
#include "SQL_Parser/SQLStatementPart.h"
#include "SQL_Parser/SQLStatementPartList.h"
#include <memory>
#include <vector>

namespace sqlparser {

// Kinds a part reports through GetExpressionType. TgaSQLMultipartExpression and
// TgaSQLSubExpression both return eptMultipart, so this value alone does not tell them apart.
enum TgaSQLExpressionPartType {
    eptUnknown,
    eptMultipart,
    eptFieldRef,
    eptConstant,
    eptFunction,
    eptOperator,
    eptSubSelect,
    eptUnrecognized
};
// Scan states of TgaSQLExpressionPartBuilder. It starts at ebsNoTokensParsed and refuses to end
// while in ebsLParenScanned.
enum TgaSQLExpressionBuilderState {
    ebsNoTokensParsed,
    ebsSymbolParsed,
    ebsLParenScanned,
    ebsAfterSymbolSequence,
    ebsScanDone
};
// How settled the builder's choice of part type is. FDecision starts at ebdInsufficientInfo.
enum TgaSQLExpressionBuilderDecision { ebdInsufficientInfo, ebdSuggestion, ebdFinaldecision };

class TgaSQLExpressionBase : public TgaSQLStatementPart {
    TGA_CLASS(TgaSQLExpressionBase)
public:
    using TgaSQLStatementPart::TgaSQLStatementPart;
    virtual TgaSQLExpressionPartType GetExpressionType() const = 0;
    // A non-virtual front for the pure GetExpressionType that each concrete part supplies.
    TgaSQLExpressionPartType ExpressionType() const { return GetExpressionType(); }
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;
};

// A piece that sits in a sibling chain. Only TgaSQLMultipartExpression, as a friend, can set the
// private links, so other code can only walk the chain.
class TgaSQLExpressionPart : public TgaSQLExpressionBase {
    TGA_CLASS(TgaSQLExpressionPart)
public:
    using TgaSQLExpressionBase::TgaSQLExpressionBase;
    TgaSQLExpressionPart* NextExpressionPart() const { return FNextExpressionPart; }
    TgaSQLExpressionPart* PreviousExpressionPart() const { return FPreviousExpressionPart; }
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;

private:
    friend class TgaSQLMultipartExpression;
    // Non-owning links, null on a new part until a multipart expression sets them.
    TgaSQLExpressionPart* FNextExpressionPart = nullptr;
    TgaSQLExpressionPart* FPreviousExpressionPart = nullptr;
};

// Shared by field and table references: the name and the prefix before it.
struct TgaQualifiedName {
    // The name bookmark and the prefix list are both owned here. FieldNameToken and FieldPrefixies
    // hand them out as raw pointers, which are null when unset.
    std::unique_ptr<TgaSQLTokenListBookmark> Name;
    std::unique_ptr<TgaSQLTokenList> Prefixies;
    bool QuotedName = true; // the name is read with its quotes
    void Start(TgaSQLStatementPart* part);
    // Puts the name on the node and ends the prefix before it.
    void Complete(TgaSQLStatementPart* part, TdllNode* nameNode);
    QString NameText() const;
    QString PrefixText() const;
    // The argument text goes along with the name. TgaSQLExpressionFunction passes "Function name"
    // the same way for its call name.
    void SetNameText(TgaSQLStatementPart* part, const QString& name, const char* argument);
    void SetPrefixText(TgaSQLStatementPart* part, const QString& prefix);
    void Release();
};

// "name", "prefix.name", "prefix.*" or "*".
class TgaSQLFieldReference : public TgaSQLExpressionPart {
    TGA_CLASS(TgaSQLFieldReference)
public:
    using TgaSQLExpressionPart::TgaSQLExpressionPart;
    ~TgaSQLFieldReference() override;

    TgaSQLExpressionPartType GetExpressionType() const override { return eptFieldRef; }
    void ReleaseParseData() override;
    // Ending is allowed only while FLastWasPeriod is false. Since the flag starts true, a new
    // reference says it cannot end until the flag is cleared.
    bool GetCanParseEnd() const override { return !FLastWasPeriod; }
    void InitializeParse() override;
    void DoParseComplete() override;
    void DoParseStart() override;
    QString GetInvalidTokenMessage(const TgaSQLTokenObj* token) const override;
    bool IsTokenValidInParse(const TgaSQLTokenObj* token) const override;
    bool IsTokenValidAsFirst(const TgaSQLTokenObj* token) const override;
    void ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token) override;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;

    QString FieldName() const;
    void SetFieldName(const QString& name);
    TgaSQLTokenListBookmark* FieldNameToken() const { return FName.Name.get(); }
    QString FieldPrefix() const;
    void SetFieldPrefix(const QString& prefix);
    TgaSQLTokenList* FieldPrefixies() const { return FName.Prefixies.get(); }

private:
    void ReleaseReferenceData();
    TgaQualifiedName FName;
    bool FLastWasPeriod = true;
};

// A look-ahead scanner that records a scan state, a part type and a decision through Decide.
// GetExpressionType reports the recorded type, which is eptUnknown before any decision.
// CreateExpressionPart returns an owned TgaSQLExpressionPart.
class TgaSQLExpressionPartBuilder : public TgaSQLExpressionBase {
    TGA_CLASS(TgaSQLExpressionPartBuilder)
public:
    using TgaSQLExpressionBase::TgaSQLExpressionBase;
    TgaSQLExpressionPartType GetExpressionType() const override { return FExpressionType; }
    void InitializeParse() override;
    // Every scan state except ebsLParenScanned lets the scan end.
    bool GetCanParseEnd() const override { return FScanState != ebsLParenScanned; }
    void ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token) override;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;
    virtual std::unique_ptr<TgaSQLExpressionPart> CreateExpressionPart();

    TgaSQLExpressionBuilderDecision Decision() const { return FDecision; }

private:
    void Decide(TgaSQLExpressionBuilderState state, TgaSQLExpressionPartType type,
                TgaSQLExpressionBuilderDecision decision);
    // The three fields are set together by Decide.
    TgaSQLExpressionBuilderDecision FDecision = ebdInsufficientInfo;
    TgaSQLExpressionPartType FExpressionType = eptUnknown;
    TgaSQLExpressionBuilderState FScanState = ebsNoTokensParsed;
};

// A part of one token, complete at once.
class TgaSQLSingleTokenExpression : public TgaSQLExpressionPart {
    TGA_CLASS(TgaSQLSingleTokenExpression)
public:
    using TgaSQLExpressionPart::TgaSQLExpressionPart;
    void ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token) override;

protected:
    // Hook for subclasses to narrow which token they take. The default accepts any token, and
    // TgaSQLUnrecognizedExpression keeps that default.
    virtual bool Accepts(const TgaSQLTokenObj*) const { return true; }
};

class TgaSQLUnrecognizedExpression : public TgaSQLSingleTokenExpression {
    TGA_CLASS(TgaSQLUnrecognizedExpression)
public:
    using TgaSQLSingleTokenExpression::TgaSQLSingleTokenExpression;
    TgaSQLExpressionPartType GetExpressionType() const override { return eptUnrecognized; }
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;
};

// A one-token constant, which overrides Accepts in place of the accept-all default.
class TgaSQLExpressionConstant : public TgaSQLSingleTokenExpression {
    TGA_CLASS(TgaSQLExpressionConstant)
public:
    using TgaSQLSingleTokenExpression::TgaSQLSingleTokenExpression;
    TgaSQLExpressionPartType GetExpressionType() const override { return eptConstant; }
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;

protected:
    bool Accepts(const TgaSQLTokenObj* token) const override;
};

// A one-token operator, which also overrides Accepts.
class TgaSQLExpressionOperator : public TgaSQLSingleTokenExpression {
    TGA_CLASS(TgaSQLExpressionOperator)
public:
    using TgaSQLSingleTokenExpression::TgaSQLSingleTokenExpression;
    TgaSQLExpressionPartType GetExpressionType() const override { return eptOperator; }
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;

protected:
    bool Accepts(const TgaSQLTokenObj* token) const override;
};

// Sub-parts are owned as unique_ptrs in FSubParts. FFirstSubPart, FLastSubPart and
// FExpressionPartInParse are raw pointers and own nothing. This is the one class allowed, as a
// friend, to set the sibling links of TgaSQLExpressionPart.
class TgaSQLMultipartExpression : public TgaSQLExpressionPart {
    TGA_CLASS(TgaSQLMultipartExpression)
public:
    using TgaSQLExpressionPart::TgaSQLExpressionPart;
    ~TgaSQLMultipartExpression() override;

    TgaSQLExpressionPartType GetExpressionType() const override { return eptMultipart; }
    void ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token) override;
    bool GetCanParseEnd() const override;
    void DoParseComplete() override;
    void ReleaseParseData() override;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;
    void CreatePartFromScanner();

    TgaSQLExpressionPart* FirstSubPart() const { return FFirstSubPart; }
    TgaSQLExpressionPart* LastSubPart() const { return FLastSubPart; }
    // Returns raw pointers; the sub-parts stay owned by this expression.
    std::vector<TgaSQLExpressionPart*> SubParts() const;

protected:
    void ReleaseExpressionData();
    TgaSQLExpressionPart* FExpressionPartInParse = nullptr;
    // The builder is owned by this expression.
    std::unique_ptr<TgaSQLExpressionPartBuilder> FExpressionScanner;
    TgaSQLExpressionPart* FFirstSubPart = nullptr;
    bool FInPartParse = false;
    TgaSQLExpressionPart* FLastSubPart = nullptr;

private:
    std::vector<std::unique_ptr<TgaSQLExpressionPart>> FSubParts;
    // A raw chain node, not owned.
    TdllNode* FRefeedFrom = nullptr;
    bool FRefeeding = false;
};

// The plain expression type; TgaSQLExpressionList::Expression casts list nodes to it.
class TgaSQLExpression : public TgaSQLMultipartExpression {
    TGA_CLASS(TgaSQLExpression)
public:
    using TgaSQLMultipartExpression::TgaSQLMultipartExpression;
    void InitializeParse() override;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;
};

// "(" expression ")".
class TgaSQLSubExpression : public TgaSQLExpressionPart {
    TGA_CLASS(TgaSQLSubExpression)
public:
    using TgaSQLExpressionPart::TgaSQLExpressionPart;
    ~TgaSQLSubExpression() override;
    // Reports eptMultipart although it derives from TgaSQLExpressionPart, not from
    // TgaSQLMultipartExpression.
    TgaSQLExpressionPartType GetExpressionType() const override { return eptMultipart; }
    void InitializeParse() override;
    void ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token) override;
    // Never says it can end. A container that tests ParseComplete() || CanParseEnd(), as
    // TgaSecondaryFieldReference does, treats it as endable only once it is complete.
    bool GetCanParseEnd() const override { return false; }
    void ReleaseParseData() override;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;
    TgaSQLExpression* ExpressionBody() const { return FExpressionBody.get(); }

private:
    // Owned body, handed out raw by ExpressionBody.
    std::unique_ptr<TgaSQLExpression> FExpressionBody;
};

class TgaSQLExpressionList : public TgaSQLStatementPartList {
    TGA_CLASS(TgaSQLExpressionList)
public:
    explicit TgaSQLExpressionList(TgaCustomSQLStatement* ownerStatement);
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;
    // An unchecked static_cast: the node's dllnData must hold a TgaSQLExpression, or the result is
    // undefined.
    TgaSQLExpression* Expression(TdllNode* node) const { return static_cast<TgaSQLExpression*>(node->dllnData); }
};

class TgaSQLFunctionParamsList : public TgaSQLExpressionList {
    TGA_CLASS(TgaSQLFunctionParamsList)
public:
    using TgaSQLExpressionList::TgaSQLExpressionList;
    std::unique_ptr<TgaSQLStatementPart> CreatePart(TgaSQLTokenObj* token) override;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;
    bool AllowAsterixParam() const { return FAllowAsterixParam; }
    void SetAllowAsterixParam(bool allow) { FAllowAsterixParam = allow; }

private:
    // Starts false, so the list does not allow an asterisk parameter until
    // SetAllowAsterixParam(true) is called.
    bool FAllowAsterixParam = false;
};

// The "name ( arguments )" grammar of calls and stored procedures.
struct TgaCallParse {
    std::unique_ptr<TgaSQLTokenListBookmark> Name;
    // Declared as a generic part list. TgaSQLExpressionFunction::FunctionParameters static_casts
    // it to TgaSQLFunctionParamsList, so whatever fills it must create that type.
    std::unique_ptr<TgaSQLStatementPartList> Arguments;
    bool ParameterParseStarted = false;
    // The token has passed the part's own step; returns true when it named the call.
    bool Feed(TgaSQLStatementPart* part, TgaObject* sender, TgaSQLTokenObj* token);
    QString NameText() const;
    void SetNameText(TgaSQLStatementPart* part, const QString& name, const char* argument);
    void Release();
};

class TgaSQLExpressionFunction : public TgaSQLExpressionPart {
    TGA_CLASS(TgaSQLExpressionFunction)
public:
    using TgaSQLExpressionPart::TgaSQLExpressionPart;
    ~TgaSQLExpressionFunction() override;
    TgaSQLExpressionPartType GetExpressionType() const override { return eptFunction; }
    void InitializeParse() override;
    void ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token) override;
    // Like the sub-expression and sub-select, this part counts as endable only after it is
    // complete.
    bool GetCanParseEnd() const override { return false; }
    void ReleaseParseData() override;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;

    QString FunctionName() const { return FCall.NameText(); }
    void SetFunctionName(const QString& name) { FCall.SetNameText(this, name, "Function name"); }
    TgaSQLFunctionParamsList* FunctionParameters() const
    {
        // Null while Arguments is empty, since a static_cast of null stays null.
        return static_cast<TgaSQLFunctionParamsList*>(FCall.Arguments.get());
    }

private:
    TgaCallParse FCall;
};

// The "( select ... )" grammar of sub-selects and derived tables.
struct TgaSubSelectParse {
    // The owned select statement. FirstToken is a raw token pointer and owns nothing.
    std::unique_ptr<TgaCustomSQLStatement> SelectStm;
    TgaSQLTokenObj* FirstToken = nullptr;
    void Feed(TgaSQLStatementPart* part, TgaSQLTokenObj* token);
    void Release();
};

class TgaSQLExpressionSubselect : public TgaSQLExpressionPart {
    TGA_CLASS(TgaSQLExpressionSubselect)
public:
    using TgaSQLExpressionPart::TgaSQLExpressionPart;
    ~TgaSQLExpressionSubselect() override;
    TgaSQLExpressionPartType GetExpressionType() const override { return eptSubSelect; }
    void InitializeParse() override;
    void ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token) override;
    bool GetCanParseEnd() const override { return false; }
    void ReleaseParseData() override;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;
    // Raw access to the owned statement, null while none is set.
    TgaCustomSQLStatement* SelectStm() const { return FSubSelect.SelectStm.get(); }

private:
    TgaSubSelectParse FSubSelect;
};

// An expression that begins with its keyword.
class TgaSQLClauseExpression : public TgaSQLMultipartExpression {
    TGA_CLASS(TgaSQLClauseExpression)
public:
    using TgaSQLMultipartExpression::TgaSQLMultipartExpression;
    QString GetAsString() const override;
    void SetAsString(const QString& text) override;
    void ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token) override;

protected:
    // Each subclass supplies its keyword in lowercase ("where", "on", "having") and the message
    // for a clause that does not start with it. The string and token handling is shared.
    virtual const char* Keyword() const = 0;
    virtual const char* StartMessage() const = 0;
};

class TgaSQLWhereExpression : public TgaSQLClauseExpression {
    TGA_CLASS(TgaSQLWhereExpression)
public:
    using TgaSQLClauseExpression::TgaSQLClauseExpression;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;

protected:
    const char* Keyword() const override { return "where"; }
    const char* StartMessage() const override { return "Where clause must start with \"where\" keyword"; }
};

class TgaJoinOnPredicate : public TgaSQLClauseExpression {
    TGA_CLASS(TgaJoinOnPredicate)
public:
    using TgaSQLClauseExpression::TgaSQLClauseExpression;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;

protected:
    const char* Keyword() const override { return "on"; }
    const char* StartMessage() const override { return "JOIN ON predicate must start with \"ON\" keyword"; }
};

class TgaHavingClause : public TgaSQLClauseExpression {
    TGA_CLASS(TgaHavingClause)
public:
    using TgaSQLClauseExpression::TgaSQLClauseExpression;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;

protected:
    const char* Keyword() const override { return "having"; }
    const char* StartMessage() const override { return "HAVING clause must start with \"HAVING\" keyword"; }
};

} // namespace sqlparser
