/*
 * Tests the alias layer reached through Settings() and ADOLogic(). It covers creating, checking,
 * editing and deleting aliases whose rows live in the users database's QRP_ODBC_ALIASES table, and
 * the login decisions read from connection strings. It also covers the session that caches a
 * login, which alias a report's connection string reaches, listing tables, indexes and fields, and
 * testing a query. The fixture builds a SQLite sales database and a users database with the user
 * JAN, and replaces the alias editor with a lambda driven by editorName and editorConnStr. Every
 * dialog is answered from the fixture's ScriptedDialogs, and TearDown frees the settings and
 * session so each test starts fresh.
 */
#include "DataSetFixture.h"
#include "UsersDbFixture.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "platform/data/DbConnection.h"
#include "shell/ADODBLogic.h"
#include "shell/Globals.h"
#include "shell/ModalResult.h"
#include "shell/QrSlave.h"
#include "shell/ReportHolder.h"
#include "shell/StartMode.h"
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace shell;

namespace {

platform::Answer LoginAnswer(const QString& user, const QString& password)
{
    // The answer a scripted login dialog receives: result 1, with the user and password under the
    // keys "user" and "password".
    return platform::Answer{1, {}, {{"user", user}, {"password", password}}};
}

// Rows of QRP_ODBC_ALIASES as "NAME|CONNSTR|USERID|PASSWORD", by name.
QStringList StoredAliases()
{
    // Reads the table directly rather than through the alias layer, so the assertions check what
    // was really stored; ORDER BY NAME gives a fixed sequence to compare against.
    QSqlQuery q(UsersDatabase());
    q.exec("SELECT NAME, CONNSTR, USERID, PASSWORD FROM QRP_ODBC_ALIASES ORDER BY NAME");
    QStringList rows;
    while (q.next())
        rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}
                    .join('|');
    return rows;
}

} // namespace

class ADODBLogicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetStartValues();
        datatest::UseTestOdbcConfig();
        datatest::CreateSalesDatabase(sales);
        // The cached session and the holder's string are cleared because ConnectionString()
        // returns the holder's string whenever it is set, so a leftover would change later
        // results.
        LoginSession = {};
        ReportHolder().sConnectString.clear();
        db.addUser({1, "JAN", "tajne", {}, 1, 1, 1});
        db.open(2);
        // The site's SYSDBA password is set to a value distinct from the stored default, so a test
        // can tell which of the two a login or a stored row used.
        platform::setSysdbaPassword("zmienione-haslo");
        // Plays the alias editor: hands back the name and string it was told; a failed name
        // check keeps it open, and the user then gives up.
        SetAliasEditor([this](TAliasEditorRequest& r) {
            shown.push_back(r);
            bool ok = true;
            QString message;
            // With no OnValidate set, ok stays true and the name is accepted unchecked.
            if (r.OnValidate)
                r.OnValidate(editorName, ok, message);
            if (!ok) {
                validationMessage = message;
                // Returning mrCancel plays the user giving up; CreateNewConnection then returns an
                // empty name.
                return int(mrCancel);
            }
            r.AliasName = editorName;
            r.ConnectionString = editorConnStr;
            // An empty editorConnStr leaves the alias layer's connection as it was.
            if (!editorConnStr.isEmpty()) // the editor builds its string on the alias layer's connection
                r.FADOLogic->Connection.SetConnectionString(editorConnStr);
            return int(mrOk);
        });
    }
    void TearDown() override
    {
        SetAliasEditor({});
        FreeSettings();
        LoginSession = {};
        ResetStartValues();
    }
    QString NewAlias(const QString& name, const QString& connStr)
    {
        // Returns whatever CreateNewConnection returns: the new alias name on success, or empty
        // when the editor is cancelled or the name check fails.
        editorName = name;
        editorConnStr = connStr;
        return Settings()->CreateNewConnection();
    }
    QString SalesOdbc() const { return datatest::OdbcString(sales); }
    QString SalesAdo(const QString& persist = "False", const QString& extra = {}) const
    {
        // Wraps the ODBC SQLite string in an MSDASQL string; extra goes before Extended
        // Properties, so SalesAdo("False", "User ID=SYSDBA;") yields "...Persist Security
        // Info=False;User ID=SYSDBA;Extended Properties=...".
        return "Provider=MSDASQL.1;Persist Security Info=" + persist + ";" + extra
               + "Extended Properties=\"Driver=SQLite3;Database=" + sales + "\"";
    }

    testsupport::TempDir tmp;
    QString sales = tmp.file("firma.db");
    testsupport::UsersDb db{tmp};
    QString editorName, editorConnStr, validationMessage;
    // Each editor request is recorded in order, so tests count them: one per NewAlias, refused
    // ones included, plus one per EditConnection.
    std::vector<TAliasEditorRequest> shown;
    // Every question of a test is answered from here; one not scripted fails instead of blocking.
    platform::ScriptedDialogs dialogs;
};

TEST_F(ADODBLogicTest, NewAliasesAreStoredWithTheSysdbaSettingAndReadBack)
{
    EXPECT_EQ(NewAlias("KADRY", SalesOdbc()), "KADRY");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Caption, "Tworzenie nowego aliasu");
    EXPECT_TRUE(shown[0].AliasEnabled);
    EXPECT_EQ(Settings()->ActiveAlias(), "KADRY");
    EXPECT_EQ(NewAlias("Place", "Provider=MSDASQL.1;Persist Security Info=False;Data Source=TolvidarTest"), "Place");
    // The rows hold the program family's fixed default, never the site's SYSDBA password.
    EXPECT_EQ(StoredAliases(),
              QStringList({"KADRY|" + SalesOdbc() + "|SYSDBA|plumtrove",
                           "Place|Provider=MSDASQL.1;Persist Security Info=False;Data Source=TolvidarTest|SYSDBA|"
                           "plumtrove"}));

    // After the settings object is dropped, the next Settings() call builds a new one, so the
    // names listed below come from the stored rows.
    FreeSettings();
    QStringList names;
    Settings()->GetAliasList(names);
    EXPECT_EQ(names, QStringList({"KADRY", "Place"}));

    // A cancelled editor adds nothing.
    SetAliasEditor([](TAliasEditorRequest&) { return int(mrCancel); });
    EXPECT_EQ(Settings()->CreateNewConnection(), "");
    Settings()->GetAliasList(names);
    // The list still holds only the two aliases made before the cancelled editor.
    EXPECT_EQ(names.size(), 2);
}

TEST_F(ADODBLogicTest, NameChecksOfTheEditor)
{
    NewAlias("Kadry", SalesOdbc());
    struct Case {
        QString name;
        bool ok;
        QString message;
    };
    // Duplicates are found whatever the case of the name, and the message quotes the name as it
    // was typed.
    const Case cases[] = {
        {"", false, "Nazwa aliasu nie może być pusta!"},
        {"KADRY", false, "Istnieje już alias o nazwie KADRY"},
        {"kadry", false, "Istnieje już alias o nazwie kadry"},
        {"Nowy", true, ""},
    };
    for (const Case& c : cases) {
        bool ok = true;
        QString message;
        Settings()->ValidateAlias(c.name, ok, message);
        EXPECT_EQ(ok, c.ok) << c.name.toStdString();
        EXPECT_EQ(message, c.message) << c.name.toStdString();
    }
    // Through the editor: the duplicate is refused and nothing is stored.
    EXPECT_EQ(NewAlias("KADRY", "Driver=SQLite3;Database=/inna.db"), "");
    EXPECT_EQ(validationMessage, "Istnieje już alias o nazwie KADRY");
    EXPECT_EQ(StoredAliases().size(), 1);

    // While editing, any non-empty name passes.
    editorName = "Kadry";
    editorConnStr = SalesAdo();
    Settings()->EditConnection("kadry");
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown.back().Caption, "Edycja aliasu");
    EXPECT_EQ(shown.back().BuildCaption, "Edytuj");
    EXPECT_FALSE(shown.back().AliasEnabled);
    EXPECT_EQ(shown.back().ConnectionString, SalesOdbc());
    EXPECT_EQ(StoredAliases(), QStringList({"Kadry|" + SalesAdo() + "|SYSDBA|plumtrove"}));
    EXPECT_EQ(Settings()->Connection().ConnectionString(), SalesAdo());

    try {
        Settings()->SetAlias("BRAK");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Nieznany alias połączenia!");
    }
}

TEST_F(ADODBLogicTest, DeletingAnAliasLeavesTheConnectionWithASemicolon)
{
    NewAlias("A1", SalesOdbc());
    NewAlias("A2", SalesAdo());
    Settings()->SetAlias("A1");
    Settings()->DeleteAlias("a1"); // the name in another case still deletes the stored row
    // Deleting the alias that is in use leaves the connection with just ";".
    EXPECT_EQ(Settings()->Connection().ConnectionString(), ";");
    EXPECT_EQ(StoredAliases(), QStringList({"A2|" + SalesAdo() + "|SYSDBA|plumtrove"}));
    QStringList names;
    Settings()->GetAliasList(names);
    EXPECT_EQ(names, QStringList({"A2"}));
    Settings()->DeleteAlias("NIE_MA"); // unknown: nothing happens
    EXPECT_EQ(StoredAliases().size(), 1);
}

TEST_F(ADODBLogicTest, StoreAndDeleteFailuresAreShownAndKeepTheAlias)
{
    NewAlias("A1", SalesOdbc());
    // With the table gone, both the insert and the delete fail; each is shown once and answered
    // mrOk.
    ExecIBQuery("DROP TABLE QRP_ODBC_ALIASES", UsersDatabase());
    dialogs.answerResult(mrOk).answerResult(mrOk);
    EXPECT_EQ(NewAlias("A2", SalesAdo()), "A2");
    Settings()->DeleteAlias("A1");
    ASSERT_EQ(dialogs.asked().size(), 2u);
    for (const platform::Question& q : dialogs.asked()) {
        EXPECT_EQ(q.title, "Błąd!");
        EXPECT_EQ(q.details.value("kind").toString(), "W");
        EXPECT_TRUE(q.text.contains("QRP_ODBC_ALIASES", Qt::CaseInsensitive)) << q.text.toStdString();
    }
    QStringList names;
    Settings()->GetAliasList(names);
    // Neither failure drops the alias from the list kept by the settings.
    EXPECT_EQ(names, QStringList({"A1", "A2"}));
}

TEST_F(ADODBLogicTest, LoginDecisions)
{
    struct Case {
        QString connStr;
        bool dialog; // the program's own login is asked
        QString user, password;
    };
    // Cases: Persist Security Info=True asks nothing and gives empty credentials. User ID=SYSDBA
    // without a password takes the site's SYSDBA password. An explicit user and password are used
    // as given. Any other user without a password, or a data link file, asks the program's login.
    const Case cases[] = {
        {"Provider=MSDASQL.1;Persist Security Info=True;Data Source=X", false, "", ""},
        {"Provider=MSDASQL.1;Persist Security Info=False;User ID=SYSDBA;Data Source=X", false, "SYSDBA",
         "zmienione-haslo"},
        {"Provider=MSDASQL.1;Persist Security Info=False;User ID=ola;Password=p;Data Source=X", false, "ola", "p"},
        {"Provider=MSDASQL.1;Persist Security Info=False;User ID=ola;Data Source=X", true, "JAN", "tajne"},
        {"FILE NAME=/tmp/x.udl", true, "JAN", "tajne"},
    };
    for (const Case& c : cases) {
        Settings()->Connection().SetConnectionString(c.connStr);
        // Counting from before each case keeps each case's questions apart from the earlier ones.
        const size_t before = dialogs.asked().size();
        if (c.dialog)
            dialogs.answer(LoginAnswer("JAN", "tajne"));
        QString user, password;
        EXPECT_TRUE(ADOLogic()->Login(user, password)) << c.connStr.toStdString();
        EXPECT_EQ(dialogs.asked().size() - before, c.dialog ? 1u : 0u) << c.connStr.toStdString();
        EXPECT_EQ(user, c.user) << c.connStr.toStdString();
        EXPECT_EQ(password, c.password) << c.connStr.toStdString();
    }
    // A cancelled login refuses.
    dialogs.cancel();
    QString user, password;
    EXPECT_FALSE(ADOLogic()->Login(user, password));
}

TEST_F(ADODBLogicTest, AnAliasLoginGoesOnlyWhereTheAliasReaches)
{
    const QString pg = QStringLiteral("DRIVER={PostgreSQL Unicode};Servername=db.firma;Port=5432;Database=firma");
    // Writes a data link file with an [oledb] header and the PostgreSQL string on CRLF lines, and
    // returns its path; kopia.udl has the same content and still reaches FIRMA, so content is what
    // counts.
    const auto writeUdl = [&](const QString& name) {
        QFile f(tmp.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("[oledb]\r\n" + pg + "\r\n").toUtf8());
        return tmp.file(name);
    };
    const QString udl = writeUdl("firma.udl");
    Settings();
    ADOLogic()->AddAlias(QStringLiteral("FIRMA"), "File Name=" + udl);
    ADOLogic()->AddAlias(QStringLiteral("KADRY"),
                         "DRIVER={PostgreSQL Unicode};Servername=kadry;Port=5432;Database=kadry;SSLmode=require");
    const struct {
        QString report;
        const char* alias;
    } cases[] = {
        {"File Name=" + udl, "FIRMA"},
        {"File Name=" + writeUdl("kopia.udl"), "FIRMA"},
        {pg + ";UID=jan", "FIRMA"},
        // Items after the data link take the place of its own: the server and port are the report's.
        {"File Name=" + udl + ";Servername=127.0.0.1;Port=45432", ""},
        {"File Name=" + udl + ";Port=5433", ""},
        {"File Name=" + udl + ";Database=inna", ""},
        {"File Name=" + udl + ";SSLmode=disable", ""},
        {"Driver={PostgreSQL Unicode};Servername=KADRY;Port=5432;Database=kadry;SSLmode=require", "KADRY"},
        {"Driver={PostgreSQL Unicode};Servername=kadry;Port=5432;Database=kadry", ""},
        {"Driver={PostgreSQL Unicode};Servername=kadry;Port=5432;Database=kadry;SSLmode=allow", ""},
        // Read as the driver manager reads it: after a quote a server is an item, in braces a value.
        {pg + ";UID='x;Servername=127.0.0.1;y'", ""},
        {pg + ";UID={x;Servername=127.0.0.1}", "FIRMA"},
    };
    // AliasReaching gives the name of the alias the report's string reaches, or empty when none
    // does. Per the cases, the server name compares without regard to case, while a missing or
    // different SSLmode reaches nothing.
    for (const auto& c : cases)
        EXPECT_EQ(AliasReaching(c.report), QString::fromUtf8(c.alias)) << c.report.toStdString();
}

TEST_F(ADODBLogicTest, SessionCachesTheLoginOfTheLastConnect)
{
    NewAlias("FIRMA", SalesAdo());
    NewAlias("INNY", SalesOdbc());
    dialogs.answer(LoginAnswer("JAN", "tajne"));
    Settings()->SetAlias("FIRMA");
    // FIRMA's string has Persist Security Info=False and no user, so this connect asks the login
    // once and caches the answer in LoginSession.
    Settings()->PrepareConnection();
    EXPECT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(LoginSession.IsLoged);
    EXPECT_EQ(LoginSession.Alias, "FIRMA");
    EXPECT_EQ(LoginSession.UserID, "JAN");
    EXPECT_EQ(LoginSession.Password, "tajne");
    EXPECT_EQ(LoginSession.ConnectionString, SalesAdo());
    // The session's credentials never join the connection string others read and store.
    EXPECT_EQ(Settings()->ConnectionString(), SalesAdo());

    // The cached login is handed back without reading the connection string and without a dialog.
    Settings()->Connection().SetConnectionString("Provider=MSDASQL.1;User ID=inny;Password=x");
    {
        QString user, password;
        EXPECT_TRUE(ADOLogic()->Login(user, password));
        EXPECT_EQ(user, "JAN");
        EXPECT_EQ(password, "tajne");

        // Report data sets get them at open and keep their own string.
        TADOQuery q;
        q.SetConnectionString(SalesAdo());
        q.SetSQLText("SELECT COUNT(*) AS N FROM ORDERS");
        // The BeforeOpen hook passes the session's login to the data set; the fixture's ORDERS
        // table has three rows.
        q.BeforeOpen = [](TDataSet* ds) { Settings()->LoginBeforeOpen(ds); };
        q.Open();
        EXPECT_EQ(q.FieldByName("N")->AsInteger(), 3);
        EXPECT_EQ(q.ConnectionString(), SalesAdo());
        EXPECT_EQ(q.LoginUserID(), "JAN");
    }

    // Another alias ends the session; a refused login then stops a data set's open silently.
    EXPECT_EQ(dialogs.asked().size(), 1u);
    // Switching alias clears the session, so the next open asks again; the cancelled answer leaves
    // the query closed without an exception and makes the second question.
    Settings()->SetAlias("INNY");
    EXPECT_FALSE(LoginSession.IsLoged);
    dialogs.cancel();
    TADOQuery q;
    q.SetConnectionString(SalesOdbc());
    q.SetSQLText("SELECT 1");
    q.BeforeOpen = [](TDataSet* ds) { Settings()->LoginBeforeOpen(ds); };
    EXPECT_NO_THROW(q.Open());
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(dialogs.asked().size(), 2u);
}

TEST_F(ADODBLogicTest, TablesIndexesAndFieldsOfAnAlias)
{
    // "User ID=SYSDBA;" with Persist Security Info=False logs in with the site's SYSDBA password
    // and asks nothing, so the unscripted dialogs never fire.
    NewAlias("FIRMA", SalesAdo("False", "User ID=SYSDBA;"));
    QStringList list;
    Settings()->GetTablesName("FIRMA", list, false);
    EXPECT_EQ(list, QStringList({"LINES", "ORDERS"}));
    Settings()->GetIndexNames("LINES", list);
    // Index names are sorted here because their order is not asserted as returned.
    list.sort();
    EXPECT_EQ(list, QStringList({"IDX_LINES_ITEM", "IDX_LINES_KEY"}));
    Settings()->ReadIndexFields("IDX_LINES_KEY", list);
    // A multi-column index comes back as one entry with its fields joined by ";"; "(wszystkie
    // pola)" or an empty name gives every field of the table in column order.
    EXPECT_EQ(list, QStringList({"REGION;YEAR"}));
    Settings()->ReadIndexFields("(wszystkie pola)", list);
    EXPECT_EQ(list, QStringList({"REGION", "YEAR", "ITEM", "QTY"}));
    Settings()->ReadIndexFields("", list);
    EXPECT_EQ(list.size(), 4);

    // SQLite's own index of a key is shown by what it keys on; its real name stays the value.
    datatest::Exec(sales, {"CREATE TABLE KODY (KOD VARCHAR(10) PRIMARY KEY, OPIS VARCHAR(40))"});
    QStringList captions;
    // The optional captions list runs parallel to the names, so the autoindex shows its key
    // columns while the list keeps the real name.
    Settings()->GetIndexNames("KODY", list, &captions);
    ASSERT_EQ(list.size(), 1);
    EXPECT_TRUE(list[0].startsWith("sqlite_autoindex_")) << list[0].toStdString();
    EXPECT_EQ(captions, QStringList({"Klucz tabeli (KOD)"}));
    const QString autoindex = list[0];
    Settings()->ReadIndexFields(autoindex, list);
    EXPECT_EQ(list, QStringList({"KOD"}));

    // A connection that cannot list indexes gives the one message.
    NewAlias("ZEPSUTY", "Provider=MSDASQL.1;Persist Security Info=True;Extended Properties=\"Driver=NoSuchDriver\"");
    Settings()->SetAlias("ZEPSUTY");
    try {
        Settings()->GetIndexNames("LINES", list);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Wybrany sterownik nie potrafi pobrać indeksów");
    }
}

TEST_F(ADODBLogicTest, QueryTestShowsTheDriverMessage)
{
    NewAlias("FIRMA", SalesAdo("True"));
    Settings()->SetAlias("FIRMA");
    // On success ADOQuery1 is left open, and the named parameter :ile does not stop the check; a
    // failure closes it and shows the driver's text in a "Błąd!" dialog.
    EXPECT_TRUE(Settings()->IsCorrectQuery("SELECT * FROM LINES WHERE QTY > :ile"));
    EXPECT_TRUE(ADOLogic()->ADOQuery1.Active());
    dialogs.answerResult(mrOk);
    EXPECT_FALSE(Settings()->IsCorrectQuery("SELECT * FROM WHERE"));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].title, "Błąd!");
    EXPECT_TRUE(dialogs.asked()[0].text.contains("syntax error")) << dialogs.asked()[0].text.toStdString();
    EXPECT_FALSE(ADOLogic()->ADOQuery1.Active());
}

TEST_F(ADODBLogicTest, ConnectionStringFollowsTheHolderAndSelectsTheAlias)
{
    NewAlias("FIRMA", SalesAdo("True"));
    NewAlias("DRUGA", SalesOdbc());
    // The key and provider value differ only in case from FIRMA's string, yet FIRMA is selected
    // and the connection is opened.
    Settings()->SetConnectionString(SalesAdo("True").replace("Provider=MSDASQL", "PROVIDER=msdasql"));
    EXPECT_EQ(Settings()->Alias(), "FIRMA");
    EXPECT_TRUE(Settings()->Connection().Connected());
    ReportHolder().sConnectString = "Provider=MSDASQL.1;Data Source=PAKIET";
    // A non-empty holder string takes precedence over the connection's own.
    EXPECT_EQ(Settings()->ConnectionString(), "Provider=MSDASQL.1;Data Source=PAKIET");
    ReportHolder().sConnectString.clear();
    // The parameters are the string's items in order, with the quotes around the Extended
    // Properties value removed.
    EXPECT_EQ(Settings()->GetConnectionParams(), QStringList({"PROVIDER=msdasql.1", "Persist Security Info=True",
                                                              "Extended Properties=Driver=SQLite3;Database=" + sales}));
}
