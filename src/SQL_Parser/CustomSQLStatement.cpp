/*
 * Implements the base statement that the advanced parser feeds token by token. DoTokenParsed adds
 * a copy of the parser's token to both the original and the working (current) chain, and passes
 * the working copy to DoTokenAdded, which calls the error or state hook depending on FStatusCode.
 * Statement parts being parsed are pushed and popped on a stack in nesting order. Their depth,
 * summed over the owner chain of sub-statements, is capped. Field, field-reference and table lists
 * are registered with this statement and each owner above it. A placeholder statement replaces
 * itself with the class chosen for the first word and hands its chains to the successor.
 */
#include "SQL_Parser/CustomSQLStatement.h"
#include "SQL_Parser/AdvancedSQLParser.h"
#include "SQL_Parser/Exceptions.h"
#include "SQL_Parser/ParserVisitor.h"
#include "SQL_Parser/SQLStatementPart.h"
#include <algorithm>

namespace sqlparser {

void TgaCustomSQLStatement::CreateRegistries()
{
    FAllFieldReferences = gaNew<TgaListOfSQLTokenLists>();
    FAllFields = gaNew<TgaListOfSQLTokenLists>();
    FAllTables = gaNew<TgaListOfSQLTokenLists>();
    // The same list is added to the registries of several statements up the owner chain, so the
    // registries are set not to own the lists.
    for (auto* registry : {FAllFieldReferences.get(), FAllFields.get(), FAllTables.get()})
        registry->SetOwnsLists(false);
}

TgaCustomSQLStatement::TgaCustomSQLStatement(TgaAdvancedSQLParser* parser) : FOwnerParser(parser)
{
    CreateRegistries();
    FCurrentSQL = gaNew<TgaSQLTokenHolderList>(this, true);
    FOriginalSQL = gaNew<TgaSQLTokenHolderList>(this, true);
}

TgaCustomSQLStatement::TgaCustomSQLStatement(TgaAdvancedSQLParser* parser, TgaCustomSQLStatement* placeholder)
    : FOwnerParser(parser)
{
    gaCheck(placeholder != nullptr, "No statement to take over");
    FCurrentToken = placeholder->FCurrentToken;
    // Taking over the chains and registries keeps the tokens already scanned, such as leading
    // blanks and the first word.
    FCurrentSQL = std::move(placeholder->FCurrentSQL);
    FOriginalSQL = std::move(placeholder->FOriginalSQL);
    FAllFieldReferences = std::move(placeholder->FAllFieldReferences);
    FAllFields = std::move(placeholder->FAllFields);
    FAllTables = std::move(placeholder->FAllTables);
    // Leaves the placeholder with null members, so its destructor's Clear finds nothing to clear.
    placeholder->ReleaseOwnedItems();
    FCurrentSQL->SetOwner(this);
    FOriginalSQL->SetOwner(this);
}

TgaCustomSQLStatement::TgaCustomSQLStatement(TgaOwnedStatement, TgaCustomSQLStatement* parent)
{
    gaCheck(parent != nullptr, "Sub-statement without parent statement");
    FOwnerStm = parent;
    FOwnerParser = parent->FOwnerParser;
    CreateRegistries();
    // A sub-statement shares the parent's parser, and both of its chains are built on the parent's
    // CurrentSQL.
    FCurrentSQL = gaNew<TgaSQLTokenHolderList>(this, parent->CurrentSQL());
    FOriginalSQL = gaNew<TgaSQLTokenHolderList>(this, parent->CurrentSQL());
}

TgaCustomSQLStatement::~TgaCustomSQLStatement()
{
    // Qualified to make explicit that this class's Clear runs, as it would anyway during
    // destruction.
    TgaCustomSQLStatement::Clear();
}

void TgaCustomSQLStatement::ReleaseOwnedItems()
{
    FCurrentToken = nullptr;
    FCurrentSQL.reset();
    FOriginalSQL.reset();
    FAllFieldReferences.reset();
    FAllFields.reset();
    FAllTables.reset();
}

void TgaCustomSQLStatement::Clear()
{
    if (FCurrentSQL && FOriginalSQL && FCurrentSQL->IsDataOwner() && FOriginalSQL->IsDataOwner()) {
        TgaSimpleDoubleList::ClearChainsTogether(*FCurrentSQL, *FOriginalSQL);
    } else {
        if (FCurrentSQL)
            FCurrentSQL->Clear();
        if (FOriginalSQL)
            FOriginalSQL->Clear();
    }
    for (auto* registry : {FAllFieldReferences.get(), FAllFields.get(), FAllTables.get()}) {
        if (registry)
            registry->Clear();
    }
    // FCurrentToken pointed into the chain just cleared.
    FCurrentToken = nullptr;
}

void TgaCustomSQLStatement::DoStatementComplete()
{
    if (FOwnerParser)
        FOwnerParser->DoOnStatementComplete();
}

QString TgaCustomSQLStatement::GetAsString() const
{
    return FCurrentSQL ? FCurrentSQL->AsString() : QString();
}

bool TgaCustomSQLStatement::IsStatementEndToken(const TgaSQLTokenObj* token) const
{
    switch (token->TokenType()) {
    case stOther: return token->TokenString() == QStringLiteral(";");
    // The sub-statement marker is legal only with an owner statement, and the check throws
    // otherwise.
    case stSubStatementEnd: gaCheck(FOwnerStm != nullptr, "Sub-statement end in a top statement"); return true;
    case stEnd: return true;
    default: return false;
    }
}

void TgaCustomSQLStatement::DoTokenAddedInError(TgaObject*, TgaSQLTokenObj*) {}

void TgaCustomSQLStatement::DoTokenAddedInState(TgaObject*, TgaSQLTokenObj*) {}

QString TgaCustomSQLStatement::PartStackDump(TgaSQLStatementPart* removed) const
{
    QString dump = QStringLiteral("RemovedPart\n");
    dump += QString::fromLatin1(removed->ClassName()) + QStringLiteral(": ") + removed->AsString() + u'\n';
    dump += QStringLiteral("StmStackList\n");
    for (std::size_t i = 0; i < FStatementPartStack.size(); ++i) {
        TgaSQLStatementPart* p = FStatementPartStack[i];
        dump += QString::number(i) + QStringLiteral(" -> ") + QString::fromLatin1(p->ClassName()) + QStringLiteral(": ")
                + p->AsString() + u'\n';
    }
    dump += FOriginalSQL ? FOriginalSQL->AsString() : QString();
    return dump;
}

void TgaCustomSQLStatement::CheckPartDepth() const
{
    std::size_t depth = 0;
    // For example, a parent with 3 open parts and this statement with 2 give a depth of 5, which
    // throws if kMaxPartDepth is 5 or less.
    for (const TgaCustomSQLStatement* s = this; s; s = s->FOwnerStm)
        depth += s->FStatementPartStack.size();
    if (depth >= kMaxPartDepth)
        throw EgaSQLParserException(
            gaFormat(QStringLiteral("Statement parts nested deeper than %d"), {QString::number(kMaxPartDepth)}));
}

void TgaCustomSQLStatement::PartParseStarted(TgaSQLStatementPart* part)
{
    // Only guards against pushing the same part twice in a row.
    gaCheck(FStatementPartStack.empty() || FStatementPartStack.back() != part, "Part is already on the part stack");
    FStatementPartStack.push_back(part);
}

void TgaCustomSQLStatement::PartParseCompleted(TgaSQLStatementPart* part)
{
    // Parts must complete innermost first. Otherwise the stack dump goes into the internal error.
    if (FStatementPartStack.empty() || FStatementPartStack.back() != part)
        throw EgaSQLInternalError(QStringLiteral("Completed part is not the innermost part\n") + PartStackDump(part));
    FStatementPartStack.pop_back();
}

void TgaCustomSQLStatement::DropFromPartStack(TgaSQLStatementPart* part)
{
    // Drops the innermost occurrence from anywhere in the stack, with no check on order. An absent
    // part changes nothing.
    auto it = std::find(FStatementPartStack.rbegin(), FStatementPartStack.rend(), part);
    if (it != FStatementPartStack.rend())
        FStatementPartStack.erase(std::next(it).base());
}

TgaSQLStatementPart* TgaCustomSQLStatement::TopStatementPart() const
{
    return FStatementPartStack.empty() ? nullptr : FStatementPartStack.back();
}

void TgaCustomSQLStatement::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitCustomSQLStatement(this);
}

void TgaCustomSQLStatement::CheckCanEndAt(const TgaSQLTokenObj* token) const
{
    // Only ';' and stEnd are checked here. The first part from the top that cannot end makes the
    // call throw.
    if (token->TokenType() == stSubStatementEnd || !IsStatementEndToken(token))
        return;
    for (auto it = FStatementPartStack.rbegin(); it != FStatementPartStack.rend(); ++it) {
        if ((*it)->CanParseEnd())
            continue;
        QString open = (*it)->AsString();
        // For example, a part "WHERE a = ;" reached with ';' is reported as "WHERE a =". At stEnd
        // nothing is chopped.
        if (token->TokenType() != stEnd && open.endsWith(token->TokenAsString()))
            open.chop(token->TokenAsString().size());
        throw EgaSQLParserException(
            gaFormat(QStringLiteral("Unexpected end of statement inside \"%s\""), {open.trimmed()}));
    }
}

bool TgaCustomSQLStatement::CanParseEnd() const
{
    // An empty stack can end.
    for (auto it = FStatementPartStack.rbegin(); it != FStatementPartStack.rend(); ++it) {
        if (!(*it)->CanParseEnd())
            return false;
    }
    return true;
}

void TgaCustomSQLStatement::DoTokenParsed()
{
    TgaSQLTokenObj* original = FOriginalSQL->NewToken();
    original->AssignTokenInfo(*FOwnerParser);
    TgaSQLTokenObj* current = FCurrentSQL->NewToken();
    current->AssignTokenInfo(*FOwnerParser);
    // Both chains get the same token info, but only the working copy becomes current.
    FCurrentToken = current;
    DoTokenAdded(this, current);
}

void TgaCustomSQLStatement::DoTokenAdded(TgaObject* sender, TgaSQLTokenObj* token)
{
    if (!FCurrentSQL->Locate(token))
        throw Exception(QStringLiteral("Token added not found from CurrentSQL"));
    FCurrentToken = token;
    // Both hooks are empty in this base class.
    if (FStatusCode != 0)
        DoTokenAddedInError(sender, token);
    else
        DoTokenAddedInState(sender, token);
}

void TgaCustomSQLStatement::FinishSubStatement()
{
    gaCheck(FOwnerStm != nullptr, "Only a sub-statement can be finished");
    auto marker = TgaSQLTokenObj::CreateSubStatementEnd();
    TgaSQLTokenObj* token = marker.get();
    FCurrentSQL->InsertAfterCurrent(token, true);
    // The unique_ptr frees the marker if the insert throws. After the insert it is released.
    marker.release(); // the chain holds it now
    // The sub-statement ends at its marker: what follows is the parent's.
    FCurrentSQL->SetEndPos(FCurrentSQL.get(), true);
    // The original chain is cut only if the marker is found in it.
    if (FOriginalSQL->Locate(token))
        FOriginalSQL->SetEndPos(FOriginalSQL.get(), true);
    FCurrentToken = token;
    DoTokenAdded(this, token);
}

bool TgaCustomSQLStatement::IsTokenOperator(const TgaSQLTokenObj* token) const
{
    return FOwnerParser && FOwnerParser->IsTokenOperator(token);
}

void TgaCustomSQLStatement::AddField(TgaSQLTokenList* list)
{
    // Each owner gets the list too, so a top statement's registry also lists the fields of its
    // sub-statements.
    for (TgaCustomSQLStatement* s = this; s; s = s->FOwnerStm)
        s->FAllFields->Add(list);
}

void TgaCustomSQLStatement::AddFieldReference(TgaSQLTokenList* list)
{
    for (TgaCustomSQLStatement* s = this; s; s = s->FOwnerStm)
        s->FAllFieldReferences->Add(list);
}

void TgaCustomSQLStatement::AddTable(TgaSQLTokenList* list)
{
    for (TgaCustomSQLStatement* s = this; s; s = s->FOwnerStm)
        s->FAllTables->Add(list);
}

void TgaCustomSQLStatement::RemoveField(TgaSQLTokenList* list)
{
    for (TgaCustomSQLStatement* s = this; s; s = s->FOwnerStm)
        s->FAllFields->Remove(list);
}

void TgaCustomSQLStatement::RemoveFieldReference(TgaSQLTokenList* list)
{
    for (TgaCustomSQLStatement* s = this; s; s = s->FOwnerStm)
        s->FAllFieldReferences->Remove(list);
}

void TgaCustomSQLStatement::RemoveTable(TgaSQLTokenList* list)
{
    for (TgaCustomSQLStatement* s = this; s; s = s->FOwnerStm)
        s->FAllTables->Remove(list);
}

// ---------------------------------------------------------------- placeholder and unknown statements

void TgaNoSQLStatement::DoTokenAddedInState(TgaObject* sender, TgaSQLTokenObj* token)
{
    TgaSQLSTatementClass statementClass = FOwnerParser->GetStatementClass();
    // Blanks and comments before the first word leave the placeholder in place.
    if (statementClass == StatementClassOf<TgaNoSQLStatement>())
        return;
    TgaAdvancedSQLParser* parser = FOwnerParser;
    std::unique_ptr<TgaCustomSQLStatement> successor = statementClass->CreateFromStatement(parser, this);
    TgaCustomSQLStatement* next = successor.get();
    // The retired placeholder stays alive until DoOnTokenParsed returns. The successor then
    // handles this same token, so the first word reaches the real statement.
    parser->SetCurrentStatement(std::move(successor)); // this statement is freed after the token
    next->DoTokenAddedInState(sender, token);
}

void TgaNoSQLStatement::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitNoSQLStatement(this);
}

void TgaUnkownSQLStatement::AcceptParserVisitor(TgaParserVisitorBase* visitor)
{
    AsSQLParserVisitor(visitor)->VisitUnkownSQLStatement(this);
}

} // namespace sqlparser
