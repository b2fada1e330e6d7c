// Named ADO aliases kept in the users database, one connection that follows the selected
// alias, and the login session that asks a user for database credentials at most once.
#pragma once
#include "platform/MemTable.h"
#include "platform/data/ADOConnection.h"
#include "platform/data/ADODataSet.h"
#include <QObject>
#include <QStringList>
#include <exception>
#include <functional>

namespace shell {

// Credentials of the connection that last connected successfully.
struct TLoginSession {
    QString Alias;
    QString UserID;
    QString Password;
    QString ConnectionString; // as stored, without the credentials
    bool IsLoged = false;
};
extern TLoginSession LoginSession;

enum class TLinkType { ltUDL, ltConnStr };

// The alias editor's name check: isCorrect starts true; a failure may leave a message.
using TValidateEvent = std::function<void(const QString& aliasName, bool& isCorrect, QString& errorMsg)>;

class TADOLogic;

// What the alias editor window is opened with, and what it hands back.
struct TAliasEditorRequest {
    QString Caption;          // "Tworzenie nowego aliasu" or "Edycja aliasu"
    QString AliasName;        // shown in the alias edit; read back after mrOk
    bool AliasEnabled = true; // false while editing an existing alias
    QString BuildCaption;     // "Utwórz" or "Edytuj"
    QString ConnectionString; // shown; read back after mrOk
    TValidateEvent OnValidate;
    TADOLogic* FADOLogic = nullptr;
};
// Shows the alias editor modally and returns its modal result.
using TAliasEditor = std::function<int(TAliasEditorRequest&)>;
// The alias editor window registers itself here.
void SetAliasEditor(TAliasEditor editor);

class TADOLogic : public QObject {
    Q_OBJECT
public:
    explicit TADOLogic(QObject* parent = nullptr);
    ~TADOLogic() override;

    // Follows the selected alias; connecting runs the login of the session.
    TADOConnection Connection;
    // Name, ConnStr, UserID, Password, klucz.
    platform::MemTable AliasDS;
    // For index and field look-ups, and for query tests; both on Connection.
    TADOTable tblTabela;
    TADOQuery ADOQuery1;
    // Set when a login for a connection attempt succeeded.
    bool FIsConnecting = false;

    // The session's credentials, those of the connection string, or the program's own login.
    bool Login(QString& userID, QString& password);
    // The same for a connection string's items (name=value) other than the alias connection's;
    // needs no alias connection (a connection dialog may test a string before there is one).
    static bool LoginWith(const QStringList& params, QString& userID, QString& password);
    // The same without the session's credentials: the string's own, the SYSDBA password setting for
    // SYSDBA, none needed, or the program's own login asked now.
    // The program's login proposes the name the user gave for `aliasName` last.
    static bool LoginOf(const QStringList& params, QString& userID, QString& password, const QString& aliasName = {});
    // Appends an alias (user "SYSDBA" and the program family's default password, whatever the
    // site's SYSDBA password is); the name, or empty after a shown error.
    QString AddAlias(const QString& name, const QString& connectionString);
    void UpdateAliasConnStr(const QString& name, const QString& connectionString);
    // The aliases of QRP_ODBC_ALIASES become the content of AliasDS; throws platform::FbError.
    void LoadAliases();
    // Writes the alias at AliasDS's current position; false after a shown error.
    bool SaveAliases();
    // Deletes the alias's row; false (rolled back, message in LastError) when that failed.
    bool DeleteAliasRow(const QString& name);
    QString LastError() const { return FLastError; }

    // Moves AliasDS to the alias of that name, ignoring case.
    bool LocateAlias(const QString& name);
    // The Firebird databases a data set reaches without a question become those the aliases name.
    void UpdateServerRule();
    // The name of the alias at AliasDS's current position.
    QString CurrentAliasName() const;

    static void ShowErrorMessage(const std::exception& error);
    static void ShowErrorMessage(const QString& message);

private:
    bool ConnectionWillConnect(QString& userID, QString& password);
    void ConnectionAfterConnect();
    void AliasDSBeforePost();
    void CreateAliasFields();

    QString FLastError;
};

class TSettings : public QObject {
    Q_OBJECT
public:
    explicit TSettings(QObject* parent = nullptr);
    ~TSettings() override;

    // Name of the current alias row.
    QString Alias() const;
    // Selects an alias; throws EDatabaseError "Nieznany alias połączenia!" for an unknown name.
    void SetAlias(const QString& name);
    // The holder's connection-string override, else the connection's string; never with the
    // session's credentials (data sets get those from LoginBeforeOpen).
    QString ConnectionString() const;
    void SetConnectionString(const QString& value);
    QString ActiveAlias() const { return LoginSession.Alias; }
    TADOConnection& Connection() const;

    // Returns the new alias name; empty when cancelled.
    QString CreateNewConnection();
    void EditConnection(const QString& aliasName);
    void DeleteAlias(const QString& aliasName);
    void GetAliasList(QStringList& list) const;
    // name=value items of the connection string; empty for a data-link file.
    QStringList GetConnectionParams() const;
    void GetTablesName(const QString& alias, QStringList& list, bool systemTables);
    // Throws EDatabaseError "Wybrany sterownik nie potrafi pobrać indeksów".
    // captions, when given, receives what a user reads for each index: its name, or for an
    // index the database named itself (SQLite's key indexes) what it keys on.
    void GetIndexNames(const QString& tableName, QStringList& list, QStringList* captions = nullptr);
    void ReadIndexFields(const QString& indexName, QStringList& list);
    // Before-open handler of report data sources: a refused login stops the open silently.
    void LoginBeforeOpen(TDataSet* dataSet);
    void PrepareConnection();
    // Opens the query as a test (it stays open); false after showing the error.
    bool IsCorrectQuery(const QString& sql);
    static QString GetTolvidarRaportsFolder();

    // The editor's name check.
    void ValidateAlias(const QString& aliasName, bool& isCorrect, QString& errorMsg) const;

private:
    bool FIsEdit = false;
};

// The one alias layer, created on first use (loading the aliases).
TSettings* Settings();
// The alias data module, created by the first Settings() when absent.
TADOLogic* ADOLogic();
// Ends the alias layer (program end; tests between databases).
void FreeSettings();

// The name of the user's alias that reaches the database a connection string from elsewhere reaches
// (same driver and place, DatabaseIdentity.h); empty when none does or the aliases cannot be read.
QString AliasReaching(const QString& connectionString);
// The same for a database by its identity. The aliases' identities are worked out once and kept until
// the aliases change or ForgetAliasIdentities (a report file is read: the drivers may have changed).
QString AliasWithIdentity(const QString& identity);
void ForgetAliasIdentities();
// Grows whenever the aliases change or their identities are forgotten.
int AliasesVersion();

// The login of an alias, asked for at most once a session: the session's when it is logged in to that
// alias, the one given before for it, the one its connection string carries, or the program's own login
// asked now (LoginUser). False when the user gives up.
bool AliasLogin(const QString& aliasName, QString& userID, QString& password);

// The login for a connection string tried in the connection dialog (items `params`): its alias's
// (AliasLogin) when an alias reaches its database, else the one given for that database before,
// else the string's own or the program's login asked now, which the alias made from it then takes.
bool ConnectionLogin(const QString& connectionString, const QStringList& params, QString& userID, QString& password);
// Forgets the login given for the database of a string whose connect failed: the next try asks again.
void ForgetConnectionLogin(const QString& connectionString);

// The login for a connection string: its alias's (AliasLogin) when one of the user's aliases reaches
// its database, else none (true, empty user and password). For connections besides the alias
// layer's own (the wizard's SQL page and query builder).
bool AliasLoginFor(const QString& connectionString, QString& userID, QString& password);

// The connection string of the user's alias that reaches the database a string from elsewhere (an
// offline package's row) reaches: same driver, same database. Empty when no alias does, or the
// aliases cannot be read. The alias's own string is what connects then, never the stranger's.
QString AliasConnectionFor(const QString& stored);

} // namespace shell
