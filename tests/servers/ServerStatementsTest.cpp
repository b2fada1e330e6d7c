// Statements on PostgreSQL, MariaDB and a Firebird server previewed as a user does: one that sleeps
// for ten minutes, also inside a function of the database, ends at "Anuluj" or at the command
// time-out, stopped at the server, and the program goes on with the report. Long texts, ASCII and
// Polish, come whole across every piece boundary from each server, and one longer than the data sets
// keep comes cut and marked.
#include "DataSetFixture.h"
#include "PreviewStopFixture.h"
#include "ReportFixtures.h"
#include "ServerDatabases.h"
#include "TestSupport.h"
#include "engine/output/QRStatementProgress.h"
#include "platform/Dialogs.h"
#include "platform/Firebird.h"
#include "platform/data/DatabaseTrust.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/RowCursor.h"
#include "platform/data/StatementWait.h"
#include "shell/ModalResult.h"
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

using namespace servertest;
using stoptest::TPress;

namespace {

// Runs each test once on PostgreSQL and once on MariaDB, over the shared company database for that
// kind, with the main window fixture in place.
class ServerStatements : public ::testing::TestWithParam<TKind> {
protected:
    // Long statements wait through the progress window, whose "Anuluj" button the preview tests
    // press.
    void SetUp() override { InstallStatementProgress(); }
    // Passing nullptr clears the factory that SetUp installed, so the next test starts without
    // this one's progress window.
    void TearDown() override { platform::SetStatementWaitFactory(nullptr); }

    bool Postgres() const { return company.kind == TKind::Postgres; }
    // Sleeps for 600 s, so the statement can only end by being cancelled or by timing out.
    // ServerSleeps and the administrator thread look for its text.
    QString Sleep() const
    {
        return Postgres() ? QStringLiteral("select 1 as N from pg_sleep(600)")
                          : QStringLiteral("select sleep(600) as N");
    }
    // Whether the server still runs the sleep, asked again for up to a minute until it does not.
    bool ServerSleeps() const
    {
        // The search text itself contains the pattern, so the checking connection excludes its own
        // backend or connection id. Otherwise it would always count itself.
        const QString running = Postgres()
                                    ? QStringLiteral("select count(*) from pg_stat_activity where state = 'active' "
                                                     "and query like '%pg_sleep(600)%' and pid <> pg_backend_pid()")
                                    : QStringLiteral("select count(*) from information_schema.processlist where "
                                                     "info like '%sleep(600)%' and id <> connection_id()");
        QElapsedTimer waited;
        waited.start();
        // Polls every 100 ms. It returns true only if a sleeping statement is still listed after
        // 60,000 ms, which the tests' EXPECT_FALSE then reports.
        while (company.Sql(running) != QLatin1String("0")) {
            if (waited.elapsed() > 60000)
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    const TCompany& company = Company(GetParam());
    MainWindowFixture window;
};

// Gives each instance its server's name as the suffix of the test name.
std::string KindName(const ::testing::TestParamInfo<TKind>& info)
{
    return Company(info.param).name;
}

TEST_P(ServerStatements, AnulujEndsThePreviewAndStopsTheStatementAtTheServer)
{
    TADOQuery* q = stoptest::NewQueryReport(company.OdbcString(), Sleep(), kUser, kPassword);
    platform::ScriptedDialogs none; // any question fails the test
    // Presses "Anuluj" while the ten-minute statement runs. The run records whether the progress
    // window appeared and which pages were made.
    const stoptest::TPreviewRun run = stoptest::Preview(TPress::AnulujOfTheProgressWindow);
    EXPECT_TRUE(run.progressShown);
    EXPECT_TRUE(run.pages.isEmpty());
    // The ScriptedDialogs holds no answers, so any question asked during the run would show up
    // here.
    EXPECT_TRUE(none.asked().empty());
    EXPECT_FALSE(q->Active());
    // After the cancel, no statement call may still be running in the background.
    EXPECT_EQ(platform::StatementCallsLeftRunning(), 0);
    // Checks that the stop reached the server, not just that the program stopped waiting.
    EXPECT_FALSE(ServerSleeps());
    // Reuses the same data set to show the program goes on. ZAMOWIENIA holds orders 10, 11 and 12,
    // so the page shows 3.
    q->SetSQLText(QStringLiteral("select count(*) as N from ZAMOWIENIA"));
    EXPECT_TRUE(stoptest::Preview(TPress::Nothing).pages.contains("text \"3\""));
}

TEST_P(ServerStatements, TheCommandTimeoutEndsThePreviewSayingItWasATimeout)
{
    TADOQuery* q = stoptest::NewQueryReport(company.OdbcString(), Sleep(), kUser, kPassword);
    // The 2 s set here is what the message's details must name as "Limit czasu zapytania: 2 s.".
    q->SetCommandTimeout(2);
    platform::ScriptedDialogs dialogs;
    // Answers the one time-out message. The size check below makes sure no second question follows
    // it.
    dialogs.answerResult(shell::mrOk);
    EXPECT_TRUE(stoptest::Preview(TPress::Nothing).pages.isEmpty());
    ASSERT_EQ(dialogs.asked().size(), 1u);
    const QString said = dialogs.asked()[0].text;
    EXPECT_TRUE(said.startsWith(QStringLiteral("Zapytanie źródła danych qDane trwało dłużej, niż pozwala limit czasu, "
                                               "i zostało przerwane.")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("\n\nSzczegóły: Limit czasu zapytania: 2 s."))) << said.toStdString();
    // A time-out must also end the statement at the server.
    EXPECT_FALSE(ServerSleeps());
    q->SetSQLText(QStringLiteral("select count(*) as N from ZAMOWIENIA"));
    EXPECT_TRUE(stoptest::Preview(TPress::Nothing).pages.contains("text \"3\""));
}

TEST_P(ServerStatements, AStatementTheServerStopsIsSaidAsStoppedNamingTheDataSet)
{
    // Someone at the server (an administrator, a watchdog) stops the statement while it runs.
    std::thread administrator([this] {
        // Excludes its own connection, whose text also contains the pattern.
        const QString find = Postgres() ? QStringLiteral("select pid from pg_stat_activity where query like "
                                                         "'%pg_sleep(600)%' and pid <> pg_backend_pid()")
                                        : QStringLiteral("select id from information_schema.processlist where "
                                                         "info like '%sleep(600)%' and id <> connection_id()");
        QElapsedTimer waited;
        waited.start();
        // Polls every 50 ms for up to 120 s. The result stays empty until the sleep appears in the
        // server's list.
        for (QString id; waited.elapsed() < 120000; QThread::msleep(50)) {
            id = company.Sql(find);
            if (!id.isEmpty()) {
                // pg_cancel_backend and KILL QUERY stop only the running statement and leave the
                // connection open. That is why the data set can run its next statement on the same
                // connection.
                company.Sql(Postgres() ? QStringLiteral("select pg_cancel_backend(%1)").arg(id)
                                       : QStringLiteral("kill query %1").arg(id));
                return;
            }
        }
    });
    auto q = CompanyQuery(company, Sleep());
    try {
        // Open blocks until the statement is stopped and must throw. A normal return means the
        // statement was never stopped.
        q->Open();
        ADD_FAILURE() << "opened";
    } catch (const EDatabaseError& e) {
        // The failure must be classed as Cancelled, not as a time-out or a lost connection.
        EXPECT_EQ(int(e.Failure()), int(TDbFailure::Cancelled)) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Zapytanie źródła danych qDane zostało przerwane przed "
                                                          "końcem. Uruchom je ponownie")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\n\nSzczegóły: "))) << e.Message().toStdString();
    }
    // Joins before the remaining checks so the thread has finished its kill. If it never found the
    // statement, this waits out its 120 s.
    administrator.join();
    EXPECT_FALSE(q->Active());
    // The data set goes on with its next statement.
    q->SetSQLText(QStringLiteral("select count(*) as N from ZAMOWIENIA"));
    // Only the statement was stopped, so the same data set opens again and counts the three
    // orders.
    q->Open();
    EXPECT_EQ(q->Fields(0)->AsInteger(), 3);
}

TEST_P(ServerStatements, LongTextsComeWholeAcrossEveryPieceBoundaryAndPastTheLimitCut)
{
    // Made on the server from their parts, so that no long statement text is needed.
    const QList<datatest::TBoundaryText> texts = datatest::BoundaryTexts();
    QStringList rows;
    // Builds each value on the server from parts, so the statement stays short while the stored
    // text is long. With letter ż, 3 letters and 2 bs, the value is 'ażżżbb'.
    const auto row = [&](int id, const datatest::TBoundaryText& t) {
        // A single quote is doubled so it stays inside the SQL literal.
        const QString letter = t.letter == QLatin1String("'") ? QStringLiteral("''") : t.letter;
        // MariaDB joins the parts with concat because its || is a logical OR by default.
        rows << (Postgres() ? QStringLiteral("(%1, 'a' || repeat('%2', %3) || repeat('b', %4))")
                            : QStringLiteral("(%1, concat('a', repeat('%2', %3), repeat('b', %4)))"))
                    .arg(id)
                    .arg(letter)
                    .arg(t.letters)
                    .arg(t.bs);
    };
    // Each row's ID is the index of its entry in texts, which the read-back loop relies on.
    for (qsizetype i = 0; i < texts.size(); ++i)
        row(int(i), texts[i]);
    // Past the limit: a text of one letter more than the data sets keep.
    const datatest::TBoundaryText past = datatest::BoundaryText(QStringLiteral("ż"), int(kMaxTextLength) + 1);
    // Gets ID texts.size(), the only ID not below texts.size(), so the read-back loop tells it
    // apart.
    row(int(texts.size()), past);
    // Dropped first so a repeated run rebuilds the table. MariaDB needs longtext because its text
    // type holds at most 65,535 bytes.
    company.Sql(QStringLiteral("drop table if exists TEKSTY; create table TEKSTY (ID integer primary key, T %1); "
                               "insert into TEKSTY values %2;")
                    .arg(Postgres() ? QStringLiteral("text") : QStringLiteral("longtext"), rows.join(u',')));

    auto q = CompanyQuery(company, QStringLiteral("select ID, T from TEKSTY order by ID"));
    platform::ScriptedDialogs dialogs;
    // One answer for the truncation notice, which is expected only once.
    dialogs.answerResult(shell::mrOk);
    q->Open();
    int read = 0;
    for (; !q->Eof(); q->Next(), ++read) {
        const int id = q->Fields(0)->AsInteger();
        const QString value = q->Fields(1)->AsString();
        if (id < texts.size()) {
            const datatest::TBoundaryText& t = texts[id];
            EXPECT_TRUE(value == t.text) << "letter " << t.letter.toStdString() << " length " << t.length << ": "
                                         << value.size() << " came";
        } else {
            // A cut value must be the first kMaxTextLength characters followed by kCutMark.
            EXPECT_TRUE(value == past.text.left(kMaxTextLength) + kCutMark) << value.size() << " came";
        }
    }
    // Every boundary text plus the one past the limit must have been read.
    EXPECT_EQ(read, texts.size() + 1);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    // PostgreSQL names its columns in lower case.
    EXPECT_EQ(dialogs.asked()[0].text.toUpper(), QStringLiteral("Źródło danych qDane: tekst w polu T jest dłuższy niż "
                                                                "1 000 000 znaków. Odczytano tylko jego początek, a "
                                                                "miejsce obcięcia oznaczono znakami […].")
                                                     .toUpper());
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerStatements, ::testing::Values(TKind::Postgres, TKind::MariaDb), KindName);

// MariaDB's statements that sleep inside a function of the database.
class MariaDbFunctionStatements : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallStatementProgress();
        // PRZERWA sleeps s seconds, one second per loop pass, and returns s. With "if not exists",
        // a function left from an earlier run is kept.
        company.Sql(QStringLiteral("delimiter //\n"
                                   "create function if not exists PRZERWA(s int) returns int begin declare i int "
                                   "default 0; while i < s do do sleep(1); set i = i + 1; end while; return s; end//"));
    }
    void TearDown() override { platform::SetStatementWaitFactory(nullptr); }

    // Whether the server still runs a statement of the program (the list shows the function's own
    // statement), asked again for up to ten seconds until it does not; the function would run ten minutes.
    bool ServerRuns() const
    {
        QElapsedTimer waited;
        waited.start();
        // Counts every other connection in the Query state, so a query run from any other client
        // at that moment also counts.
        while (company.Sql(QStringLiteral("select count(*) from information_schema.processlist where command = "
                                          "'Query' and id <> connection_id()"))
               != QLatin1String("0")) {
            // Ten seconds is enough here, since a statement that was not stopped would run for ten
            // minutes.
            if (waited.elapsed() > 10000)
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    const TCompany& company = Company(TKind::MariaDb);
    MainWindowFixture window;
};

TEST_F(MariaDbFunctionStatements, AnulujAndTheTimeoutStopTheStatementAtTheServer)
{
    // Covers both endings with one function: first "Anuluj", then the time-out.
    for (const bool timeout : {false, true}) {
        SCOPED_TRACE(timeout ? "time-out" : "Anuluj");
        TADOQuery* q = stoptest::NewQueryReport(company.OdbcString(), QStringLiteral("select PRZERWA(600) as N"), kUser,
                                                kPassword);
        ASSERT_TRUE(q);
        platform::ScriptedDialogs dialogs;
        // In the "Anuluj" pass this answer is never used; the count check below expects no
        // question there.
        dialogs.answerResult(shell::mrOk);
        if (timeout)
            q->SetCommandTimeout(2);
        const stoptest::TPreviewRun run = stoptest::Preview(timeout ? TPress::Nothing
                                                                    : TPress::AnulujOfTheProgressWindow);
        EXPECT_TRUE(run.pages.isEmpty());
        EXPECT_TRUE(run.progressShown);
        EXPECT_EQ(platform::StatementCallsLeftRunning(), 0);
        EXPECT_FALSE(ServerRuns());
        // Only the time-out produces a message. "Anuluj" ends the preview silently.
        ASSERT_EQ(dialogs.asked().size(), timeout ? 1u : 0u);
        if (timeout) {
            EXPECT_TRUE(dialogs.asked()[0].text.startsWith(
                QStringLiteral("Zapytanie źródła danych qDane trwało dłużej, niż pozwala limit czasu")))
                << dialogs.asked()[0].text.toStdString();
        }
        // The program goes on with the report.
        q->SetSQLText(QStringLiteral("select count(*) as N from ZAMOWIENIA"));
        // ZAMOWIENIA has three rows, so the page shows 3 after each ending.
        EXPECT_TRUE(stoptest::Preview(TPress::Nothing).pages.contains("text \"3\""));
    }
}

// A database on the tests' Firebird server, reached by its address.
class FirebirdServerStatements : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallStatementProgress();
        // The database file must exist on the server before SetUp's rule and the tests connect to
        // it.
        platform::Firebird::createDatabase(file, "SYSDBA", {});
        // The user's configuration names the tests' server, and no other.
        platform::SetFirebirdRule([server = platform::FirebirdServerOf(connection.section('=', -1))](
                                      const QString& name) { return platform::FirebirdServerOf(name) == server; });
    }
    void TearDown() override
    {
        // An empty rule replaces the one SetUp installed.
        platform::SetFirebirdRule({});
        platform::SetStatementWaitFactory(nullptr);
    }

    // Members initialise in declaration order: file needs tmp, and connection needs file. The text
    // after connection's last '=' is the database name from which SetUp takes the server.
    testsupport::TempDir tmp;
    QString file = tmp.file("firma.fdb");
    QString connection = "DRIVER=Firebird/InterBase(r) driver;DBNAME=" + TFirebirdServer::Instance().DatabaseName(file);
    MainWindowFixture window;
};

TEST_F(FirebirdServerStatements, AnulujEndsThePreviewAndTheServerServesTheNextStatement)
{
    // A four-way cross join of rdb$types keeps the server counting long enough for "Anuluj" to be
    // pressed.
    TADOQuery* q = stoptest::NewQueryReport(
        connection, QStringLiteral("select count(*) as N from rdb$types a, rdb$types b, rdb$types c, rdb$types d"),
        QStringLiteral("SYSDBA"), QStringLiteral("plumtrove"));
    platform::ScriptedDialogs none;
    const stoptest::TPreviewRun run = stoptest::Preview(TPress::AnulujOfTheProgressWindow);
    EXPECT_TRUE(run.progressShown);
    EXPECT_TRUE(run.pages.isEmpty());
    // No question may be asked when the user cancels.
    EXPECT_TRUE(none.asked().empty());
    EXPECT_EQ(platform::StatementCallsLeftRunning(), 0);
    // rdb$database has one row, so the next preview shows 1.
    q->SetSQLText(QStringLiteral("select 1 as N from rdb$database"));
    EXPECT_TRUE(stoptest::Preview(TPress::Nothing).pages.contains("text \"1\""));
}

TEST_F(FirebirdServerStatements, LongTextsComeWholeAcrossEveryPieceBoundaryAndPastTheLimitCut)
{
    const QList<datatest::TBoundaryText> texts = datatest::BoundaryTexts();
    // One character more than the data sets keep.
    const QString past(kMaxTextLength + 1, u'ż');
    {
        platform::FbConnectParams params(TFirebirdServer::Instance().DatabaseName(file));
        params.password = QStringLiteral("plumtrove");
        QSqlDatabase db = platform::Firebird::open(QStringLiteral("teksty"), params);
        QSqlQuery q(db);
        // A UTF8 text blob keeps the Polish letters and has no length limit that would cut the
        // texts on write.
        ASSERT_TRUE(
            q.exec(QStringLiteral("create table TEKSTY (ID integer, T blob sub_type text character set UTF8)")));
        // Values are bound rather than spelled out, so the long texts never appear in the
        // statement.
        ASSERT_TRUE(q.prepare(QStringLiteral("insert into TEKSTY values (?, ?)")));
        // Runs one pass past the last index, so the final row, with ID texts.size(), holds the
        // over-long text.
        for (qsizetype i = 0; i <= texts.size(); ++i) {
            q.bindValue(0, int(i));
            q.bindValue(1, i < texts.size() ? texts[i].text : past);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
    }
    platform::Firebird::close(QStringLiteral("teksty"));

    // Reads back through the program's data set with the same name and login as the writer, not
    // through the Qt connection used to write.
    TADOQuery q;
    q.SetName(QStringLiteral("qDane"));
    q.SetConnectionString(connection);
    q.SetLoginCredentials(QStringLiteral("SYSDBA"), QStringLiteral("plumtrove"));
    q.SetSQLText(QStringLiteral("select ID, T from TEKSTY order by ID"));
    platform::ScriptedDialogs dialogs;
    dialogs.answerResult(shell::mrOk);
    q.Open();
    int read = 0;
    for (; !q.Eof(); q.Next(), ++read) {
        const int id = q.Fields(0)->AsInteger();
        const QString value = q.Fields(1)->AsString();
        if (id < texts.size())
            EXPECT_TRUE(value == texts[id].text) << "letter " << texts[id].letter.toStdString() << " length "
                                                 << texts[id].length << ": " << value.size() << " came";
        else
            EXPECT_TRUE(value == past.left(kMaxTextLength) + kCutMark) << value.size() << " came";
    }
    EXPECT_EQ(read, texts.size() + 1);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    // Firebird keeps the unquoted column name T in upper case, so the text is compared exactly,
    // unlike the PostgreSQL case.
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Źródło danych qDane: tekst w polu T jest dłuższy niż 1 000 000 "
                                                      "znaków. Odczytano tylko jego początek, a miejsce obcięcia "
                                                      "oznaczono znakami […]."));
}

} // namespace
