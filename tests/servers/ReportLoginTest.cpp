// Reports over the servers' password accounts: a report file finds its login through the user's alias
// to its database, asked for the way the alias layer asks, in a session that has not logged in yet;
// the wizard's SQL page and query builder do the same. Every statement runs in a transaction that is
// read-only from its own start, and servers show the program by its name.
#include "TestSupport.h"
#include "DataSetFixture.h"
#include "ReportFixtures.h"
#include "ServerDatabases.h"
#include "UsersDbFixture.h"
#include "WizardFixture.h"
#include "platform/Dialogs.h"
#include "platform/Firebird.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/ConnectionString.h"
#include "query/QueryDatabase.h"
#include "query/VisualQuery.h"
#include "reports/QuickRepExt.h"
#include "reports/ReportClasses.h"
#include "reports/wizards/DataSetForm.h"
#include "shell/ADODBLogic.h"
#include "shell/ReportPlaces.h"
#include "shell/FormProgress.h"
#include "shell/Login.h"
#include "shell/Globals.h"
#include "shell/ModalResult.h"
#include "shell/QrSlave.h"
#include "shell/StartMode.h"
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

using namespace servertest;

namespace {

platform::Answer LoginAnswer()
{
    return platform::Answer{1, {}, {{"user", kUser}, {"password", kPassword}}};
}

// The string an alias to the company database holds, as the connection dialog writes it.
QString AliasOf(const TCompany& company)
{
    return QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=")
           + AdoValue(company.OdbcString());
}

int Asked(const platform::ScriptedDialogs& dialogs, const QString& kind)
{
    int n = 0;
    for (const platform::Question& q : dialogs.asked())
        n += q.kind == kind ? 1 : 0;
    return n;
}

// A report listing the customers' names from a query over the connection string.
QString SaveCustomerReport(const QString& file, const QString& connection)
{
    return SaveListReport(file, QStringLiteral("Klienci"), connection,
                          QStringLiteral("select ID, NAZWA from KLIENCI order by ID"), QStringLiteral("NAZWA"));
}

class ReportOverServer : public ::testing::TestWithParam<TKind> {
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
    // A session begins: nothing logged in, nothing read yet.
    static void NewSession()
    {
        shell::FreeSettings();
        shell::LoginSession = {};
    }
    const TCompany& company = Company(GetParam());
    testsupport::TempDir tmp;
    testsupport::UsersDb db{tmp};
};

std::string KindName(const ::testing::TestParamInfo<TKind>& info)
{
    return Company(info.param).name;
}

TEST_P(ReportOverServer, ASavedReportOpensInANewSessionAfterTheLoginQuestion)
{
    shell::Settings();
    shell::ADOLogic()->AddAlias(QStringLiteral("FIRMA"), AliasOf(company));
    shell::ADOLogic()->SaveAliases();
    const QString file = SaveCustomerReport(tmp.file("klienci.rap"), AliasOf(company));

    NewSession();
    MainWindowFixture window;
    platform::ScriptedDialogs dialogs;
    dialogs.answerText(file).answer(LoginAnswer());
    MainWindowFixture::Run("acOpenReport");
    const QString shown = ShownPreview([] { MainWindowFixture::Run("acPreview"); });
    EXPECT_TRUE(shown.contains(QStringLiteral("Zażółć gęślą jaźń"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Wiśniewski"))) << shown.toStdString();
    EXPECT_EQ(Asked(dialogs, QStringLiteral("login")), 1);
}

TEST_P(ReportOverServer, ALoginTheDatabaseRefusesAtReportOpenIsNotKeptAndTheNextOpenAsksAgain)
{
    shell::Settings();
    shell::ADOLogic()->AddAlias(QStringLiteral("FIRMA"), AliasOf(company));
    shell::ADOLogic()->SaveAliases();
    const QString file = SaveCustomerReport(tmp.file("klienci.rap"), AliasOf(company));
    // The program knows DEMO by another password than the database does.
    const auto programPassword = [](const QString& password) {
        QSqlQuery q(shell::UsersDatabase());
        ASSERT_TRUE(q.prepare(QStringLiteral("update UZYTKOWNICY set HASLO = ? where KLUCZ = 1")));
        q.addBindValue(password);
        ASSERT_TRUE(q.exec());
    };
    programPassword(QStringLiteral("inny"));

    NewSession();
    shell::ProgramLogin = kUser;
    MainWindowFixture window;
    QString password = QStringLiteral("inny");
    QStringList messages;
    platform::ScriptedDialogs dialogs;
    for (int i = 0; i < 12; ++i)
        dialogs.answerWith([&](const platform::Question& q) {
            if (q.kind == QLatin1String("login"))
                return platform::Answer{1, {}, {{"user", q.details.value("user")}, {"password", password}}};
            if (q.kind == QLatin1String("openFile"))
                return platform::Answer{1, file, {}};
            messages << q.text;
            return platform::Answer{1, {}, {}};
        });
    const auto openAndPreview = [] {
        MainWindowFixture::Run("acOpenReport");
        return ShownPreview([] { MainWindowFixture::Run("acPreview"); });
    };
    const QString refused = openAndPreview();
    EXPECT_FALSE(refused.contains(QStringLiteral("Wiśniewski"))) << refused.toStdString();
    // Asked at the open and at the preview, each refusal said once, naming the data set with the
    // server's words below.
    const int asked = Asked(dialogs, QStringLiteral("login"));
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(messages.size(), 2);
    for (const QString& said : messages) {
        EXPECT_TRUE(said.startsWith(QStringLiteral("Baza danych źródła danych Klienci nie przyjęła nazwy użytkownika "
                                                   "lub hasła.")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("\n\nSzczegóły: "))) << said.toStdString();
    }

    // Once the passwords agree, the next open asks again, proposing the user's own name, and the
    // login it gets is kept for the session.
    programPassword(kPassword);
    password = kPassword;
    const QString shown = openAndPreview();
    EXPECT_TRUE(shown.contains(QStringLiteral("Wiśniewski"))) << shown.toStdString();
    EXPECT_EQ(Asked(dialogs, QStringLiteral("login")), asked + 1);
    const QString again = openAndPreview();
    EXPECT_TRUE(again.contains(QStringLiteral("Wiśniewski"))) << again.toStdString();
    EXPECT_EQ(Asked(dialogs, QStringLiteral("login")), asked + 1);
    for (const platform::Question& q : dialogs.asked())
        if (q.kind == QLatin1String("login")) {
            EXPECT_EQ(q.details.value("user").toString(), kUser);
        }
    EXPECT_EQ(messages.size(), 2);
}

TEST_P(ReportOverServer, OptionsThatRunStatementsAtConnectAreLeftOutAndNamed)
{
    company.Sql(
        "create table if not exists OFIARY (A integer); delete from OFIARY; insert into OFIARY values (1), (2);");
    shell::Settings();
    shell::ADOLogic()->AddAlias(QStringLiteral("FIRMA"), AliasOf(company));
    shell::ADOLogic()->SaveAliases();
    // A statement run at connect (psqlODBC's short name for it, MariaDB's), and MariaDB's options that
    // choose where client plugins load from and read the option files.
    const QString options = company.kind == TKind::Postgres
                                ? QStringLiteral("A6=delete from OFIARY")
                                : QStringLiteral("INITSTMT=delete from OFIARY;PLUGIN_DIR=%1;DEFAULTAUTH=dialog;"
                                                 "USE_MYCNF=1")
                                      .arg(tmp.path());
    const QString named = company.kind == TKind::Postgres
                              ? QStringLiteral("A6")
                              : QStringLiteral("INITSTMT, PLUGIN_DIR, DEFAULTAUTH, USE_MYCNF");
    const QString altered = QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=")
                            + AdoValue(company.OdbcString() + u';' + options);
    const QString file = SaveCustomerReport(tmp.file("zmieniony.rap"), altered);

    NewSession();
    MainWindowFixture window;
    platform::ScriptedDialogs dialogs;
    dialogs.answerText(file).answerResult(1).answer(LoginAnswer());
    MainWindowFixture::Run("acOpenReport");
    const QString shown = ShownPreview([] { MainWindowFixture::Run("acPreview"); });
    EXPECT_TRUE(shown.contains(QStringLiteral("Wiśniewski"))) << shown.toStdString();
    ASSERT_GE(dialogs.asked().size(), 2u);
    EXPECT_TRUE(dialogs.asked()[1].text.contains(QStringLiteral("Klienci: ") + named))
        << dialogs.asked()[1].text.toStdString();
    EXPECT_EQ(company.Sql("select count(*) from OFIARY"), "2");
}

TEST_P(ReportOverServer, ADatabaseNoAliasReachesGetsNoLoginAndTheMessageSaysSo)
{
    const QString file = SaveCustomerReport(tmp.file("obcy.rap"), AliasOf(company));
    NewSession();
    MainWindowFixture window;
    platform::ScriptedDialogs dialogs;
    // The place is asked about (the user agrees), then the connection without a login fails.
    dialogs.answerText(file).answerResult(shell::mrYes).answerResult(1).answerResult(1);
    MainWindowFixture::Run("acOpenReport");
    const QString shown = ShownPreview([] { MainWindowFixture::Run("acPreview"); });
    EXPECT_FALSE(shown.contains(QStringLiteral("Wiśniewski"))) << shown.toStdString();
    EXPECT_EQ(Asked(dialogs, QStringLiteral("login")), 0);
    ASSERT_GE(dialogs.asked().size(), 2u);
    const int port = company.kind == TKind::Postgres ? TPostgres::Instance().Port() : TMariaDb::Instance().Port();
    EXPECT_TRUE(dialogs.asked()[1].text.contains(QStringLiteral("serwer 127.0.0.1, port %1").arg(port)))
        << dialogs.asked()[1].text.toStdString();
    bool told = false;
    for (const platform::Question& q : dialogs.asked())
        told = told
               || (q.text.contains(QStringLiteral("żaden z Twoich aliasów"))
                   && q.text.contains(QStringLiteral("firma")));
    EXPECT_TRUE(told);
    // The report names no user: the server hears the program's name, never the system's user, and the
    // message says what was sent.
    QStringList texts;
    for (const platform::Question& q : dialogs.asked())
        texts << q.text;
    const QString all = texts.join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("nazwę użytkownika %1 i żadnego hasła").arg(ProgramName())))
        << all.toStdString();
    const QString system = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    EXPECT_FALSE(all.contains(u'"' + system + u'"') || all.contains(u'\'' + system + u'\'')) << all.toStdString();
    if (company.kind == TKind::MariaDb)
        EXPECT_TRUE(all.contains(u'\'' + ProgramName() + QStringLiteral("'@"))) << all.toStdString();
}

// The wizard's world with the alias FIRMA to the company database and a designer open.
void FirmaAndADesigner(wizardtest::World& w, const TCompany& company)
{
    w.db.addUser({2, kUser, kPassword, {}, 1, 1, 1});
    shell::ADOLogic()->AddAlias(QStringLiteral("FIRMA"), AliasOf(company));
    shell::ADOLogic()->SaveAliases();
    w.NewDesigner();
}

// A query over FIRMA: the wizard on its SQL page.
void UpToTheSqlPage(TfrmDataSet& wizard)
{
    wizard.ChooseKind(1);
    ASSERT_TRUE(wizard.SelectAliasNode(QStringLiteral("FIRMA"), QString()));
    wizard.ButtonNext();
    ASSERT_EQ(wizard.host.pcMain->currentWidget(), wizard.tsSQL);
}

TEST_P(ReportOverServer, TheWizardsSqlPageAndQueryBuilderAskForTheLoginAndShowTheRows)
{
    wizardtest::World w;
    FirmaAndADesigner(w, company);
    platform::ScriptedDialogs dialogs;
    dialogs.answer(LoginAnswer());
    TfrmDataSet wizard;
    ASSERT_NO_FATAL_FAILURE(UpToTheSqlPage(wizard));
    EXPECT_TRUE(
        shell::HolderForm().atADODatabase1.TableNames().contains(QStringLiteral("klienci"), Qt::CaseInsensitive));
    wizard.atVisualQuery1->ImportSQL(QStringLiteral("SELECT KLIENCI.ID, KLIENCI.NAZWA FROM KLIENCI"));
    EXPECT_TRUE(wizard.TestQuery());
    wizard.ButtonNext();
    wizard.edDataSourceName->setText(QStringLiteral("Klienci"));
    wizard.ButtonNext();
    ASSERT_EQ(wizard.result(), shell::mrOk);
    const std::unique_ptr<TDataSet> made = wizard.TakeDataSet();
    ASSERT_TRUE(made && made->Active());
    EXPECT_EQ(made->RecordCount(), 3);
    EXPECT_EQ(Asked(dialogs, QStringLiteral("login")), 1);
}

TEST_P(ReportOverServer, TheWizardsSqlPageSaysTheServerIsAwayNamingTheAliasAndKeepsTheQuery)
{
    wizardtest::World w;
    FirmaAndADesigner(w, company);
    platform::ScriptedDialogs dialogs;
    dialogs.answer(LoginAnswer()).answerResult(1);
    TfrmDataSet wizard;
    ASSERT_NO_FATAL_FAILURE(UpToTheSqlPage(wizard));
    const QString sql = QStringLiteral("SELECT KLIENCI.ID FROM KLIENCI");
    wizard.memSQL->setPlainText(sql);
    company.Stop();
    const bool tested = wizard.TestQuery();
    company.Start();
    EXPECT_FALSE(tested);
    ASSERT_EQ(dialogs.asked().size(), 2u);
    const QString said = dialogs.asked()[1].text;
    EXPECT_TRUE(said.startsWith(QStringLiteral("Nie można połączyć się z bazą danych aliasu FIRMA. Sprawdź, czy "
                                               "serwer bazy danych działa")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("\n\nSzczegóły: "))) << said.toStdString();
    // The query was right: it stays, and runs once the server is back.
    EXPECT_EQ(wizard.memSQL->toPlainText(), sql);
    EXPECT_TRUE(wizard.TestQuery());
}

TEST_P(ReportOverServer, EveryStatementStartsItsOwnReadOnlyTransaction)
{
    if (company.kind == TKind::Postgres) {
        company.Sql("create table if not exists DO_USUNIECIA (A integer); delete from DO_USUNIECIA;"
                    "insert into DO_USUNIECIA values (1), (2);"
                    "create or replace function WYCZYSC() returns integer language sql as "
                    "'delete from DO_USUNIECIA returning 1';");
        // The first data set turns the session's default off; the second, on the same connection, writes.
        auto first = CompanyQuery(company, QStringLiteral("SELECT set_config('default_transaction_read_only', "
                                                          "'off', false) AS X"));
        first->Open();
        auto second = CompanyQuery(company, QStringLiteral("SELECT WYCZYSC() AS X"));
        EXPECT_THROW(second->Open(), EDatabaseError);
        EXPECT_EQ(company.Sql("select count(*) from DO_USUNIECIA"), "2");
        EXPECT_EQ(datatest::OpenDataConnections().size(), 1); // the two shared one session
    }
    // Session locks are refused before they are taken, and none is left with the program's connection.
    const QString lock = company.kind == TKind::Postgres ? QStringLiteral("SELECT pg_advisory_lock(4646) AS X")
                                                         : QStringLiteral("SELECT GET_LOCK('tolvidar', 1) AS X");
    auto locking = CompanyQuery(company, lock);
    try {
        locking->Open();
        ADD_FAILURE() << "a session lock was taken";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("zakłada blokadę"))) << e.Message().toStdString();
    }
    if (company.kind == TKind::Postgres)
        EXPECT_EQ(company.Sql("select count(*) from pg_locks where locktype = 'advisory'"), "0");
    else
        EXPECT_EQ(company.Sql("select coalesce(IS_USED_LOCK('tolvidar'), 0)"), "0");
}

// A lock the statement's name check cannot see (a function takes it, or a statement run from a text) is
// let go of after the statement, while the data set stays open on its connection: a second session
// finds none.
TEST_P(ReportOverServer, ALockTakenOutOfSightIsReleasedAfterTheStatement)
{
    const bool postgres = company.kind == TKind::Postgres;
    if (postgres)
        company.Sql("create or replace function ZABLOKUJ() returns integer language plpgsql as "
                    "$$ begin perform pg_advisory_lock(4747); return 1; end $$;");
    else
        company.Sql("drop function if exists ZABLOKUJ; create function ZABLOKUJ() returns integer "
                    "return GET_LOCK('tolvidar_f', 1);");
    QStringList statements{QStringLiteral("SELECT ZABLOKUJ() AS X")};
    if (postgres)
        statements << QStringLiteral("SELECT query_to_xml('select pg_advisory_lock(4242)', true, false, '') AS X");
    for (const QString& sql : statements) {
        auto q = CompanyQuery(company, sql);
        try {
            q->Open();
        } catch (const EDatabaseError& e) {
            ADD_FAILURE() << sql.toStdString() << ": " << e.Message().toStdString();
            continue;
        }
        ASSERT_TRUE(q->Active());
        if (postgres)
            EXPECT_EQ(company.Sql("select count(*) from pg_locks where locktype = 'advisory'"), "0")
                << sql.toStdString();
        else
            EXPECT_EQ(company.Sql("select coalesce(IS_USED_LOCK('tolvidar_f'), 0)"), "0") << sql.toStdString();
    }
}

TEST_P(ReportOverServer, TheServerShowsTheProgramByItsName)
{
    if (company.kind != TKind::Postgres)
        GTEST_SKIP() << "MariaDB's ODBC driver takes no name for its connections";
    auto q = CompanyQuery(company, QStringLiteral("select application_name from pg_stat_activity where pid = "
                                                  "pg_backend_pid()"));
    q->Open();
    EXPECT_EQ(q->Fields(0)->AsString(), ProgramName());
}

INSTANTIATE_TEST_SUITE_P(Servers, ReportOverServer, ::testing::Values(TKind::Postgres, TKind::MariaDb), KindName);

// A Firebird server that an alias names is reached with the alias's login; one that no alias or boot.xml
// names is not reached at all, and the server is told the program's name.
TEST(FirebirdServerOfAnAlias, IsReachedAndAStrangerIsNot)
{
    shell::ResetStartValues();
    shell::LoginSession = {};
    testsupport::TempDir tmp;
    testsupport::UsersDb db{tmp};
    db.addUser({1, kUser, kPassword, {}, 1, 1, 1});
    db.open(2);
    const TFirebirdServer& server = TFirebirdServer::Instance();
    const QString name = server.DatabaseName(tmp.file("firma.fdb"));
    platform::Firebird::createDatabase(name, QStringLiteral("SYSDBA"), {});
    const QString fb = QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;User ID=SYSDBA;Extended "
                                      "Properties=\"DRIVER=Firebird/InterBase(r) driver;DBNAME=%1\"");
    shell::Settings();
    shell::ADOLogic()->AddAlias(QStringLiteral("FB"), fb.arg(name));
    shell::ADOLogic()->SaveAliases();

    // Data sets of a report read from a file.
    RegisterReportClasses();
    TQuickRepExt report;
    report.SetName(QStringLiteral("PROJEKT"));
    shell::SetReportPlacesName(report, tmp.file("firma.rap"));
    auto* ours = new TADOQuery;
    report.InsertComponent(ours);
    ours->SetConnectionString(fb.arg(name));
    ours->SetSQLText(QStringLiteral("select MON$REMOTE_PROCESS from MON$ATTACHMENTS where MON$ATTACHMENT_ID = "
                                    "CURRENT_CONNECTION"));
    ours->Open();
    EXPECT_EQ(ours->Fields(0)->AsString(), ProgramName());

    // Another server, and another database on the alias's server: each asked about; after a no the
    // data set stays closed.
    const struct {
        QString database;
        const char* place;
    } strangers[] = {
        {QStringLiteral("127.0.0.2/%1:/x.fdb").arg(server.Port()), "Firebird, serwer 127.0.0.2"},
        {server.DatabaseName(tmp.file("inna.fdb")), "Firebird, serwer 127.0.0.1"},
    };
    for (const auto& s : strangers) {
        auto* stranger = new TADOQuery;
        report.InsertComponent(stranger);
        stranger->SetName(QStringLiteral("qObcy"));
        stranger->SetConnectionString(fb.arg(s.database));
        stranger->SetSQLText(QStringLiteral("select 1 from RDB$DATABASE"));
        platform::ScriptedDialogs dialogs;
        dialogs.answerResult(shell::mrNo);
        stranger->Open();
        EXPECT_FALSE(stranger->Active()) << s.place;
        ASSERT_EQ(dialogs.asked().size(), 1u) << s.place;
        EXPECT_TRUE(dialogs.asked()[0].text.contains(QStringLiteral("Źródło danych qObcy: ") + s.place))
            << dialogs.asked()[0].text.toStdString();
        delete stranger;
    }
    ours->Close();
    shell::FreeSettings();
}

} // namespace
