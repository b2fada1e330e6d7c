// Token lists: a statement's chain of tokens and the windows on it.
#pragma once
#include "SQL_Parser/DoubleList.h"
#include "SQL_Parser/SQLTokenObj.h"
#include <QString>
#include <memory>
#include <vector>

namespace sqlparser {

class TgaCustomSQLStatement;
class TgaParserVisitorBase;
class TgaSQLTokenListBookmark;

class TgaSQLTokenList : public TgaSharedDoubleList {
    TGA_CLASS(TgaSQLTokenList)
public:
    // A data owner; the owner statement may be none (temporary lists).
    explicit TgaSQLTokenList(TgaCustomSQLStatement* ownerStatement);
    // A window on a list of the owner statement, starting (strictly) at its cursor.
    TgaSQLTokenList(TgaCustomSQLStatement* ownerStatement, TgaDoubleList* mirrored);

    virtual QString GetAsString() const;
    virtual void SetAsString(const QString& text);
    virtual void AcceptParserVisitor(TgaParserVisitorBase* visitor);
    virtual void ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token);

    QString AsString() const { return GetAsString(); }
    TgaSQLTokenObj* CurrentToken() const { return static_cast<TgaSQLTokenObj*>(GetCurrentItem()); }
    void SetCurrentToken(TgaSQLTokenObj* token) { SetCurrentItem(token); }
    TgaSQLTokenObj* LastToken() const { return static_cast<TgaSQLTokenObj*>(LastItem()); }
    TgaSQLTokenObj* FirstToken() const { return static_cast<TgaSQLTokenObj*>(FirstItem()); }
    std::unique_ptr<TgaDoubleListBookmark> GetBookmark() override;
    std::unique_ptr<TgaSQLTokenListBookmark> GetTokenBookmark();
    TgaCustomSQLStatement* OwnerStatement() const { return FOwnerStatement; }
    // The window that holds this one and grows with tokens appended at
    // this window's end (a list's window for its items, a clause for its table).
    TgaSQLTokenList* EnclosingList() const { return FEnclosingList; }
    void SetEnclosingList(TgaSQLTokenList* list) { FEnclosingList = list; }

protected:
    // Appends the tokens of text to the window, puts the statement's cursor
    // on each and feeds every one but a placeholder; returns the first.
    TgaSQLTokenObj* WriteTokens(const QString& text);
    TgaCustomSQLStatement* FOwnerStatement = nullptr;
    TgaSQLTokenList* FEnclosingList = nullptr;
};

class TgaSQLTokenListBookmark : public TgaDoubleListBookmark {
    TGA_CLASS(TgaSQLTokenListBookmark)
public:
    using TgaDoubleListBookmark::TgaDoubleListBookmark;
    TgaSQLTokenObj* TokenObj() const { return static_cast<TgaSQLTokenObj*>(Item()); }
    void SetTokenObj(TgaSQLTokenObj* token) { SetItem(token); }
};

class TgaSQLTokenHolderList : public TgaSQLTokenList {
    TGA_CLASS(TgaSQLTokenHolderList)
public:
    explicit TgaSQLTokenHolderList(TgaCustomSQLStatement* ownerStatement, bool ownsAll = false);
    TgaSQLTokenHolderList(TgaCustomSQLStatement* ownerStatement, TgaDoubleList* mirrored);
    ~TgaSQLTokenHolderList() override;

    virtual TgaSQLTokenObj* NewToken();
    void AddToken(TgaSQLTokenObj* token);
    void SetOwner(TgaCustomSQLStatement* statement) { FOwnerStatement = statement; }
    void ItemNotify(TgaObject* item, TgaItemAction action) override;
    void AcceptParserVisitor(TgaParserVisitorBase* visitor) override;
    bool OwnsAll() const { return FOwnsAll; }
    void SetOwnsAll(bool ownsAll) { FOwnsAll = ownsAll; }

private:
    bool FOwnsAll = false;
};

class TgaListOfSQLTokenListsBookmark;

class TgaListOfSQLTokenLists : public TgaSharedDoubleList {
    TGA_CLASS(TgaListOfSQLTokenLists)
public:
    TgaListOfSQLTokenLists();
    ~TgaListOfSQLTokenLists() override;

    virtual QString GetAsString();
    virtual void AcceptParserVisitor(TgaParserVisitorBase* visitor);
    virtual void ExecuteTokenAdded(TgaObject* sender, TgaSQLTokenObj* token);
    void ItemNotify(TgaObject* item, TgaItemAction action) override;
    std::unique_ptr<TgaDoubleListBookmark> GetBookmark() override;

    QString AsString() { return GetAsString(); }
    TgaSQLTokenList* CurrentList() const { return static_cast<TgaSQLTokenList*>(GetCurrentItem()); }
    TgaSQLTokenList* LastList() const { return static_cast<TgaSQLTokenList*>(LastItem()); }
    bool OwnsLists() const { return FOwnsLists; }
    void SetOwnsLists(bool owns) { FOwnsLists = owns; }

private:
    bool FOwnsLists = true;
};

class TgaListOfSQLTokenListsBookmark : public TgaDoubleListBookmark {
    TGA_CLASS(TgaListOfSQLTokenListsBookmark)
public:
    using TgaDoubleListBookmark::TgaDoubleListBookmark;
    TgaSQLTokenList* TokenList() const { return static_cast<TgaSQLTokenList*>(Item()); }
};

// Deletes tokens of the given kinds from the front, then from the back.
void TrimTokenList(TgaSQLTokenList* list, bool freeTokens, TSQLTokenSet kinds);

// Clears the holder and fills it with the tokens of text (the end token left out).
void TokenizeSQLText(const QString& text, TgaSQLTokenHolderList* holder);

// Empties an owning holder and hands its tokens over, in order.
std::vector<std::unique_ptr<TgaSQLTokenObj>> TakeTokens(TgaSQLTokenHolderList* holder);

} // namespace sqlparser
