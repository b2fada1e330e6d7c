// The alias editor's connection dialog builds strings that reach the servers with Debian's
// drivers, and its test asks for the login a real connect asks for.
#include "TestSupport.h"
#include "ServerDatabases.h"
#include "UsersDbFixture.h"
#include "platform/Dialogs.h"
#include "ReportFixtures.h"
#include "platform/Firebird.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/DatabaseTrust.h"
#include "reports/wizards/AliasCreateForm.h"
#include "reports/wizards/OdbcConnectionDialog.h"
#include "shell/ADODBLogic.h"
#include "shell/ModalResult.h"
#include "shell/StartMode.h"
#include <QComboBox>
#include <QFile>
#include <gtest/gtest.h>

using namespace servertest;

namespace {

platform::Answer LoginAnswer(const QString& user, const QString& password)
{
    return platform::Answer{1, {}, {{"user", user}, {"password", password}}};
}

class ConnectionDialog : public ::testing::TestWithParam<TKind> {
protected:
    void SetUp() override
    {
        shell::ResetStartValues();
        shell::LoginSession = {};
        db.addUser({1, kUser, kPassword, {}, 1, 1, 1});
        db.open(2);
    }
    void TearDown() override
    {
        shell::FreeSettings();
        shell::LoginSession = {};
    }
    const TCompany& company = Company(GetParam());
    testsupport::TempDir tmp;
    testsupport::UsersDb db{tmp};
};

struct ServerDriver {
    const char* driver;
    const char* server;
    const char* port;
    const char* database;
};

ServerDriver DriverOf(TKind kind)
{
    return kind == TKind::Postgres ? ServerDriver{"PostgreSQL Unicode", "Servername", "Port", "Database"}
                                   : ServerDriver{"MariaDB Unicode", "SERVER", "PORT", "DATABASE"};
}

TEST_P(ConnectionDialog, ServerPortDatabaseAndUserMakeAStringThatConnectsAfterTheLogin)
{
    const ServerDriver d = DriverOf(GetParam());
    const int port = GetParam() == TKind::Postgres ? TPostgres::Instance().Port() : TMariaDb::Instance().Port();
    TfrmOdbcConnection dialog(QString{});
    dialog.SelectDriver(QLatin1String(d.driver));
    ASSERT_TRUE(dialog.SetKeyword(QLatin1String(d.server), "127.0.0.1"));
    ASSERT_TRUE(dialog.SetKeyword(QLatin1String(d.port), QString::number(port)));
    ASSERT_TRUE(dialog.SetKeyword(QLatin1String(d.database), "firma"));
    dialog.SetUser(kUser);
    const QString built = dialog.ConnectionString();
    EXPECT_EQ(built, QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;User ID=DEMO;Extended "
                                    "Properties=\"Driver=%1;%2=127.0.0.1;%3=%4;%5=firma\"")
                         .arg(QLatin1String(d.driver), QLatin1String(d.server), QLatin1String(d.port))
                         .arg(port)
                         .arg(QLatin1String(d.database)));
    EXPECT_FALSE(built.contains("demo")) << "a password in the string";

    // The test asks for the login, as a connect of a report's data set does.
    {
        platform::ScriptedDialogs script;
        script.answer(LoginAnswer(kUser, kPassword));
        EXPECT_EQ(dialog.TestConnection(), QString());
        ASSERT_EQ(script.asked().size(), 1u);
        EXPECT_EQ(script.asked()[0].kind, "login");
    }
    // Without a login the server refuses: its message is the answer, no question asked.
    shell::LoginSession = {};
    dialog.SetNoLogin(true);
    platform::ScriptedDialogs none;
    EXPECT_FALSE(dialog.TestConnection().isEmpty());
    EXPECT_TRUE(none.asked().empty());
}

TEST_P(ConnectionDialog, ADataSourceOfOdbcIniAndAStringTypedByHand)
{
    const ServerDriver d = DriverOf(GetParam());
    const int port = GetParam() == TKind::Postgres ? TPostgres::Instance().Port() : TMariaDb::Instance().Port();
    // A file and a name of their own per server: the driver manager keeps what it read of an ini
    // file by its time to the second, and the other server's run wrote one just before.
    const QString dsn = GetParam() == TKind::Postgres ? QStringLiteral("FirmaSerwerPG")
                                                      : QStringLiteral("FirmaSerwerMDB");
    const QString ini = tmp.file(dsn + ".ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[%6]\nDriver=%1\n%2=127.0.0.1\n%3=%4\n%5=firma\n")
                .arg(QLatin1String(d.driver), QLatin1String(d.server), QLatin1String(d.port))
                .arg(port)
                .arg(QLatin1String(d.database))
                .arg(dsn)
                .toUtf8());
    f.close();
    const QByteArray before = qgetenv("ODBCINI");
    qputenv("ODBCINI", ini.toUtf8());
    {
        TfrmOdbcConnection dialog(QString{});
        ASSERT_GE(dialog.cbDataSource->findData(dsn), 0);
        dialog.SelectDataSource(dsn);
        dialog.SetUser(kUser);
        EXPECT_EQ(dialog.ConnectionString(),
                  "Provider=MSDASQL.1;Persist Security Info=False;User ID=DEMO;Extended Properties=DSN=" + dsn);
        platform::ScriptedDialogs script;
        script.answer(LoginAnswer(kUser, kPassword));
        EXPECT_EQ(dialog.TestConnection(), QString());

        // Anything else is typed: the typed string is the result, until a choice is changed again.
        const QString typed =
            QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;User ID=DEMO;Extended Properties=\"%1\"")
                .arg(company.OdbcString());
        dialog.SetConnectionText(typed);
        EXPECT_EQ(dialog.ConnectionString(), typed);
        EXPECT_EQ(dialog.TestConnection(), QString()); // the session logged in above: no question
        dialog.SetUser(QStringLiteral("INNY"));
        EXPECT_NE(dialog.ConnectionString(), typed);
    }
    if (before.isNull())
        qunsetenv("ODBCINI");
    else
        qputenv("ODBCINI", before);
}

// The administrator makes the first alias to a Firebird server: the editor's test and its OK reach the
// server typed, while reports reach that database only once the alias is saved.
TEST(AliasEditorOverFirebird, AnAliasToANewServerIsTestedAndSaved)
{
    shell::ResetStartValues();
    shell::LoginSession = {};
    testsupport::TempDir tmp;
    testsupport::UsersDb db{tmp};
    db.addUser({1, kUser, kPassword, {}, 1, 1, 1});
    db.open(2);
    const QString name = TFirebirdServer::Instance().DatabaseName(tmp.file("nowa.fdb"));
    platform::Firebird::createDatabase(name, QStringLiteral("SYSDBA"), {});
    const QString fb = QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;User ID=SYSDBA;Extended "
                                      "Properties=\"DRIVER=Firebird/InterBase(r) driver;DBNAME=%1\"")
                           .arg(name);
    shell::Settings();
    {
        TfrmOdbcConnection dialog(QString{});
        dialog.SetConnectionText(fb);
        EXPECT_EQ(dialog.TestConnection(), QString());
    }
    EXPECT_FALSE(platform::FirebirdPlaceAllowed(name)) << "a test opens the database to no report";
    InstallAliasEditor();
    platform::ScriptedDialogs dialogs;
    dialogs.answerWith(Working<TfrmAliasCreate>([&fb](TfrmAliasCreate& editor) {
        editor.edtAlias->setText(QStringLiteral("NOWY_FB"));
        editor.SetConnectionString(fb);
        editor.sbOKClick();
    }));
    EXPECT_EQ(shell::Settings()->CreateNewConnection(), QStringLiteral("NOWY_FB"));
    ASSERT_EQ(dialogs.asked().size(), 1u) << "no message besides the editor";
    QStringList aliases;
    shell::Settings()->GetAliasList(aliases);
    EXPECT_TRUE(aliases.contains(QStringLiteral("NOWY_FB")));
    EXPECT_TRUE(platform::FirebirdPlaceAllowed(name));
    shell::FreeSettings();
    shell::LoginSession = {};
}

std::string KindName(const ::testing::TestParamInfo<TKind>& info)
{
    return Company(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Servers, ConnectionDialog, ::testing::Values(TKind::Postgres, TKind::MariaDb), KindName);

} // namespace
