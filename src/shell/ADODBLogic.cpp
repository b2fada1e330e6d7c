/*
 * Keeps the connection aliases and the logins used to connect through them. Aliases are rows of
 * name and connection string in AliasDS, loaded from and saved to qrp_odbc_aliases in the users
 * database. TSettings, created lazily by Settings(), makes the single TADOLogic and loads the
 * aliases; TADOLogic owns the connection and its datasets. A login is looked for in order: the
 * session's own (LoginSession), one given for the alias earlier (AliasLogins), the pending one
 * from a connection test, the string's own items, and finally a prompt. Each change to the aliases
 * calls UpdateServerRule, which rebuilds the Firebird rule and bumps the version that invalidates
 * the AliasIdentities cache. FreeSettings resets all of this state.
 */
#include "shell/ADODBLogic.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/DatabaseIdentity.h"
#include "platform/data/DatabaseTrust.h"
#include "platform/data/DbConnection.h"
#include "platform/data/OdbcCatalog.h"
#include "platform/data/SchemaLookup.h"
#include "platform/Firebird.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Settings.h"
#include "shell/Komunikaty.h"
#include "shell/Log.h"
#include "shell/Login.h"
#include "shell/ModalResult.h"
#include "shell/QrSlave.h"
#include "shell/ReportHolder.h"
#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace shell {

// Holds the last successful connection's alias, credentials and string. IsLoged is cleared
// whenever the alias or the string changes, or the database refuses the login.
TLoginSession LoginSession;

namespace {

// These are QPointers, so that once the objects are deleted they read null and Settings() makes
// new ones.
QPointer<TSettings> g_settings;
QPointer<TADOLogic> g_adoLogic;
// Set through SetAliasEditor; RunAliasEditor throws while it is empty.
TAliasEditor g_aliasEditor;

// ReadIndexFields treats this caption, like an empty name, as a request for all fields of the
// table.
const QString kAllFields = QStringLiteral("(wszystkie pola)");

// Logins given for aliases this session, by alias name in upper case: each is asked for once.
QHash<QString, QPair<QString, QString>>& AliasLogins()
{
    // Keys are upper-cased, so lookups match alias names case-insensitively.
    static QHash<QString, QPair<QString, QString>> logins;
    return logins;
}

void ForgetAliasLogin(const QString& aliasName)
{
    AliasLogins().remove(aliasName.toUpper());
}

// The alias's database refused its login: it is asked for again, the session's too when it is that one.
void ForgetRefusedLogin(const QString& aliasName)
{
    // An empty name means the connection used no alias, so there is nothing to forget.
    if (aliasName.isEmpty())
        return;
    ForgetAliasLogin(aliasName);
    // The session login is dropped as well, so that Login prompts instead of reusing the refused
    // password.
    if (LoginSession.Alias.compare(aliasName, Qt::CaseInsensitive) == 0)
        LoginSession.IsLoged = false;
}

// A login given for a connection string that no alias reaches yet (the connection dialog's test while
// an alias is made): the alias made from it takes it.
struct TPendingLogin {
    QString Database; // DatabaseIdentity of the string
    QString UserID;
    QString Password;
};
// A single slot: a new pending login replaces any earlier one.
TPendingLogin& PendingLogin()
{
    static TPendingLogin pending;
    return pending;
}

// Where the login names a user gave for the aliases are kept: per user of the program, so that
// the question proposes one's own name, never that of whoever used the alias before.
QString LoginNamesKey()
{
    // The login name is written as the hex of its UTF-8 bytes, so any name makes a key part of
    // only 0–9 and a–f; "ab" gives "6162".
    return QStringLiteral("Software\\PelWarth\\Tolvidar\\AliasLogins\\%1")
        .arg(QString::fromLatin1(ProgramLogin.toUtf8().toHex()));
}

QString RememberedLoginName(const QString& aliasName)
{
    if (aliasName.isEmpty())
        return ProgramLogin;
    // Falls back to ProgramLogin when nothing has been stored for this alias.
    return platform::Registry::readString(platform::RegistryRoot::CurrentUser, LoginNamesKey(), aliasName.toUpper(),
                                          ProgramLogin);
}

void RememberLoginName(const QString& aliasName, const QString& userID)
{
    // Nothing is written when the alias, the program login or the user name is empty.
    if (!aliasName.isEmpty() && !ProgramLogin.isEmpty() && !userID.isEmpty())
        platform::Registry::writeValue(platform::RegistryRoot::CurrentUser, LoginNamesKey(), aliasName.toUpper(),
                                       userID);
}

QString ItemValue(const QStringList& params, const QString& name)
{
    // Items have the form "Key=Value"; the key is trimmed and compared without case, and the first
    // match wins. The value is everything after the first '=' as it stands ("Password=a=b" gives
    // "a=b"), and a missing key gives an empty string.
    for (const QString& item : params) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq >= 0 && item.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return item.mid(eq + 1);
    }
    return {};
}

// Whether a connection string's items give the login themselves (user and password, SYSDBA) or
// say that none is needed ("Persist Security Info=True"), so that nobody is asked.
bool StringDecidesLogin(const QStringList& params)
{
    const QString user = ItemValue(params, QStringLiteral("User ID"));
    return ItemValue(params, QStringLiteral("Persist Security Info")).toUpper() == QLatin1String("TRUE")
           || (!user.isEmpty() && !ItemValue(params, QStringLiteral("Password")).isEmpty())
           || user.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0;
}

int RunAliasEditor(TAliasEditorRequest& request)
{
    // Callers catch this as std::exception, like any other failure.
    if (!g_aliasEditor)
        throw std::runtime_error(QStringLiteral("Okno aliasu nie jest dostępne.").toStdString());
    return g_aliasEditor(request);
}

} // namespace

void SetAliasEditor(TAliasEditor editor)
{
    g_aliasEditor = std::move(editor);
}

// ---- TADOLogic

TADOLogic::TADOLogic(QObject* parent) : QObject(parent), AliasDS(QStringLiteral("AliasDS"))
{
    // The starting string names a provider but no data source.
    Connection.SetConnectionString(QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False"));
    // The connection takes its credentials from Login; the other callbacks keep LoginSession up to
    // date and forget refused logins.
    Connection.OnWillConnect = [this](QString& user, QString& password) {
        return ConnectionWillConnect(user, password);
    };
    Connection.OnAfterConnect = [this] { ConnectionAfterConnect(); };
    Connection.OnLoginRefused = [this] { ForgetRefusedLogin(CurrentAliasName()); };
    // Gives the current alias's source name, or an empty string when no alias row is current.
    Connection.SourceName = [this] {
        const QString alias = CurrentAliasName();
        return alias.isEmpty() ? QString() : AliasSource(alias);
    };
    tblTabela.SetName(QStringLiteral("tblTabela"));
    tblTabela.SetConnection(&Connection);
    ADOQuery1.SetName(QStringLiteral("ADOQuery1"));
    ADOQuery1.SetConnection(&Connection);
    // The fields must exist before LoadAliases fills the table.
    CreateAliasFields();
}

TADOLogic::~TADOLogic()
{
    // The datasets are closed before the connection they use.
    ADOQuery1.Close();
    tblTabela.Close();
    Connection.Close();
}

void TADOLogic::CreateAliasFields()
{
    // Five fields. klucz is the integer key that AliasDSBeforePost assigns to new rows.
    AliasDS.clearFields();
    AliasDS.addField(QStringLiteral("Name"), platform::FieldType::WideString, 100);
    AliasDS.addField(QStringLiteral("ConnStr"), platform::FieldType::WideString, 1024);
    AliasDS.addField(QStringLiteral("UserID"), platform::FieldType::WideString, 100);
    AliasDS.addField(QStringLiteral("Password"), platform::FieldType::WideString, 100);
    AliasDS.addField(QStringLiteral("klucz"), platform::FieldType::Integer);
    AliasDS.createDataSet();
}

bool TADOLogic::Login(QString& userID, QString& password)
{
    // The alias's login, whichever window asked for it first.
    const QString alias = CurrentAliasName();
    // The alias path is taken only when no session login exists and the current alias row's string
    // equals the connection's string, ignoring case. Any other connection uses its own items.
    if (!LoginSession.IsLoged && !alias.isEmpty()
        && AliasDS.asString(QStringLiteral("ConnStr")).compare(Connection.ConnectionString(), Qt::CaseInsensitive) == 0)
        return AliasLogin(alias, userID, password);
    return LoginWith(Connection.ConnectionParams(), userID, password);
}

bool TADOLogic::LoginWith(const QStringList& params, QString& userID, QString& password)
{
    // An existing session login is reused whatever string the connection now holds.
    if (LoginSession.IsLoged) {
        userID = LoginSession.UserID;
        password = LoginSession.Password;
        return true;
    }
    return LoginOf(params, userID, password);
}

bool TADOLogic::LoginOf(const QStringList& params, QString& userID, QString& password, const QString& aliasName)
{
    userID = ItemValue(params, QStringLiteral("User ID"));
    password = ItemValue(params, QStringLiteral("Password"));
    // A SYSDBA user with no password takes the platform's SYSDBA password, so the check below
    // needs no prompt.
    if (userID.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0 && password.isEmpty())
        password = platform::sysdbaPassword();
    // With "Persist Security Info=True", userID and password stay as the string gives them, even
    // when empty.
    if (ItemValue(params, QStringLiteral("Persist Security Info")).toUpper() == QLatin1String("TRUE")
        || (!userID.isEmpty() && !password.isEmpty()))
        return true;
    // The question proposes the name this user logged in with last for the alias (or the one the
    // program was started with), never the name the alias's string carries from whoever made it.
    userID = RememberedLoginName(aliasName);
    password.clear();
    // Returns false whenever LoginUser does; the name is remembered only after a successful
    // prompt.
    if (!LoginUser(userID, password))
        return false;
    RememberLoginName(aliasName, userID);
    return true;
}

bool TADOLogic::ConnectionWillConnect(QString& userID, QString& password)
{
    const bool ok = Login(userID, password);
    // FIsConnecting is set only once credentials have been obtained.
    if (ok)
        FIsConnecting = true;
    return ok;
}

void TADOLogic::ConnectionAfterConnect()
{
    // The connection never prompts, so the credentials it connected with are the ones to keep.
    LoginSession.Alias = CurrentAliasName();
    LoginSession.UserID = Connection.UserID();
    LoginSession.Password = Connection.Password();
    LoginSession.IsLoged = true;
    LoginSession.ConnectionString = Connection.ConnectionString();
    // Only alias connections go into AliasLogins, so a later AliasLogin finds them even after
    // another alias clears the session login.
    if (!LoginSession.Alias.isEmpty())
        AliasLogins().insert(LoginSession.Alias.toUpper(), {LoginSession.UserID, LoginSession.Password});
}

void TADOLogic::AliasDSBeforePost()
{
    // Only a null key is filled, so editing keeps the old key. With 3 rows, a new row gets 4.
    if (AliasDS.isNull(QStringLiteral("klucz")))
        AliasDS.setValue(QStringLiteral("klucz"), AliasDS.recordCount() + 1);
    // Unique indexes on Name and on ConnStr.
    const QString name = AliasDS.asString(QStringLiteral("Name"));
    const QString connStr = AliasDS.asString(QStringLiteral("ConnStr"));
    const platform::MemTableData& data = AliasDS.data();
    const int nameIndex = AliasDS.fieldIndex(QStringLiteral("Name"));
    const int connIndex = AliasDS.fieldIndex(QStringLiteral("ConnStr"));
    // When editing, the row being edited is skipped by comparing recNo() with the row's position;
    // when appending (-1), every row is compared.
    const int current = AliasDS.state() == platform::MemTable::State::Edit ? AliasDS.recNo() : -1;
    int row = 0;
    for (const auto& values : data.rows) {
        const bool self = current >= 0 && row == current;
        ++row;
        if (self)
            continue;
        // These comparisons are exact, unlike the case-insensitive LocateAlias. An empty ConnStr
        // never counts as a clash.
        if (values.value(nameIndex).toString() == name
            || (!connStr.isEmpty() && values.value(connIndex).toString() == connStr))
            throw std::runtime_error("Key violation.");
    }
}

QString TADOLogic::AddAlias(const QString& name, const QString& connectionString)
{
    try {
        // The row is appended, checked, then posted; a throw at any step cancels the pending row.
        AliasDS.append();
        AliasDS.setValue(QStringLiteral("Name"), name);
        AliasDS.setValue(QStringLiteral("ConnStr"), connectionString);
        // What every alias row has held since the table began; never read back for connecting,
        // so never the site's own SYSDBA password.
        AliasDS.setValue(QStringLiteral("UserID"), QStringLiteral("SYSDBA"));
        AliasDS.setValue(QStringLiteral("Password"), platform::defaultSysdbaPassword());
        AliasDSBeforePost();
        AliasDS.post();
        UpdateServerRule();
        return name;
    } catch (const std::exception& e) {
        // The row is cancelled only when it is still being inserted or edited, that is, when post
        // did not complete.
        if (AliasDS.state() != platform::MemTable::State::Browse)
            AliasDS.cancel();
        ShowErrorMessage(e);
        // An empty name tells the caller the alias was not added.
        return {};
    }
}

void TADOLogic::UpdateAliasConnStr(const QString& name, const QString& connectionString)
{
    try {
        // An unknown name changes nothing and shows no message.
        if (!LocateAlias(name))
            return;
        AliasDS.edit();
        AliasDS.setValue(QStringLiteral("ConnStr"), connectionString);
        AliasDSBeforePost();
        AliasDS.post();
        // The old login is forgotten because the new string may reach another database.
        ForgetAliasLogin(name);
        UpdateServerRule();
    } catch (const std::exception& e) {
        if (AliasDS.state() != platform::MemTable::State::Browse)
            AliasDS.cancel();
        ShowErrorMessage(e);
    }
}

void TADOLogic::LoadAliases()
{
    QSqlQuery q = CreateIBQuery(UsersDatabase());
    // A failed select throws an FbError naming the table, and the aliases are left as they were.
    if (!q.exec(QStringLiteral("select *\r\nfrom qrp_odbc_aliases")))
        throw platform::FbError::fromSqlError(q.lastError(), QStringLiteral("qrp_odbc_aliases"));
    LoadClientFromQuery(AliasDS, q);
    UpdateServerRule();
}

void TADOLogic::UpdateServerRule()
{
    // Bumping the version makes the next AliasIdentities call rebuild its list.
    ForgetAliasIdentities();
    QSet<QString> places;
    QSet<QString> files;
    // The cursor position is saved and restored afterwards, so the current alias is the same once
    // the scan ends.
    const int at = AliasDS.recNo();
    for (bool more = AliasDS.first(); more && !AliasDS.eof(); AliasDS.next()) {
        try {
            // Non-Firebird targets are skipped. A string that cannot be translated throws
            // EDatabaseError, which is logged and skipped.
            const TDbTarget target = TranslateConnectionString(AliasDS.asString(QStringLiteral("ConnStr")));
            if (target.kind != TDbTarget::Firebird)
                continue;
            // A database on a server is kept by its place; a local file is kept by its real path.
            if (const QString place = platform::FirebirdPlaceOf(target.database); !place.isEmpty())
                places << place;
            else
                files << platform::RealPath(target.database);
        } catch (const EDatabaseError&) {
            platform::LogDropped(lcShell, "alias leads nowhere, names no server");
        }
    }
    if (at >= 0)
        AliasDS.moveTo(at);
    // By server and database: another database on an alias's server is not the alias's.
    platform::SetFirebirdRule([places, files](const QString& database) {
        const QString place = platform::FirebirdPlaceOf(database);
        return place.isEmpty() ? files.contains(platform::RealPath(database)) : places.contains(place);
    });
}

bool TADOLogic::SaveAliases()
{
    QSqlDatabase db = UsersDatabase();
    StartIBTransaction(db);
    try {
        // Rows are matched on NAME and inserted or updated inside the transaction.
        UpsertDataSet(AliasDS, QStringLiteral("QRP_ODBC_ALIASES"), {QStringLiteral("NAME")}, db,
                      {QStringLiteral("KLUCZ")});
        CommitIBTransaction(db);
        return true;
    } catch (const std::exception& e) {
        RollbackIBTransaction(db);
        // Not written, the alias would be gone at the next start without a word.
        ShowErrorMessage(e);
        return false;
    }
}

bool TADOLogic::DeleteAliasRow(const QString& name)
{
    // Cleared first, so that LastError describes only this call.
    FLastError.clear();
    QSqlDatabase db = UsersDatabase();
    StartIBTransaction(db);
    QSqlQuery q = CreateIBQuery(db);
    if (q.prepare(QStringLiteral("delete from qrp_odbc_aliases\r\nwhere name =:q"))) {
        q.bindValue(QStringLiteral(":q"), name);
        if (q.exec()) {
            CommitIBTransaction(db);
            return true;
        }
    }
    // A failed prepare and a failed exec both end here, with the query's last error.
    FLastError = platform::FbError::fromSqlError(q.lastError()).message();
    RollbackIBTransaction(db);
    return false;
}

bool TADOLogic::LocateAlias(const QString& name)
{
    // On a match, the AliasDS cursor moves to that row, and callers then read its fields.
    return AliasDS.locate({QStringLiteral("Name")}, {name}, platform::MemTable::CaseInsensitive);
}

QString TADOLogic::CurrentAliasName() const
{
    // Gives an empty string when the table is closed or has no rows.
    return AliasDS.isActive() && !AliasDS.isEmpty() ? AliasDS.asString(QStringLiteral("Name")) : QString();
}

void TADOLogic::ShowErrorMessage(const std::exception& error)
{
    // A database error shows its own message; any other exception shows what().
    if (const auto* db = dynamic_cast<const EDatabaseError*>(&error))
        ShowErrorMessage(db->Message());
    else
        ShowErrorMessage(QString::fromUtf8(error.what()));
}

void TADOLogic::ShowErrorMessage(const QString& message)
{
    ShowMessageDialog(QStringLiteral("Błąd!"), message, QStringLiteral("W"), 1);
}

// ---- TSettings

TSettings::TSettings(QObject* parent) : QObject(parent)
{
    // The TADOLogic is made once, as a child of this object. The aliases are loaded at each
    // construction, and a failed load throws from the constructor.
    if (!g_adoLogic)
        g_adoLogic = new TADOLogic(this);
    g_adoLogic->LoadAliases();
}

TSettings::~TSettings() = default;

TADOConnection& TSettings::Connection() const
{
    return g_adoLogic->Connection;
}

QString TSettings::Alias() const
{
    return g_adoLogic->CurrentAliasName();
}

void TSettings::SetAlias(const QString& name)
{
    // Choosing another alias drops the session login.
    if (name != LoginSession.Alias)
        LoginSession.IsLoged = false;
    // A successful locate leaves the cursor on the alias, and the string is copied from that row.
    if (!g_adoLogic->LocateAlias(name))
        throw EDatabaseError(QStringLiteral("Nieznany alias połączenia!"));
    Connection().Close();
    Connection().SetConnectionString(g_adoLogic->AliasDS.asString(QStringLiteral("ConnStr")));
}

QString TSettings::ConnectionString() const
{
    // A string held by the report holder takes precedence over the connection's own.
    const QString held = ReportHolder().sConnectString;
    return !held.isEmpty() ? held : Connection().ConnectionString();
}

void TSettings::SetConnectionString(const QString& value)
{
    // Moves the cursor to an alias with this string, if one exists; the result is not checked. The
    // comparison below uses ConnectionString(), which may be the report holder's string.
    g_adoLogic->AliasDS.locate({QStringLiteral("ConnStr")}, {value}, platform::MemTable::CaseInsensitive);
    if (value == ConnectionString())
        return;
    LoginSession.IsLoged = false;
    Connection().Close();
    Connection().SetConnectionString(value);
    Connection().Open();
}

void TSettings::ValidateAlias(const QString& aliasName, bool& isCorrect, QString& errorMsg) const
{
    try {
        if (aliasName.isEmpty()) {
            isCorrect = false;
            errorMsg = QStringLiteral("Nazwa aliasu nie może być pusta!");
            return;
        }
        // When editing, the name is the alias being edited, so uniqueness is not checked.
        if (FIsEdit)
            return;
        if (g_adoLogic->LocateAlias(aliasName)) {
            isCorrect = false;
            errorMsg = QStringLiteral("Istnieje już alias o nazwie %1").arg(aliasName);
        }
    } catch (...) {
        // Any exception marks the alias invalid and leaves errorMsg as it was.
        platform::LogDropped(lcShell, "alias taken as invalid");
        isCorrect = false;
    }
}

QString TSettings::CreateNewConnection()
{
    // Clearing FIsEdit makes ValidateAlias check that the name is unique.
    FIsEdit = false;
    TAliasEditorRequest editor;
    editor.Caption = QStringLiteral("Tworzenie nowego aliasu");
    editor.BuildCaption = QStringLiteral("Utwórz");
    editor.OnValidate = [this](const QString& name, bool& ok, QString& msg) { ValidateAlias(name, ok, msg); };
    editor.FADOLogic = g_adoLogic;
    if (RunAliasEditor(editor) != mrOk)
        return {};
    const QString name = editor.AliasName;
    // SaveAliases runs even when AddAlias failed and showed its message.
    g_adoLogic->AddAlias(name, editor.ConnectionString);
    g_adoLogic->SaveAliases();
    LoginSession.Alias = name;
    return name;
}

void TSettings::EditConnection(const QString& aliasName)
{
    FIsEdit = true;
    // Throws for an unknown alias before any dialog opens, and puts the cursor on the row whose
    // ConnStr is read below.
    SetAlias(aliasName);
    TAliasEditorRequest editor;
    editor.Caption = QStringLiteral("Edycja aliasu");
    editor.AliasName = aliasName;
    editor.AliasEnabled = false;
    editor.BuildCaption = QStringLiteral("Edytuj");
    editor.ConnectionString = g_adoLogic->AliasDS.asString(QStringLiteral("ConnStr"));
    editor.OnValidate = [this](const QString& name, bool& ok, QString& msg) { ValidateAlias(name, ok, msg); };
    editor.FADOLogic = g_adoLogic;
    if (RunAliasEditor(editor) != mrOk)
        return;
    // The session is dropped and the connection gets the new string before the row is updated and
    // saved.
    LoginSession.IsLoged = false;
    Connection().Close();
    Connection().SetConnectionString(editor.ConnectionString);
    g_adoLogic->UpdateAliasConnStr(aliasName, editor.ConnectionString);
    g_adoLogic->SaveAliases();
}

void TSettings::DeleteAlias(const QString& aliasName)
{
    if (!g_adoLogic->LocateAlias(aliasName))
        return;
    // The row goes first, so that a failure keeps the alias where the user sees it.
    const QString stored = g_adoLogic->CurrentAliasName();
    if (!g_adoLogic->DeleteAliasRow(stored)) {
        TADOLogic::ShowErrorMessage(g_adoLogic->LastError());
        return;
    }
    // Puts the cursor back on the deleted row before removing it from the table.
    g_adoLogic->LocateAlias(stored);
    g_adoLogic->AliasDS.deleteRecord();
    ForgetAliasLogin(stored);
    g_adoLogic->UpdateServerRule();
    // The table is saved only while rows remain.
    if (!g_adoLogic->AliasDS.isEmpty())
        g_adoLogic->SaveAliases();
    // The connection is left with a string that names no data source.
    Connection().SetConnectionString(QStringLiteral(";"));
}

void TSettings::GetAliasList(QStringList& list) const
{
    list.clear();
    platform::MemTable& aliases = g_adoLogic->AliasDS;
    // The cursor position is restored after the names are collected.
    const int at = aliases.recNo();
    for (bool more = aliases.first(); more && !aliases.eof(); aliases.next())
        list << aliases.asString(QStringLiteral("Name"));
    if (at >= 0)
        aliases.moveTo(at);
}

QStringList TSettings::GetConnectionParams() const
{
    return Connection().ConnectionParams();
}

void TSettings::GetTablesName(const QString& alias, QStringList& list, bool systemTables)
{
    // The alias is switched, and the connection closed, only when it differs.
    if (Alias() != alias)
        SetAlias(alias);
    Connection().Open();
    list = GetTableNames(*Connection().DbConnection(), systemTables);
}

void TSettings::GetIndexNames(const QString& tableName, QStringList& list, QStringList* captions)
{
    TADOTable& table = g_adoLogic->tblTabela;
    try {
        // The table is closed and its index cleared; the table name set here is the one
        // ReadIndexFields reads indexes for later.
        table.Close();
        table.SetTableName(tableName);
        table.SetIndexName({});
        Connection().Open();
        QStringList names;
        QStringList shown;
        for (const TIndexDef& index : GetIndexDefs(*Connection().DbConnection(), tableName)) {
            names << index.Name;
            // Indexes whose names start with sqlite_autoindex_ are captioned with their fields
            // instead of the generated name.
            shown << (index.Name.startsWith(QLatin1String("sqlite_autoindex_"), Qt::CaseInsensitive)
                          ? QStringLiteral("Klucz tabeli (%1)").arg(index.Fields.join(QStringLiteral(", ")))
                          : index.Name);
        }
        list = names;
        if (captions)
            *captions = shown;
    } catch (...) {
        // Any failure becomes this one EDatabaseError.
        throw EDatabaseError(QStringLiteral("Wybrany sterownik nie potrafi pobrać indeksów"));
    }
}

void TSettings::ReadIndexFields(const QString& indexName, QStringList& list)
{
    list.clear();
    TADOTable& table = g_adoLogic->tblTabela;
    if (indexName == kAllFields || indexName.isEmpty()) {
        // The table is opened only for the read when it was closed, and closed again afterwards.
        const bool wasOpen = table.Active();
        table.Open();
        list = table.FieldNames();
        if (!wasOpen)
            table.Close();
        return;
    }
    Connection().Open();
    for (const TIndexDef& index : GetIndexDefs(*Connection().DbConnection(), table.TableName()))
        if (index.Name.compare(indexName, Qt::CaseInsensitive) == 0) {
            // The index's fields make one item, joined by ';'.
            list << index.Fields.join(u';');
            return;
        }
    throw EDatabaseError(QStringLiteral("Nie znaleziono indeksu '%1'").arg(indexName));
}

void TSettings::LoginBeforeOpen(TDataSet* dataSet)
{
    auto* ado = qobject_cast<TCustomADODataSet*>(dataSet);
    // Datasets that are not ADO datasets get no credentials.
    if (!ado)
        return;
    QString user, password;
    if (!g_adoLogic->Login(user, password))
        throw EAbort();
    ado->SetLoginCredentials(user, password);
}

void TSettings::PrepareConnection()
{
    // The effective string, possibly the report holder's, replaces the connection's and is opened.
    const QString effective = ConnectionString();
    Connection().Close();
    Connection().SetConnectionString(effective);
    Connection().Open();
}

bool TSettings::IsCorrectQuery(const QString& sql)
{
    TADOQuery& query = g_adoLogic->ADOQuery1;
    try {
        query.Close();
        query.SetSQLText(sql);
        query.RefreshParameters();
        query.Open();
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& e) {
        TADOLogic::ShowErrorMessage(e);
        return false;
    }
}

QString TSettings::GetTolvidarRaportsFolder()
{
    // Reads AppFolder from the default user's hive.
    return platform::Registry::readString(platform::RegistryRoot::Users,
                                          QStringLiteral(".DEFAULT\\Software\\PelWarth\\Tolvidar\\"),
                                          QStringLiteral("AppFolder"));
}

// ---- globals

TSettings* Settings()
{
    // Made lazily, as a child of the application object.
    if (!g_settings)
        g_settings = new TSettings(QCoreApplication::instance());
    return g_settings;
}

TADOLogic* ADOLogic()
{
    // Null until Settings() has made the settings object.
    return g_adoLogic;
}

void FreeSettings()
{
    // A TADOLogic made by the settings object is its child, so the first delete already removes it
    // and the QPointer then reads null.
    delete g_settings.data();
    delete g_adoLogic.data();
    AliasLogins().clear();
    PendingLogin() = {};
    // The Firebird rule and the identity cache are reset along with the login state.
    platform::SetFirebirdRule({});
    ForgetAliasIdentities();
}

namespace {

struct TAliasMatch {
    QString Name;
    QString ConnStr;
};

struct TAliasIdentity {
    TAliasMatch Alias;
    QString Identity;
};

// Bumped by ForgetAliasIdentities. The cache compares it with its own version.
int g_aliasesVersion = 0;

// The aliases with their identities, worked out once for the aliases as they are.
const QList<TAliasIdentity>& AliasIdentities()
{
    static QList<TAliasIdentity> known;
    // Starting at -1 makes the first call build the list.
    static int version = -1;
    if (version == g_aliasesVersion)
        return known;
    known.clear();
    try {
        // Settings() throws when the aliases cannot be loaded. The version is then left unchanged,
        // so the next call tries again.
        Settings();
    } catch (const std::exception&) {
        platform::LogDropped(lcShell, "aliases not read, no stored connection is used");
        return known; // read again next time
    }
    const TOdbcRegistrySnapshot once;
    platform::MemTable& aliases = g_adoLogic->AliasDS;
    const int at = aliases.recNo();
    for (bool more = aliases.first(); more && !aliases.eof(); aliases.next()) {
        const QString own = aliases.asString(QStringLiteral("ConnStr"));
        // Each row's identity is computed once here and reused until the version changes.
        known.append({{aliases.asString(QStringLiteral("Name")), own}, DatabaseIdentity(own)});
    }
    if (at >= 0)
        aliases.moveTo(at);
    version = g_aliasesVersion;
    return known;
}

TAliasMatch AliasOfIdentity(const QString& wanted)
{
    // An empty identity matches nothing, not even an alias whose identity is empty.
    if (wanted.isEmpty())
        return {};
    // When several aliases share an identity, the first in table order wins.
    for (const TAliasIdentity& alias : AliasIdentities())
        if (alias.Identity == wanted)
            return alias.Alias;
    return {};
}

// The user's alias that reaches the database `stored` reaches.
TAliasMatch FindAlias(const QString& stored)
{
    return AliasOfIdentity(DatabaseIdentity(stored));
}

} // namespace

QString AliasReaching(const QString& connectionString)
{
    return FindAlias(connectionString).Name;
}

QString AliasWithIdentity(const QString& identity)
{
    return AliasOfIdentity(identity).Name;
}

void ForgetAliasIdentities()
{
    ++g_aliasesVersion;
}

int AliasesVersion()
{
    return g_aliasesVersion;
}

bool AliasLogin(const QString& aliasName, QString& userID, QString& password)
{
    // The session login is used only when it belongs to this alias, ignoring case.
    if (LoginSession.IsLoged && LoginSession.Alias.compare(aliasName, Qt::CaseInsensitive) == 0) {
        userID = LoginSession.UserID;
        password = LoginSession.Password;
        return true;
    }
    const auto given = AliasLogins().constFind(aliasName.toUpper());
    if (given != AliasLogins().cend()) {
        userID = given->first;
        password = given->second;
        return true;
    }
    QStringList params;
    QString connStr;
    if (g_adoLogic) {
        platform::MemTable& aliases = g_adoLogic->AliasDS;
        // The lookup moves the cursor, so it is put back afterwards.
        const int at = aliases.recNo();
        if (g_adoLogic->LocateAlias(aliasName)) {
            connStr = aliases.asString(QStringLiteral("ConnStr"));
            params = ConnectionParams(connStr);
        }
        if (at >= 0)
            aliases.moveTo(at);
    }
    // A login given while the alias was being made (its connection test) is the alias's.
    const TPendingLogin& pending = PendingLogin();
    // The pending login is used only when it was given for the database this alias's string
    // reaches. It then becomes the alias's login and is cleared, so it serves once.
    if (!pending.Database.isEmpty() && !connStr.isEmpty() && DatabaseIdentity(connStr, false) == pending.Database) {
        userID = pending.UserID;
        password = pending.Password;
        AliasLogins().insert(aliasName.toUpper(), {userID, password});
        RememberLoginName(aliasName, userID);
        PendingLogin() = {};
        return true;
    }
    // The alias name is passed so that a prompt proposes the remembered name and stores the one
    // entered.
    if (!TADOLogic::LoginOf(params, userID, password, aliasName))
        return false;
    AliasLogins().insert(aliasName.toUpper(), {userID, password});
    return true;
}

bool ConnectionLogin(const QString& connectionString, const QStringList& params, QString& userID, QString& password)
{
    // A string that carries its login, or says it needs none, connects with that.
    if (StringDecidesLogin(params))
        return TADOLogic::LoginOf(params, userID, password);
    // A string that reaches an alias's database uses that alias's login.
    if (const QString alias = AliasReaching(connectionString); !alias.isEmpty())
        return AliasLogin(alias, userID, password);
    const QString database = DatabaseIdentity(connectionString, false);
    const TPendingLogin& pending = PendingLogin();
    // A repeated test of the same database reuses the pending login without prompting.
    if (!database.isEmpty() && pending.Database == database) {
        userID = pending.UserID;
        password = pending.Password;
        return true;
    }
    if (!TADOLogic::LoginOf(params, userID, password))
        return false;
    // The pending login is kept for the alias that may be made from this string.
    if (!database.isEmpty())
        PendingLogin() = {database, userID, password};
    return true;
}

void ForgetConnectionLogin(const QString& connectionString)
{
    ForgetRefusedLogin(AliasReaching(connectionString));
    // A pending login for the same database is dropped too, so the next test prompts.
    if (PendingLogin().Database == DatabaseIdentity(connectionString, false))
        PendingLogin() = {};
}

bool AliasLoginFor(const QString& connectionString, QString& userID, QString& password)
{
    userID.clear();
    password.clear();
    const QString alias = AliasReaching(connectionString);
    // With no alias, this returns true with empty credentials.
    return alias.isEmpty() || AliasLogin(alias, userID, password);
}

QString AliasConnectionFor(const QString& stored)
{
    return FindAlias(stored).ConnStr;
}

} // namespace shell
