// Small statement and part classes that drive the framework in tests.
#pragma once
#include "SQL_Parser/AdvancedSQLParser.h"
#include "SQL_Parser/Exceptions.h"
#include "SQL_Parser/SQLStatementPartList.h"

namespace sqlparser::testing {

// A part that cannot end inside parentheses.
class NestingPart : public TgaSQLStatementPart {
    TGA_CLASS(NestingPart)
public:
    using TgaSQLStatementPart::TgaSQLStatementPart;
    // The part may end only when its parentheses are balanced: in "a ( b ) c" it cannot end after
    // "(" and can end again after ")".
    bool GetCanParseEnd() const override { return FDepth == 0; }
    void ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token) override
    {
        TgaSQLStatementPart::ExecuteTokenAdded(sender, token);
        if (token->TokenType() == stLParen)
            ++FDepth;
        else if (token->TokenType() == stRParen)
            --FDepth;
    }

private:
    int FDepth = 0;
};

class TestPartList : public TgaSQLStatementPartList {
    TGA_CLASS(TestPartList)
public:
    // Every part in the list is a NestingPart, so no part can end inside parentheses. The parens
    // flag sets whether the whole list is enclosed in parentheses.
    TestPartList(TgaCustomSQLStatement* owner, bool parens)
        : TgaSQLStatementPartList(owner, &CreateStatementPart<NestingPart>)
    {
        SetParenEnclosedList(parens);
    }
};

// "LIST ..." and "PLIST ...": every token after the word goes to a part
// list (in parentheses for PLIST), completed at the end of the statement.
class ListStatement : public TgaCustomSQLStatement {
    TGA_CLASS(ListStatement)
public:
    using TgaCustomSQLStatement::TgaCustomSQLStatement;
    // The list is freed here, while the statement that owns it is still whole.
    ~ListStatement() override { List.reset(); }
    TSQLStatementType GetStatementType() const override { return sstUnknown; }
    // The first token is taken as the word, and PLIST makes the list parenthesised. Later tokens
    // go to the list until it completes. The statement's end token completes the list at the token
    // before it, so the end token is not part of the list, and tokens after that are ignored.
    void DoTokenAddedInState(TgaObject* sender, TgaSQLTokenObj* token) override
    {
        if (Done)
            return;
        if (IsStatementEndToken(token)) {
            if (List && !List->ParseComplete())
                List->CompleteParseAtPreviousToken();
            Done = true;
            DoStatementComplete();
            return;
        }
        if (!SeenWord) {
            SeenWord = true;
            Parens = token->TokenSymbolIs(QStringLiteral("PLIST"));
            return;
        }
        if (!List) {
            // A plain list starts at its first significant token.
            if (!Parens && (token->TokenType() == stDelimitier || token->TokenType() == stComment))
                return;
            // A PLIST list starts at the token right after the word, whatever that token is.
            List = gaNew<TestPartList>(this, Parens);
        }
        if (!List->ParseComplete())
            List->ExecuteTokenAdded(sender, token);
    }
    std::unique_ptr<TestPartList> List;
    bool SeenWord = false;
    bool Parens = false;
    bool Done = false;
};

// A part holding a sub-statement between "(" and ")".
class SubStatementPart : public TgaSQLStatementPart {
    TGA_CLASS(SubStatementPart)
public:
    using TgaSQLStatementPart::TgaSQLStatementPart;
    ~SubStatementPart() override { Sub.reset(); }
    // Dropping the parse data also drops the sub-statement, so a new parse builds a fresh one.
    void ReleaseParseData() override
    {
        TgaSQLStatementPart::ReleaseParseData();
        Sub.reset();
    }
    // The part never ends on its own; only its closing parenthesis marks it complete.
    bool GetCanParseEnd() const override { return false; }
    void ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token) override
    {
        TgaSQLStatementPart::ExecuteTokenAdded(sender, token);
        // Before the sub-statement exists, "(" only marks the part as open. The first symbol after
        // it creates the sub-statement, owned by the outer statement and fed that symbol; tokens
        // in between reach only this part.
        if (!Sub) {
            if (token->TokenType() == stLParen)
                Opened = true;
            else if (Opened && token->TokenType() == stSymbol)
                Sub = StatementClassOf<TgaUnkownSQLStatement>()->CreateOwned(FOwnerStatement);
            if (Sub)
                Sub->DoTokenAdded(Sub.get(), token);
            return;
        }
        // The closing parenthesis ends the sub-statement at the token before it, so ")" stays out
        // of the sub-statement, and it completes this part.
        if (token->TokenType() == stRParen) {
            Sub->CurrentSQL()->Locate(token);
            Sub->CurrentSQL()->Previous();
            Sub->FinishSubStatement();
            SetParseComplete(true);
            return;
        }
        Sub->DoTokenAdded(Sub.get(), token);
    }
    std::unique_ptr<TgaCustomSQLStatement> Sub;
    bool Opened = false;
};

// "NEST (...) ...": the parenthesised stretch is a sub-statement part.
class NestStatement : public TgaCustomSQLStatement {
    TGA_CLASS(NestStatement)
public:
    using TgaCustomSQLStatement::TgaCustomSQLStatement;
    ~NestStatement() override { Part.reset(); }
    TSQLStatementType GetStatementType() const override { return sstUnknown; }
    void DoTokenAddedInState(TgaObject* sender, TgaSQLTokenObj* token) override
    {
        // The part starts at the first "(" and takes tokens until it completes. Tokens before and
        // after it go nowhere.
        if (!Part && token->TokenType() == stLParen)
            Part = gaNew<SubStatementPart>(this);
        if (Part && !Part->ParseComplete())
            Part->ExecuteTokenAdded(sender, token);
    }
    std::unique_ptr<SubStatementPart> Part;
};

// Registers a class for a word while it lives.
class ScopedStatementClass {
public:
    // Keeps the word and the class so that the destructor passes the same pair to
    // RemoveStatementClass, even when a test leaves the scope early.
    ScopedStatementClass(const QString& word, TgaSQLSTatementClass cls) : FWord(word), FClass(cls)
    {
        TgaAdvancedSQLParser::AddStatementClass(word, cls);
    }
    ~ScopedStatementClass() { TgaAdvancedSQLParser::RemoveStatementClass(FWord, FClass); }

private:
    QString FWord;
    TgaSQLSTatementClass FClass;
};

} // namespace sqlparser::testing
