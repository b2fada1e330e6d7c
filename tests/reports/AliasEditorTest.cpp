#include "WizardFixture.h"
#include "TestSupport.h"
#include "platform/data/ConnectionString.h"
#include "GUI/widgets/ImageListBox.h"
#include "reports/wizards/AliasCreateForm.h"
#include "reports/wizards/OdbcConnectionDialog.h"
#include "shell/ADODBLogic.h"
#include "shell/ModalResult.h"
#include "shell/Login.h"
#include "shell/QrSlave.h"
#include "shell/StartMode.h"
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlQuery>
#include <QTextDocumentFragment>
#include <gtest/gtest.h>

using namespace wizardtest;
using platform::Answer;
using platform::Question;

namespace {

QStringList StoredAliases()
{
    QSqlQuery q(shell::UsersDatabase());
    q.exec("SELECT NAME, CONNSTR FROM QRP_ODBC_ALIASES ORDER BY NAME");
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + '|' + q.value(1).toString();
    return rows;
}

void Press(TfrmAliasCreate& editor, const char* command)
{
    ASSERT_TRUE(editor.host.acFormAction->actions().run(QString::fromLatin1(command), nullptr)) << command;
}

// The captions of the editor's bar buttons as the user reads them (the lines of a fitted caption
// joined by a blank).
QStringList BarCaptions(TfrmAliasCreate& editor)
{
    QStringList captions;
    for (const gui::TImageListBox* bar : {editor.host.FormGUI, editor.host.FormBTN})
        for (const gui::ImageListItem& item : bar->items())
            captions << QTextDocumentFragment::fromHtml(item.Caption)
                            .toPlainText()
                            .replace(QChar(0xA0), QLatin1Char(' '))
                            .simplified();
    return captions;
}

} // namespace

TEST(AliasEditor, AnAliasIsMadeEditedAndDeleted)
{
    World w;
    const QString kadry = w.tmp.file("kadry.db");
    datatest::Exec(kadry, {"CREATE TABLE PRACOWNICY (NAZWISKO VARCHAR(40))"});
    const QString built = AliasString(kadry);
    platform::ScriptedDialogs dialogs;
    QString shownAtBuild;
    dialogs.answerWith(Working<TfrmAliasCreate>([&](TfrmAliasCreate& e) {
        EXPECT_EQ(e.windowTitle(), "Tworzenie nowego aliasu");
        e.show();                 // the bars are filled as the editor shows
        Press(e, "AC_BUTTON_OK"); // no name yet: refused, the editor stays
        EXPECT_EQ(e.result(), 0);
        e.edtAlias->setText("sprzedaz"); // taken, in another letter case
        Press(e, "AC_BUTTON_OK");
        EXPECT_EQ(e.result(), 0);
        e.edtAlias->setText("KADRY");
        EXPECT_TRUE(BarCaptions(e).contains("Utwórz źródło"));
        Press(e, "AC_BUTTON_CREATE"); // the connection dialog is cancelled: nothing changes
        EXPECT_EQ(e.edtConnectionString->text(), "");
        Press(e, "AC_BUTTON_CREATE");
        shownAtBuild = e.edtConnectionString->text();
        EXPECT_EQ(e.btnBuild->text(), "Edytuj");
        // There is a connection now: the bar's button says so too.
        EXPECT_TRUE(BarCaptions(e).contains("Edytuj"));
        EXPECT_FALSE(BarCaptions(e).contains("Utwórz źródło"));
        Press(e, "AC_BUTTON_OK");
    }));
    dialogs.answerResult(shell::mrOk).answerResult(shell::mrOk).cancel().answerText(built);
    EXPECT_EQ(shell::Settings()->CreateNewConnection(), "KADRY");
    ASSERT_EQ(dialogs.asked().size(), 5u);
    EXPECT_EQ(dialogs.asked()[1].title, "Błąd!");
    EXPECT_EQ(dialogs.asked()[1].text, "Nazwa aliasu nie może być pusta!");
    EXPECT_EQ(dialogs.asked()[2].text, "Istnieje już alias o nazwie sprzedaz");
    EXPECT_EQ(dialogs.asked()[3].kind, "odbcConnection");
    EXPECT_EQ(shownAtBuild, built);
    EXPECT_EQ(StoredAliases(), QStringList({"KADRY|" + built, "SPRZEDAZ|" + AliasString(w.sales)}));
    EXPECT_TRUE(shell::Settings()->Connection().Connected()); // OK opened the new alias

    // Edited with a data-link file: its tables come from the file's connection.
    const QString udl = w.tmp.file("kadry.udl");
    {
        QFile f(udl);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n" + built.toUtf8() + "\r\n");
    }
    dialogs.answerWith(Working<TfrmAliasCreate>([&](TfrmAliasCreate& e) {
        EXPECT_EQ(e.windowTitle(), "Edycja aliasu");
        e.show();
        EXPECT_FALSE(e.edtAlias->isEnabled());
        EXPECT_EQ(e.btnBuild->text(), "Edytuj");
        EXPECT_TRUE(BarCaptions(e).contains("Edytuj")) << BarCaptions(e).join('|').toStdString();
        EXPECT_FALSE(BarCaptions(e).contains("Utwórz źródło"));
        Press(e, "AC_BUTTON_OPEN_UDL");
        EXPECT_EQ(e.edtConnectionString->text(), "FILE NAME=" + udl);
        Press(e, "AC_BUTTON_OK");
    }));
    dialogs.answerText(udl);
    // A data-link file names no user: the program's own login is asked.
    dialogs.answer(Answer{1, {}, {{"user", "JAN"}, {"password", "x"}}});
    shell::Settings()->EditConnection("KADRY");
    EXPECT_EQ(StoredAliases().first(), "KADRY|FILE NAME=" + udl);
    QStringList tables;
    shell::Settings()->GetTablesName("KADRY", tables, false);
    EXPECT_EQ(tables, QStringList({"PRACOWNICY"}));

    shell::Settings()->DeleteAlias("KADRY");
    EXPECT_EQ(StoredAliases(), QStringList({"SPRZEDAZ|" + AliasString(w.sales)}));
}

TEST(AliasEditor, APasswordIsNeverShown)
{
    World w;
    const QString withPassword = "Provider=MSDASQL.1;Persist Security Info=True;User ID=jan;Password=tajne;"
                                 "Extended Properties=\"Driver=SQLite3;Database="
                                 + w.sales + ";PWD=sekret\"";
    shell::ADOLogic()->AddAlias("STARY", withPassword);
    shell::ADOLogic()->SaveAliases();
    platform::ScriptedDialogs dialogs;
    dialogs.answerWith(Working<TfrmAliasCreate>([&](TfrmAliasCreate& e) {
        EXPECT_FALSE(e.edtConnectionString->text().contains("tajne"));
        EXPECT_FALSE(e.edtConnectionString->text().contains("sekret"));
        EXPECT_TRUE(e.edtConnectionString->text().contains("User ID=jan"));
        Press(e, "AC_BUTTON_OK");
        EXPECT_FALSE(e.edtConnectionString->text().contains("tajne"));
    }));
    shell::Settings()->EditConnection("STARY");
    EXPECT_EQ(dialogs.asked().size(), 1u);
}

TEST(AliasEditor, TheConnectionDialogOffersTheDriversKeywordsAndDataSources)
{
    World w;
    TfrmOdbcConnection dialog({});
    dialog.SelectDriver("SQLite3");
    ASSERT_TRUE(dialog.SetKeyword("database", w.sales)); // the driver's own keyword
    EXPECT_FALSE(dialog.SetKeyword("Nie ma takiego", "x"));
    dialog.SetNoLogin(true);
    const QString expected =
        "Provider=MSDASQL.1;Persist Security Info=True;Extended Properties=\"Driver=SQLite3;Database=" + w.sales + "\"";
    EXPECT_EQ(dialog.ConnectionString(), expected);
    EXPECT_EQ(dialog.edResult->text(), expected);
    EXPECT_EQ(dialog.TestConnection(), "");
    // What it was given comes back as it was, the ODBC form as well.
    EXPECT_EQ(TfrmOdbcConnection(expected).ConnectionString(), expected);
    EXPECT_EQ(TfrmOdbcConnection(AliasString(w.sales)).ConnectionString(), expected);

    dialog.SetUser("jan");
    dialog.SetNoLogin(false);
    EXPECT_EQ(dialog.ConnectionString(), "Provider=MSDASQL.1;Persist Security Info=False;User ID=jan;"
                                         "Extended Properties=\"Driver=SQLite3;Database="
                                             + w.sales + "\"");
    dialog.SelectDataSource("TolvidarTest"); // the test's odbc.ini
    EXPECT_GE(dialog.cbDataSource->findData("TolvidarTest"), 0);
    EXPECT_EQ(dialog.ConnectionString(),
              "Provider=MSDASQL.1;Persist Security Info=False;User ID=jan;Extended Properties=DSN=TolvidarTest");
    dialog.SelectDriver("SQLite3");
    ASSERT_TRUE(dialog.SetKeyword("Database", w.tmp.file("brak") + "/x.db"));
    // With a login the test asks for it first (the program's own), as a real connect does.
    platform::ScriptedDialogs login;
    login.answer(platform::Answer{1, {}, {{"user", "JAN"}, {"password", "x"}}});
    EXPECT_NE(dialog.TestConnection(), ""); // the driver's message
    ASSERT_EQ(login.asked().size(), 1u);
    EXPECT_EQ(login.asked()[0].kind, "login");
    EXPECT_FALSE(QFileInfo::exists(w.tmp.file("brak")));
}

namespace {

// The user names the login questions proposed, in order.
QStringList ProposedLogins(const platform::ScriptedDialogs& dialogs)
{
    QStringList names;
    for (const Question& q : dialogs.asked())
        if (q.kind == "login")
            names << q.details.value("user").toString();
    return names;
}

} // namespace

TEST(AliasLogin, OneLoginPerAliasWhicheverWindowAskedFirstProposingTheUsersOwnName)
{
    shell::ResetStartValues();
    datatest::UseTestOdbcConfig();
    testsupport::TempDir tmp;
    testsupport::UsersDb db{tmp};
    db.addUser({1, "ANNA", "a1", {}, 1, 1, 1});
    db.addUser({2, "DEMO", "d1", {}, 1, 1, 1});
    db.addUser({3, "KADROWA", "k1", {}, 1, 1, 1});
    db.open(4);
    shell::LoginSession = {};
    const QString kadry = tmp.file("kadry.db");
    datatest::Exec(kadry,
                   {"CREATE TABLE PRACOWNICY (NAZWISKO VARCHAR(40))", "INSERT INTO PRACOWNICY VALUES ('Nowak')"});
    const auto session = [](const QString& user) {
        shell::FreeSettings();
        shell::LoginSession = {};
        shell::ProgramLogin = user;
    };
    const auto login = [](const QString& user, const QString& password) {
        return Answer{1, {}, {{"user", user}, {"password", password}}};
    };
    session("ANNA");
    MainWindowFixture window;

    // ANNA tests the string of a new alias; it names DEMO, who wrote it, without a password. She is
    // asked with her own name and logs in as KADROWA.
    TfrmOdbcConnection dialog({});
    dialog.SelectDriver("SQLite3");
    ASSERT_TRUE(dialog.SetKeyword("Database", kadry));
    dialog.SetUser("DEMO");
    const QString alias = dialog.ConnectionString();
    QString file;
    {
        platform::ScriptedDialogs dialogs;
        dialogs.answer(login("KADROWA", "k1"));
        EXPECT_EQ(dialog.TestConnection(), "");
        shell::Settings();
        shell::ADOLogic()->AddAlias("KADRY", alias);
        shell::ADOLogic()->SaveAliases();
        // A report over the alias opens and shows its rows without a second question.
        file = SaveListReport(tmp.file("kadry.rap"), "Kadry", alias, "SELECT NAZWISKO FROM PRACOWNICY", "NAZWISKO");
        dialogs.answerText(file);
        MainWindowFixture::Run("acOpenReport");
        const QString shown = ShownPreview([] { MainWindowFixture::Run("acPreview"); });
        EXPECT_TRUE(shown.contains("Nowak")) << shown.toStdString();
        EXPECT_EQ(ProposedLogins(dialogs), QStringList({"ANNA"}));
    }
    for (QMdiSubWindow* w : window.main->MdiArea()->subWindowList())
        delete w;

    // DEMO works on the same machine another day and logs in to the alias as himself; ANNA's next
    // session then proposes the name she gave for the alias, never DEMO's.
    const struct {
        const char* user;
        const char* login;
        const char* password;
    } days[] = {{"DEMO", "DEMO", "d1"}, {"ANNA", "KADROWA", "k1"}};
    for (const auto& day : days) {
        session(QString::fromLatin1(day.user));
        platform::ScriptedDialogs dialogs;
        dialogs.answerText(file).answer(login(QString::fromLatin1(day.login), QString::fromLatin1(day.password)));
        MainWindowFixture::Run("acOpenReport");
        EXPECT_EQ(ProposedLogins(dialogs), QStringList({QString::fromLatin1(day.login)})) << day.user;
        for (QMdiSubWindow* w : window.main->MdiArea()->subWindowList())
            delete w;
    }
    session({});
}
