/*
 * Parses the items of GROUP BY and ORDER BY clauses and the clause lists that hold them. Each item
 * wraps one owned inner part: a constant for a leading number, otherwise a field reference,
 * rebuilt as a function call when a "(" arrives. ORDER BY items also keep a bookmark on an
 * ASC/DESC token and a token window for NULLS FIRST/LAST, and their setters rewrite those tokens
 * in place. The keyword lists consume "GROUP BY" or "ORDER BY" themselves, then hand every later
 * token to the base part list, which builds the items.
 */
#include "SQL_Parser/SQLFieldReferences.h"
#include "SQL_Parser/CustomSQLStatement.h"
#include "SQL_Parser/Exceptions.h"
#include "SQL_Parser/ParserVisitor.h"
#include "SQL_Parser/PartEditing.h"

namespace sqlparser {

// ---------------------------------------------------------------- secondary reference

TgaSecondaryFieldReference::~TgaSecondaryFieldReference()
{
    FReference.reset();
}

void TgaSecondaryFieldReference::ReleaseParseData()
{
    TgaSQLStatementPart::ReleaseParseData();
    FReference.reset();
}

bool TgaSecondaryFieldReference::GetCanParseEnd() const
{
    // An item with no inner part cannot end. Otherwise it can end once the inner part is complete
    // or says it can end. Parts whose GetCanParseEnd is always false, such as a function call,
    // count only after they complete.
    return FReference && (FReference->ParseComplete() || FReference->CanParseEnd());
}

void TgaSecondaryFieldReference::InitializeParse()
{
    TgaSQLStatementPart::InitializeParse();
    FReference.reset();
    FReferenceType = sfrUnknown;
}

void TgaSecondaryFieldReference::DoParseComplete()
{
    // The inner part is completed before this item's own completion runs.
    if (FReference && !FReference->ParseComplete())
        FReference->SetParseComplete(true);
    TgaSQLStatementPart::DoParseComplete();
}

void TgaSecondaryFieldReference::ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token)
{
    // CursorNode() is read only after the base step has taken the token.
    TgaSQLStatementPart::ExecuteTokenAdded(sender, token);
    // A "(" means the tokens so far were a call name. For "count(", the first token made a field
    // reference and the "(" rebuilds it as a function. Once the type is sfrFunction, later parens
    // pass through to the function part.
    if (token->TokenType() == stLParen && FReferenceType != sfrFunction) {
        ConvertToFunction();
        return;
    }
    TdllNode* at = CursorNode();
    if (!FReference) {
        // Only the first token decides the kind: "ORDER BY 2" gives a constant of type
        // sfrFieldNumber, and "ORDER BY name" gives a field reference.
        if (token->TokenType() == stNumber) {
            FReference = NewPartAt<TgaSQLExpressionConstant>(FOwnerStatement, at);
            FReferenceType = sfrFieldNumber;
        } else {
            FReference = NewPartAt<TgaSQLFieldReference>(FOwnerStatement, at);
            FReferenceType = sfrField;
        }
    }
    // The inner part's end is stretched to the new node before it sees the token.
    FReference->ExtendEndTo(at);
    FReference->ExecuteTokenAdded(sender, token);
}

void TgaSecondaryFieldReference::ConvertToFunction()
{
    // The old inner part is dropped, and a function part is built at the item's first token. All
    // tokens from there are replayed, so the function sees its name before the "(". The type is
    // set before RefeedTokens runs, so the "(" test in ExecuteTokenAdded no longer matches for
    // this item.
    First();
    TdllNode* first = CursorNode();
    FReference.reset();
    FReferenceType = sfrFunction;
    FReference = NewPartAt<TgaSQLExpressionFunction>(FOwnerStatement, first);
    TdllNode* restart = nullptr;
    RefeedTokens(this, first, this, restart);
}

void TgaSecondaryFieldReference::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSecondaryFieldReference(this);
}

// ---------------------------------------------------------------- GROUP BY item

void TgaSQLGroupByReference::ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token)
{
    TgaSecondaryFieldReference::ExecuteTokenAdded(sender, token);
    // A GROUP BY item completes as soon as its inner part does. The FParseComplete check keeps it
    // from completing twice.
    if (FReference && FReference->ParseComplete() && !FParseComplete)
        SetParseComplete(true);
}

void TgaSQLGroupByReference::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLGroupByReference(this);
}

// ---------------------------------------------------------------- ORDER BY item

TgaSQLOrderByReference::~TgaSQLOrderByReference()
{
    ReleaseOrderData();
}

void TgaSQLOrderByReference::ReleaseOrderData()
{
    // Frees both the ASC/DESC bookmark and the NULLS window.
    FOrderDescriptor.reset();
    FNullHandlingTokens.reset();
}

void TgaSQLOrderByReference::ReleaseParseData()
{
    TgaSecondaryFieldReference::ReleaseParseData();
    ReleaseOrderData();
}

void TgaSQLOrderByReference::InitializeParse()
{
    TgaSecondaryFieldReference::InitializeParse();
    ReleaseOrderData();
    // A re-parse starts with no null handling, matching the freed window.
    FNullHandling = onhNotSpecified;
}

void TgaSQLOrderByReference::CompleteReferenceHere()
{
    // Ends the inner reference before the cursor node, so the keyword just taken stays outside it.
    // This step is skipped if the reference already completed.
    if (!FReference->ParseComplete())
        CompletePartBefore(FReference.get(), CursorNode());
}

void TgaSQLOrderByReference::ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token)
{
    // ASC, DESC and NULLS count as modifiers only once the reference could end. Before that they
    // go to the reference. In "x DESC", "x" is a field reference that can end, so "DESC" becomes
    // the descriptor.
    const bool referenceEnds = FReference && (FReference->ParseComplete() || FReference->CanParseEnd());
    if (referenceEnds) {
        if (token->TokenSymbolIs("ASC") || token->TokenSymbolIs("DESC")) {
            TgaSQLStatementPart::ExecuteTokenAdded(sender, token);
            FOrderDescriptor = std::make_unique<TgaSQLTokenListBookmark>(this, CursorNode());
            CompleteReferenceHere();
            return;
        }
        // After NULLS, with the window still open, the next significant token must be FIRST or
        // LAST. Blanks and comments are absorbed, and anything else throws. Fixing the window's
        // end after FIRST or LAST closes this branch.
        if (FNullHandlingTokens && FNullHandling == onhNotSpecified && !FNullHandlingTokens->StrictEndPos()) {
            TgaSQLStatementPart::ExecuteTokenAdded(sender, token);
            if (token->TokenSymbolIs("FIRST") || token->TokenSymbolIs("LAST")) {
                FNullHandling = token->TokenSymbolIs("FIRST") ? onhNullsFirst : onhNullLast;
                FNullHandlingTokens->SetEndAfter(CursorNode(), true);
                return;
            }
            if (IsBlankOrComment(token))
                return;
            throw EgaSQLParserException(QStringLiteral(
                "\"ORDERY BY ... NULLS [FIRST|LAST]\": \"NULLS\" not followed by \"FIRST\" or \"LAST\""));
        }
        // The !FNullHandlingTokens guard allows only one NULLS window per item.
        if (!FNullHandlingTokens && token->TokenSymbolIs("NULLS")) {
            TgaSQLStatementPart::ExecuteTokenAdded(sender, token);
            CompleteReferenceHere();
            // The window starts at the NULLS token and is tied to this item as its enclosing list.
            FNullHandlingTokens = NewWindowAt(FOwnerStatement, CursorNode());
            FNullHandlingTokens->SetEnclosingList(this);
            return;
        }
    }
    // Blanks and comments after a completed reference stay in this item instead of reaching the
    // reference.
    if (FReference && FReference->ParseComplete() && IsBlankOrComment(token)) {
        TgaSQLStatementPart::ExecuteTokenAdded(sender, token);
        return;
    }
    TgaSecondaryFieldReference::ExecuteTokenAdded(sender, token);
}

void TgaSQLOrderByReference::DoParseComplete()
{
    // An item parsed without NULLS still gets a window, anchored at an inserted placeholder token.
    // SetNullHandling depends on that window existing.
    if (!FNullHandlingTokens) {
        auto placeholder = TgaSQLTokenObj::CreatePlaceHolder();
        InsertAfterCurrent(placeholder.get(), true);
        placeholder.release(); // the chain holds it now
        FNullHandlingTokens = NewWindowAt(FOwnerStatement, CursorNode());
        FNullHandlingTokens->SetEnclosingList(this);
    }
    // A window still open at completion is closed at the current node.
    if (!FNullHandlingTokens->StrictEndPos())
        FNullHandlingTokens->SetEndAfter(CursorNode(), true);
    TgaSecondaryFieldReference::DoParseComplete();
}

QString TgaSQLOrderByReference::OrderDescriptorStr() const
{
    // Yields an empty string when there is no descriptor bookmark or it no longer points at a
    // token.
    return FOrderDescriptor && FOrderDescriptor->IsValid() && FOrderDescriptor->CursorNode()
               ? FOrderDescriptor->TokenObj()->TokenString()
               : QString();
}

void TgaSQLOrderByReference::SetOrderDescriptorStr(const QString& descriptor)
{
    // Passing the current text is a no-op, checked before CheckCanEdit.
    if (descriptor == OrderDescriptorStr())
        return;
    CheckCanEdit();
    auto token = SingleToken(descriptor, "Sort descriptor");
    if (FOrderDescriptor) {
        // An existing descriptor keeps its bookmark, and only its token is swapped.
        ReplaceBookmarkToken(FOrderDescriptor.get(), std::move(token));
        return;
    }
    // A new descriptor needs a non-empty reference. It is inserted with a blank before it, and the
    // bookmark is placed at the cursor left by the insert.
    gaCheck(FReference && !FReference->IsEmpty(), "Sort descriptor on an item without reference");
    // In SQL order: after the reference, before NULLS FIRST / LAST.
    InsertIntoPart(this, FReference->Tail()->dllnPrev, BlankAnd(std::move(token)));
    FOrderDescriptor = std::make_unique<TgaSQLTokenListBookmark>(this, CursorNode());
}

bool TgaSQLOrderByReference::OrderedAscending() const
{
    // Only a descriptor matching "DESC" under SameTextAscii gives false, so an item with no
    // descriptor reads as ascending.
    return !SameTextAscii(OrderDescriptorStr(), QStringLiteral("DESC"));
}

void TgaSQLOrderByReference::SetOrderedAscending(bool ascending)
{
    // Because a missing descriptor already reads as ascending, SetOrderedAscending(true) on such
    // an item adds no "ASC" token.
    if (ascending != OrderedAscending())
        SetOrderDescriptorStr(ascending ? QStringLiteral("ASC") : QStringLiteral("DESC"));
}

void TgaSQLOrderByReference::SetNullHandling(TgaOrderByNullHandling handling)
{
    if (handling == FNullHandling)
        return;
    CheckCanEdit();
    // The window exists only after NULLS was parsed or the item completed, so earlier calls fail
    // this check.
    gaCheck(FNullHandlingTokens != nullptr, "Null handling of an item not parsed to its end");
    FNullHandling = handling;
    TgaSQLTokenList* window = FNullHandlingTokens.get();
    // If the window does not begin with a placeholder, as after a parsed "NULLS LAST", one is
    // inserted at its start. The reset cursor makes it the first node.
    if (window->IsEmpty() || window->FirstToken()->TokenType() != stPlaceHolder) {
        window->Cursor()->Reset();
        auto placeholder = TgaSQLTokenObj::CreatePlaceHolder();
        window->InsertAfterCurrent(placeholder.get(), true);
        placeholder.release(); // the chain holds it now
    }
    TdllNode* placeholderNode = window->Head()->dllnNext;
    // Everything between the placeholder and the window's tail is deleted. The new text then goes
    // after the placeholder. For "NULLS LAST" changed to onhNullsFirst, those tokens are removed
    // and " NULLS FIRST" is inserted. With onhNotSpecified, only the placeholder remains.
    while (placeholderNode->dllnNext != window->Tail())
        window->DeleteNode(placeholderNode->dllnNext);
    if (handling != onhNotSpecified)
        InsertIntoPart(
            window, placeholderNode,
            TokensOf(handling == onhNullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST")));
}

TgaSQLFieldReference* TgaSQLOrderByReference::OrderField() const
{
    // Null when the item is a column number or a function call.
    return FReferenceType == sfrField ? static_cast<TgaSQLFieldReference*>(FReference.get()) : nullptr;
}

void TgaSQLOrderByReference::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLOrderByReference(this);
}

// ---------------------------------------------------------------- lists

TgaSQLFieldList::TgaSQLFieldList(TgaCustomSQLStatement* ownerStatement)
    : TgaSQLStatementPartList(ownerStatement, &CreateStatementPart<TgaSQLFieldReference>)
{
}

// Each item of this list is a TgaSQLFieldReference, from the factory passed to the base
// constructor.
void TgaSQLFieldList::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLFieldList(this);
}

QString TgaSQLKeywordPartList::GetAsString()
{
    // Skips a leading keyword and, only if that matched, a following "BY", each with the delimiter
    // tokens after it. The rest is returned, so "ORDER BY a, b" gives "a, b".
    const std::vector<TgaSQLTokenObj*> tokens = WindowTokens(FTokenList.get());
    std::size_t i = 0;
    auto skipWord = [&](const QString& word) {
        if (i < tokens.size() && tokens[i]->TokenSymbolIs(word)) {
            ++i;
            while (i < tokens.size() && tokens[i]->TokenType() == stDelimitier)
                ++i;
        }
    };
    const std::size_t before = i;
    skipWord(QString::fromLatin1(Keyword()));
    if (i != before)
        skipWord(QStringLiteral("BY"));
    QString out;
    for (; i < tokens.size(); ++i)
        tokens[i]->AppendTokenAsString(out);
    return out;
}

void TgaSQLKeywordPartList::ResetParseState()
{
    TgaSQLStatementPartList::ResetParseState();
    // Clearing FInItemList makes the next parse expect the keyword again.
    FInItemList = false;
}

void TgaSQLKeywordPartList::SetAsString(const QString& text)
{
    // "group by " and "order by " are both 9 characters, hence left(9). Non-blank text without
    // that start gets it prepended. Blank text is passed unchanged.
    const QString start = QString::fromLatin1(Keyword()).toLower() + QStringLiteral(" by ");
    QString clause = text;
    if (!clause.trimmed().isEmpty() && !StartsWithNoCase(clause.left(9), start))
        clause = start + clause;
    TgaSQLStatementPartList::SetAsString(clause);
}

void TgaSQLKeywordPartList::ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token)
{
    // Once "BY" is seen or parsing is complete, tokens go straight to the base list, which builds
    // the items.
    if (FInItemList || FParseComplete) {
        TgaSQLStatementPartList::ExecuteTokenAdded(sender, token);
        return;
    }
    const QString keyword = QString::fromLatin1(Keyword());
    const QString clause = keyword + QStringLiteral(" BY");
    // Blanks, comments and placeholders before the keyword are ignored. After it, the cursor moves
    // past them.
    if (IsBlankOrComment(token) || token->TokenType() == stPlaceHolder) {
        if (FParseStarted)
            FTokenList->Locate(token);
        return;
    }
    if (!FParseStarted) {
        // The first significant token must be the keyword, and the next one must be "BY". Either
        // mismatch throws with the clause name in the message.
        if (!token->TokenSymbolIs(keyword))
            throw EgaSQLParserException(
                gaFormat(QStringLiteral("\"%s\": First symbol is not \"%s\""), {clause, keyword}));
        StartParse(token);
        FTokenList->Locate(token);
        return;
    }
    if (!token->TokenSymbolIs("BY"))
        throw EgaSQLParserException(
            gaFormat(QStringLiteral("\"%s\": \"%s\" not followed by \"BY\""), {clause, keyword}));
    FTokenList->Locate(token);
    FInItemList = true;
}

TgaSQLGroupByList::TgaSQLGroupByList(TgaCustomSQLStatement* ownerStatement)
    : TgaSQLKeywordPartList(ownerStatement, &CreateStatementPart<TgaSQLGroupByReference>)
{
}

void TgaSQLGroupByList::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLGroupByList(this);
}

TgaSQLOrderByList::TgaSQLOrderByList(TgaCustomSQLStatement* ownerStatement)
    : TgaSQLKeywordPartList(ownerStatement, &CreateStatementPart<TgaSQLOrderByReference>)
{
}

void TgaSQLOrderByList::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitSQLOrderByList(this);
}

TgaSQLOrderByReference* TgaSQLOrderByList::CurrentItem() const
{
    // Null when the current part is not an ORDER BY item.
    return dynamic_cast<TgaSQLOrderByReference*>(CurrentList());
}

} // namespace sqlparser
