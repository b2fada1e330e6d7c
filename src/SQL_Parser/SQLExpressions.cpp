/*
 * Parses SQL expressions as tokens are fed one at a time to statement parts, each part holding a
 * window on the statement's token chain. A multipart expression hands each token to its current
 * sub-part; when none is active, a builder scans the leading tokens until it can tell what kind of
 * part starts there, then that part is created on the first scanned token and the scanned tokens
 * are fed again to it. Field references and calls keep bookmarks on their name tokens so names and
 * prefixes can be rewritten in the chain later. Each part's window is extended to the cursor node
 * before a token is handed on.
 */
#include "SQL_Parser/SQLExpressions.h"
#include "SQL_Parser/AdvancedSQLParser.h"
#include "SQL_Parser/CustomSQLStatement.h"
#include "SQL_Parser/Exceptions.h"
#include "SQL_Parser/ParserVisitor.h"
#include "SQL_Parser/PartEditing.h"

namespace sqlparser {

// ---------------------------------------------------------------- qualified names

void TgaQualifiedName::Start(TgaSQLStatementPart* part)
{
    // The prefix window opens where the part starts; Complete closes it just before the name
    // token.
    Prefixies = gaNew<TgaSQLTokenList>(part->OwnerStatement(), part);
}

void TgaQualifiedName::Complete(TgaSQLStatementPart* part, TdllNode* nameNode)
{
    // For "a.b.c" the name bookmark sits on "c" and the prefix window ends at the period before
    // it, so the prefix reads "a.b.".
    Name = std::make_unique<TgaSQLTokenListBookmark>(part, nameNode);
    if (Prefixies)
        Prefixies->SetEndAfter(nameNode->dllnPrev, true);
}

QString TgaQualifiedName::NameText() const
{
    // Empty when parsing never completed the name or the bookmark no longer points at a token.
    if (!(Name && Name->IsValid() && Name->CursorNode()))
        return QString();
    return QuotedName ? Name->TokenObj()->TokenAsString() : Name->TokenObj()->TokenString();
}

QString TgaQualifiedName::PrefixText() const
{
    return Prefixies ? Prefixies->AsString() : QString();
}

void TgaQualifiedName::SetNameText(TgaSQLStatementPart* part, const QString& name, const char* argument)
{
    // Unchanged text returns early, so no edit check or chain change happens.
    if (name == NameText())
        return;
    part->CheckCanEdit();
    // The text is cut into tokens before the name check, so text that is not exactly one token
    // throws with the argument name even when there is no name.
    auto token = SingleToken(name, argument);
    if (!Name)
        throw Exception(QStringLiteral("The reference has no name to change"));
    ReplaceBookmarkToken(Name.get(), std::move(token));
}

void TgaQualifiedName::SetPrefixText(TgaSQLStatementPart* part, const QString& prefix)
{
    // The prefix is normalized to end in a period to match PrefixText: "t" becomes "t.", an empty
    // text stays empty.
    QString text = prefix;
    if (!text.isEmpty() && !text.endsWith(u'.'))
        text += u'.';
    if (text == PrefixText())
        return;
    part->CheckCanEdit();
    // Blanks and end tokens are trimmed, so " t. " becomes the tokens of "t.".
    auto tokens = TrimmedTokens(text);
    if (!Prefixies)
        throw Exception(QStringLiteral("The reference has no prefix to change"));
    ReplaceWindowTokens(Prefixies.get(), std::move(tokens));
}

void TgaQualifiedName::Release()
{
    Name.reset();
    Prefixies.reset();
}

// ---------------------------------------------------------------- bases

void TgaSQLExpressionBase::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLExpressionBase(this);
}

void TgaSQLExpressionPart::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLExpressionPart(this);
}

// ---------------------------------------------------------------- field reference

TgaSQLFieldReference::~TgaSQLFieldReference()
{
    ReleaseReferenceData();
}

void TgaSQLFieldReference::ReleaseReferenceData()
{
    // Prefixies is created in DoParseStart right where the reference registers with the statement,
    // so it marks that registration happened and only then is it undone.
    if (FName.Prefixies && FOwnerStatement)
        FOwnerStatement->RemoveFieldReference(this);
    FName.Release();
}

void TgaSQLFieldReference::ReleaseParseData()
{
    TgaSQLExpressionPart::ReleaseParseData();
    ReleaseReferenceData();
}

void TgaSQLFieldReference::InitializeParse()
{
    TgaSQLExpressionPart::InitializeParse();
    // Starts as if a period had just been read, so the first token must be a name or "*".
    FLastWasPeriod = true;
}

void TgaSQLFieldReference::DoParseStart()
{
    TgaSQLExpressionPart::DoParseStart();
    FName.Start(this);
    if (FOwnerStatement)
        FOwnerStatement->AddFieldReference(this);
}

void TgaSQLFieldReference::DoParseComplete()
{
    // Walks back from the cursor over blanks and comments to the last real token; in "t . x  "
    // that is "x".
    TdllNode* node = CursorNode();
    while (node && node != FHead && IsBlankOrComment(static_cast<TgaSQLTokenObj*>(node->dllnData)))
        node = node->dllnPrev;
    // No real token, or a trailing period as in "t.", makes the reference invalid; otherwise that
    // token becomes the name.
    if (!node || node == FHead || static_cast<TgaSQLTokenObj*>(node->dllnData)->TokenType() == stPeriod)
        FIsInvalid = true;
    else
        FName.Complete(this, node);
    TgaSQLExpressionPart::DoParseComplete();
}

QString TgaSQLFieldReference::GetInvalidTokenMessage(const TgaSQLTokenObj*) const
{
    if (!FParseStarted)
        return QStringLiteral("Field reference parsing: First token must be symbol but %s found");
    if (FLastWasPeriod)
        return QStringLiteral("Field reference parsing: Waiting for symbol but %s found");
    return QStringLiteral("Field reference parsing: Waiting for period but %s found");
}

bool TgaSQLFieldReference::IsTokenValidAsFirst(const TgaSQLTokenObj* token) const
{
    return IsNameToken(token) || IsOtherToken(token, u'*');
}

bool TgaSQLFieldReference::IsTokenValidInParse(const TgaSQLTokenObj* token) const
{
    if (IsBlankOrComment(token))
        return true;
    // Names and periods must alternate; blanks and comments are accepted anywhere once parsing has
    // begun.
    if (FLastWasPeriod)
        return IsNameToken(token) || IsOtherToken(token, u'*');
    return token->TokenType() == stPeriod;
}

void TgaSQLFieldReference::ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token)
{
    TgaSQLExpressionPart::ExecuteTokenAdded(sender, token);
    if (IsNameToken(token))
        FLastWasPeriod = false;
    else if (token->TokenType() == stPeriod)
        FLastWasPeriod = true;
    else if (IsOtherToken(token, u'*')) {
        FLastWasPeriod = false;
        SetParseComplete(true);
    }
}

QString TgaSQLFieldReference::FieldName() const
{
    return FName.NameText();
}

void TgaSQLFieldReference::SetFieldName(const QString& name)
{
    FName.SetNameText(this, name, "Field name");
}

QString TgaSQLFieldReference::FieldPrefix() const
{
    return FName.PrefixText();
}

void TgaSQLFieldReference::SetFieldPrefix(const QString& prefix)
{
    FName.SetPrefixText(this, prefix);
}

void TgaSQLFieldReference::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLFieldReference(this);
}

// ---------------------------------------------------------------- builder

void TgaSQLExpressionPartBuilder::InitializeParse()
{
    TgaSQLExpressionBase::InitializeParse();
    FExpressionType = eptUnknown;
    FDecision = ebdInsufficientInfo;
    FScanState = ebsNoTokensParsed;
}

void TgaSQLExpressionPartBuilder::Decide(TgaSQLExpressionBuilderState state, TgaSQLExpressionPartType type,
                                         TgaSQLExpressionBuilderDecision decision)
{
    FScanState = state;
    FExpressionType = type;
    FDecision = decision;
}

void TgaSQLExpressionPartBuilder::ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token)
{
    // Leading blanks and comments return before the base handler, leaving the state at no tokens
    // parsed.
    if (FScanState == ebsNoTokensParsed && IsBlankOrComment(token))
        return;
    // A finished scan has to be turned into a part before more tokens may be fed.
    gaCheck(FScanState != ebsScanDone, "Expression scan done, can't continue scanning");
    TgaSQLExpressionBase::ExecuteTokenAdded(sender, token);
    const TSQLToken kind = token->TokenType();
    auto final = [&](TgaSQLExpressionPartType type) { Decide(ebsScanDone, type, ebdFinaldecision); };
    switch (FScanState) {
    case ebsNoTokensParsed:
        // The operator test comes before the kind switch, so a token the statement counts as an
        // operator is decided as one whatever its kind.
        if (FOwnerStatement->IsTokenOperator(token)) {
            final(eptOperator);
            break;
        }
        switch (kind) {
        case stSymbol:
        // A name is only a suggestion: it may still turn out to be a function, a field reference
        // or a sub-select.
        case stQuotedSymbol: Decide(ebsSymbolParsed, eptFieldRef, ebdSuggestion); break;
        case stString:
        case stParameter:
        case stNumber: final(eptConstant); break;
        // "(" suggests a sub-expression unless SELECT follows.
        case stLParen: Decide(ebsLParenScanned, eptMultipart, ebdSuggestion); break;
        case stPlaceHolder:
        case stEnd: gaCheck(false, "Expression scanner got a placeholder or end token"); break;
        default: final(eptUnrecognized); break;
        }
        break;
    case ebsSymbolParsed:
        // SELECT is checked before the symbol case because it is itself a symbol token.
        if (token->TokenSymbolIs("SELECT"))
            final(eptSubSelect);
        else if (kind == stSymbol || kind == stQuotedSymbol || kind == stComment)
            break;
        else if (kind == stDelimitier)
            FScanState = ebsAfterSymbolSequence;
        else if (kind == stPeriod)
            final(eptFieldRef);
        else if (kind == stLParen)
            final(eptFunction);
        else
            final(FExpressionType);
        break;
    case ebsLParenScanned:
        if (token->TokenSymbolIs("SELECT"))
            final(eptSubSelect);
        else if (!IsBlankOrComment(token))
            final(FExpressionType);
        break;
    case ebsAfterSymbolSequence:
        // After a name and a blank only "(" makes a function; any other real token keeps the
        // field-reference suggestion.
        if (kind == stLParen)
            final(eptFunction);
        else if (!IsBlankOrComment(token))
            final(FExpressionType);
        break;
    case ebsScanDone: break;
    }
}

std::unique_ptr<TgaSQLExpressionPart> TgaSQLExpressionPartBuilder::CreateExpressionPart()
{
    // The new part's window begins at the scanner's first token; unknown and unrecognized types
    // both give an unrecognized part.
    First();
    TdllNode* first = CursorNode();
    SetParseComplete(true);
    TgaCustomSQLStatement* stm = FOwnerStatement;
    switch (FExpressionType) {
    case eptMultipart: return NewPartAt<TgaSQLSubExpression>(stm, first);
    case eptFieldRef: return NewPartAt<TgaSQLFieldReference>(stm, first);
    case eptConstant: return NewPartAt<TgaSQLExpressionConstant>(stm, first);
    case eptFunction: return NewPartAt<TgaSQLExpressionFunction>(stm, first);
    case eptOperator: return NewPartAt<TgaSQLExpressionOperator>(stm, first);
    case eptSubSelect: return NewPartAt<TgaSQLExpressionSubselect>(stm, first);
    default: return NewPartAt<TgaSQLUnrecognizedExpression>(stm, first);
    }
}

void TgaSQLExpressionPartBuilder::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLExpressionPartBuilder(this);
}

// ---------------------------------------------------------------- one-token parts

void TgaSQLSingleTokenExpression::ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token)
{
    TgaSQLExpressionPart::ExecuteTokenAdded(sender, token);
    gaCheck(Accepts(token), "Expression part does not take this kind of token");
    SetParseComplete(true);
}

bool TgaSQLExpressionConstant::Accepts(const TgaSQLTokenObj* token) const
{
    const TSQLToken kind = token->TokenType();
    return kind == stString || kind == stParameter || kind == stNumber;
}

bool TgaSQLExpressionOperator::Accepts(const TgaSQLTokenObj* token) const
{
    return !IsBlankOrComment(token) && token->TokenType() != stPlaceHolder && token->TokenType() != stEnd;
}

void TgaSQLUnrecognizedExpression::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLUnrecognizedExpression(this);
}

void TgaSQLExpressionConstant::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLExpressionConstant(this);
}

void TgaSQLExpressionOperator::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLExpressionOperator(this);
}

// ---------------------------------------------------------------- multipart expression

TgaSQLMultipartExpression::~TgaSQLMultipartExpression()
{
    ReleaseExpressionData();
}

void TgaSQLMultipartExpression::ReleaseExpressionData()
{
    FExpressionScanner.reset();
    FExpressionPartInParse = nullptr;
    FFirstSubPart = FLastSubPart = nullptr;
    while (!FSubParts.empty())
        FSubParts.pop_back();
    FInPartParse = false;
}

void TgaSQLMultipartExpression::ReleaseParseData()
{
    TgaSQLExpressionPart::ReleaseParseData();
    ReleaseExpressionData();
}

std::vector<TgaSQLExpressionPart*> TgaSQLMultipartExpression::SubParts() const
{
    std::vector<TgaSQLExpressionPart*> parts;
    for (TgaSQLExpressionPart* p = FFirstSubPart; p; p = p->NextExpressionPart())
        parts.push_back(p);
    return parts;
}

void TgaSQLMultipartExpression::ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token)
{
    TgaSQLExpressionPart::ExecuteTokenAdded(sender, token);
    if (!FInPartParse)
        return;
    TdllNode* at = CursorNode();
    if (TgaSQLExpressionPart* part = FExpressionPartInParse) {
        part->ExtendEndTo(at);
        if (part->IsTokenValid(token)) {
            part->ExecuteTokenAdded(sender, token);
            if (part->ParseComplete())
                FExpressionPartInParse = nullptr;
            return;
        }
        part->CompleteParseAtPreviousToken();
        FExpressionPartInParse = nullptr;
    }
    if (token->TokenType() == stRParen) {
        FIsInvalid = true;
        return;
    }
    if (!FExpressionScanner)
        FExpressionScanner = NewPartAt<TgaSQLExpressionPartBuilder>(FOwnerStatement, at);
    FExpressionScanner->ExtendEndTo(at);
    FExpressionScanner->ExecuteTokenAdded(sender, token);
    if (FExpressionScanner->Decision() == ebdFinaldecision)
        CreatePartFromScanner();
}

void TgaSQLMultipartExpression::CreatePartFromScanner()
{
    // Taking the scanner out leaves FExpressionScanner empty, so re-fed tokens that the new part
    // rejects can start a fresh scanner.
    std::unique_ptr<TgaSQLExpressionPartBuilder> scanner = std::move(FExpressionScanner);
    scanner->First();
    TdllNode* first = scanner->CursorNode();
    // Nothing is created when the scan never got enough information or its first token lies
    // outside this expression; a suggestion is enough, so a lone "x" still becomes a field
    // reference.
    if (scanner->Decision() == ebdInsufficientInfo || !HoldsItemNode(first))
        return;
    std::unique_ptr<TgaSQLExpressionPart> owned = scanner->CreateExpressionPart();
    scanner.reset();
    TgaSQLExpressionPart* part = owned.get();
    // The new part is appended to the sub-part chain and becomes current, so re-fed tokens go to
    // it first.
    FSubParts.push_back(std::move(owned));
    part->FPreviousExpressionPart = FLastSubPart;
    if (FLastSubPart)
        FLastSubPart->FNextExpressionPart = part;
    else
        FFirstSubPart = part;
    FLastSubPart = part;
    FExpressionPartInParse = part;
    // A decision reached while tokens are being re-fed does not start a nested walk; it sets
    // FRefeedFrom so the walk under way restarts at the new part's first token.
    if (FRefeeding) {
        FRefeedFrom = first; // the walk under way starts again there
        return;
    }
    FRefeeding = true;
    // The guard clears FRefeeding even when feeding throws.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{FRefeeding};
    // Example, when "+" counts as an operator: for "a + b" the scanner sees "a", a blank and "+",
    // then decides a field reference. Re-feeding gives "a" and the blank to it, "+" is rejected
    // and completes it at the previous token, and "+" then reaches a new scanner. That scanner
    // decides an operator at once, and the walk restarts at "+", now fed to the operator part.
    RefeedTokens(this, first, this, FRefeedFrom);
}

bool TgaSQLMultipartExpression::GetCanParseEnd() const
{
    // The end is allowed only when the current part or an active scanner can end, or when the last
    // sub-part is not an operator, so "a +" cannot end.
    if (FExpressionPartInParse)
        return FExpressionPartInParse->CanParseEnd();
    if (FExpressionScanner && FExpressionScanner->ParseStarted())
        return FExpressionScanner->CanParseEnd();
    if (!FLastSubPart)
        return true;
    return FLastSubPart->ExpressionType() != eptOperator;
}

void TgaSQLMultipartExpression::DoParseComplete()
{
    // The window end is fixed first so the pending scanner and part are finished against the final
    // window.
    SetEndPos(this, true);
    // A scanner still pending at the end is turned into a part if it has at least a suggestion.
    if (FExpressionScanner)
        CreatePartFromScanner();
    if (TgaSQLExpressionPart* part = FExpressionPartInParse) {
        FExpressionPartInParse = nullptr;
        // When an unfinished part reaches the token just before the last one, it is stretched over
        // the last token and marked complete.
        TdllNode* last = FTail->dllnPrev;
        if (!part->ParseComplete() && part->ContainsNode(last->dllnPrev)) {
            part->ExtendEndTo(last);
            part->Cursor()->SetCursor(last);
            part->SetParseComplete(true);
        }
    }
    TgaSQLExpressionPart::DoParseComplete();
}

void TgaSQLMultipartExpression::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLMultipartExpression(this);
}

void TgaSQLExpression::InitializeParse()
{
    TgaSQLMultipartExpression::InitializeParse();
    // A plain expression parses sub-parts from its first token; clause expressions turn this on
    // only after their keyword.
    FInPartParse = true;
}

void TgaSQLExpression::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLExpression(this);
}

// ---------------------------------------------------------------- sub-expression

TgaSQLSubExpression::~TgaSQLSubExpression()
{
    FExpressionBody.reset();
}

void TgaSQLSubExpression::InitializeParse()
{
    TgaSQLExpressionPart::InitializeParse();
    // A fresh body is built on each parse.
    FExpressionBody = gaNew<TgaSQLExpression>(FOwnerStatement);
}

void TgaSQLSubExpression::ReleaseParseData()
{
    TgaSQLExpressionPart::ReleaseParseData();
    FExpressionBody.reset();
}

void TgaSQLSubExpression::ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token)
{
    if (!FParseStarted) {
        // The first token must be "("; the body window then starts strictly after it.
        if (token->TokenType() != stLParen)
            throw Exception(QStringLiteral("Subexpression must start with \"(\""));
        TgaSQLExpressionPart::ExecuteTokenAdded(sender, token);
        FExpressionBody->SetHeadNode(CursorNode(), true);
        return;
    }
    TgaSQLExpressionPart::ExecuteTokenAdded(sender, token);
    TdllNode* at = CursorNode();
    FExpressionBody->ExtendEndTo(at);
    // ")" closes only when the body can end; in "((a))" the inner ")" goes to the body, because
    // its open sub-expression cannot end yet.
    if (token->TokenType() == stRParen && FExpressionBody->CanParseEnd()) {
        // For "()" the body never started, so it gets an empty window right after "(".
        if (FExpressionBody->ParseStarted())
            CompletePartBefore(FExpressionBody.get(), at);
        else
            CloseEmptyAfter(FExpressionBody.get(), at->dllnPrev);
        SetParseComplete(true);
        return;
    }
    FExpressionBody->ExecuteTokenAdded(sender, token);
}

void TgaSQLSubExpression::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLSubExpression(this);
}

// ---------------------------------------------------------------- expression lists

TgaSQLExpressionList::TgaSQLExpressionList(TgaCustomSQLStatement* ownerStatement)
    : TgaSQLStatementPartList(ownerStatement, &CreateStatementPart<TgaSQLExpression>)
{
}

void TgaSQLExpressionList::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLExpressionList(this);
}

std::unique_ptr<TgaSQLStatementPart> TgaSQLFunctionParamsList::CreatePart(TgaSQLTokenObj* token)
{
    // "*" becomes a field-reference parameter only when allowed, as for COUNT(*); otherwise it
    // starts an expression.
    if (FAllowAsterixParam && IsOtherToken(token, u'*'))
        return gaNew<TgaSQLFieldReference>(FOwnerStatement);
    return gaNew<TgaSQLExpression>(FOwnerStatement);
}

void TgaSQLFunctionParamsList::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLFunctionParamsList(this);
}

// ---------------------------------------------------------------- calls

bool TgaCallParse::Feed(TgaSQLStatementPart* part, TgaObject* sender, TgaSQLTokenObj* token)
{
    // The first token must be the name; returning true only here lets the caller act once, as soon
    // as the name is known.
    if (!Name) {
        gaCheck(IsNameToken(token), "A call must start with its name");
        Name = std::make_unique<TgaSQLTokenListBookmark>(part, part->CursorNode());
        return true;
    }
    TdllNode* at = part->CursorNode();
    // Between the name and "(" only blanks and comments are skipped; any other token marks the
    // part invalid.
    if (!ParameterParseStarted) {
        if (IsBlankOrComment(token))
            return false;
        if (token->TokenType() == stLParen) {
            ParameterParseStarted = true;
            // The argument window starts strictly after "(".
            Arguments->TokenList()->SetHeadNode(at, true);
        } else {
            part->SetIsInvalid(true);
        }
        return false;
    }
    Arguments->TokenList()->ExtendEndTo(at);
    // ")" ends the call only when the arguments can end, so a nested ")" inside an argument
    // reaches the argument list.
    if (token->TokenType() == stRParen && Arguments->CanParseEnd()) {
        Arguments->CompleteParseAtPreviousToken();
        part->SetParseComplete(true);
        return false;
    }
    Arguments->ExecuteTokenAdded(sender, token);
    return false;
}

QString TgaCallParse::NameText() const
{
    return Name && Name->IsValid() && Name->CursorNode() ? Name->TokenObj()->TokenString() : QString();
}

void TgaCallParse::SetNameText(TgaSQLStatementPart* part, const QString& name, const char* argument)
{
    if (name == NameText())
        return;
    part->CheckCanEdit();
    auto token = SingleToken(name, argument);
    if (!Name)
        throw Exception(QStringLiteral("The call has no name to change"));
    ReplaceBookmarkToken(Name.get(), std::move(token));
}

void TgaCallParse::Release()
{
    Name.reset();
    Arguments.reset();
    ParameterParseStarted = false;
}

TgaSQLExpressionFunction::~TgaSQLExpressionFunction()
{
    FCall.Release();
}

void TgaSQLExpressionFunction::InitializeParse()
{
    TgaSQLExpressionPart::InitializeParse();
    FCall.Release();
    FCall.Arguments = gaNew<TgaSQLFunctionParamsList>(FOwnerStatement);
}

void TgaSQLExpressionFunction::ReleaseParseData()
{
    TgaSQLExpressionPart::ReleaseParseData();
    FCall.Release();
}

void TgaSQLExpressionFunction::ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token)
{
    TgaSQLExpressionPart::ExecuteTokenAdded(sender, token);
    // Once the name is read, "*" arguments are allowed only when it is COUNT, compared ASCII
    // case-blind.
    if (FCall.Feed(this, sender, token))
        FunctionParameters()->SetAllowAsterixParam(SameTextAscii(FunctionName(), QStringLiteral("COUNT")));
}

void TgaSQLExpressionFunction::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLExpressionFunction(this);
}

// ---------------------------------------------------------------- sub-selects

void TgaSubSelectParse::Feed(TgaSQLStatementPart* part, TgaSQLTokenObj* token)
{
    // Remembers the opening "(" that the part must start with.
    if (!FirstToken) {
        gaCheck(token->TokenType() == stLParen, "A sub-select must start with \"(\"");
        FirstToken = token;
        return;
    }
    if (!SelectStm) {
        // The SELECT statement is created on its keyword and receives that keyword as its first
        // token.
        if (token->TokenSymbolIs("SELECT")) {
            SelectStm = TgaAdvancedSQLParser::GetStatementClassForToken(QStringLiteral("SELECT"))
                            ->CreateOwned(part->OwnerStatement());
            SelectStm->DoTokenAdded(SelectStm.get(), token);
            return;
        }
        gaCheck(IsBlankOrComment(token), "Only blanks and comments may come before SELECT in a sub-select");
        return;
    }
    // ")" ends the sub-select only when the statement can end; its SQL cursor is moved back one
    // token so the sub-statement finishes before the parenthesis.
    if (token->TokenType() == stRParen && SelectStm->CanParseEnd()) {
        TgaSQLTokenHolderList* sql = SelectStm->CurrentSQL();
        sql->Locate(token);
        sql->Previous();
        SelectStm->FinishSubStatement();
        part->SetParseComplete(true);
        return;
    }
    SelectStm->DoTokenAdded(SelectStm.get(), token);
}

void TgaSubSelectParse::Release()
{
    SelectStm.reset();
    FirstToken = nullptr;
}

TgaSQLExpressionSubselect::~TgaSQLExpressionSubselect()
{
    FSubSelect.Release();
}

void TgaSQLExpressionSubselect::InitializeParse()
{
    TgaSQLExpressionPart::InitializeParse();
    FSubSelect.Release();
}

void TgaSQLExpressionSubselect::ReleaseParseData()
{
    TgaSQLExpressionPart::ReleaseParseData();
    FSubSelect.Release();
}

void TgaSQLExpressionSubselect::ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token)
{
    TgaSQLExpressionPart::ExecuteTokenAdded(sender, token);
    FSubSelect.Feed(this, token);
}

void TgaSQLExpressionSubselect::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLExpressionSubselect(this);
}

// ---------------------------------------------------------------- clause expressions

void TgaSQLClauseExpression::ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token)
{
    // Blanks and comments before the keyword are skipped; the first real token must be the clause
    // keyword, or parsing throws.
    if (!FParseStarted) {
        if (IsBlankOrComment(token))
            return;
        if (!token->TokenSymbolIs(Keyword()))
            throw EgaSQLParserException(QString::fromLatin1(StartMessage()));
    } else if (!FInPartParse && !IsBlankOrComment(token)) {
        FInPartParse = true;
    }
    TgaSQLMultipartExpression::ExecuteTokenAdded(sender, token);
}

QString TgaSQLClauseExpression::GetAsString() const
{
    const std::vector<TgaSQLTokenObj*> tokens = WindowTokens(this);
    // The text leaves out the keyword and the blanks after it: "K  a = 1" reads "a = 1" for
    // keyword K.
    std::size_t i = 0;
    if (!tokens.empty() && tokens.front()->TokenSymbolIs(Keyword())) {
        i = 1;
        while (i < tokens.size() && tokens[i]->TokenType() == stDelimitier)
            ++i;
    }
    QString out;
    for (; i < tokens.size(); ++i)
        tokens[i]->AppendTokenAsString(out);
    return out;
}

void TgaSQLClauseExpression::SetAsString(const QString& text)
{
    CheckCanEdit();
    // With keyword K, "x = 1" becomes "K x = 1"; text already starting with "k " in any case is
    // kept, and blank text stays blank so the clause is cleared.
    const QString keyword = QString::fromLatin1(Keyword()) + u' ';
    QString clause = text;
    const bool empty = clause.trimmed().isEmpty();
    if (!empty && !StartsWithNoCase(clause, keyword))
        clause = keyword + clause;
    clause = SeparatedFromPrevious(this, clause);
    TgaSQLMultipartExpression::SetAsString(clause);
    // A trailing blank keeps the clause apart from what follows; it is added to the window,
    // located in the statement's SQL and fed so the parse state covers it.
    if (!IsEmpty() && LastToken()->TokenType() != stDelimitier) {
        auto blank = TgaSQLTokenObj::CreateDelimitier();
        TgaSQLTokenObj* token = blank.get();
        Add(token);
        blank.release(); // the chain holds it now
        FOwnerStatement->CurrentSQL()->Locate(token);
        ExecuteTokenAdded(this, token);
    }
}

void TgaSQLWhereExpression::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLWhereExpression(this);
}

void TgaJoinOnPredicate::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitJoinOnPredicate(this);
}

void TgaHavingClause::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitHavingClause(this);
}

} // namespace sqlparser
