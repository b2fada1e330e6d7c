// A statement an administrator stops at the server while the preview waits for its rows, on
// PostgreSQL, MariaDB and a Firebird server: the preview says at once that it was stopped, and the
// statement is not run a second time.
#include "PreviewStopFixture.h"
#include "ReportFixtures.h"
#include "ServerDatabases.h"
#include "TestSupport.h"
#include "engine/output/QRStatementProgress.h"
#include "platform/Dialogs.h"
#include "platform/Firebird.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/DatabaseTrust.h"
#include "platform/data/StatementWait.h"
#include "shell/ModalResult.h"
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace servertest;
using stoptest::TPress;

namespace {

// The three servers a statement is stopped on; Postgres and MariaDb share the same administrator
// steps in Report.
enum class TServerKind { Postgres, MariaDb, Firebird };

struct TStopCase {
    TServerKind kind;
    // name becomes the suffix of each instantiated test's name.
    const char* name;
};

// The administrator: stops every run of the statement it sees, until told to finish; counts the runs.
class TAdministrator {
public:
    // The thread polls running() every 50 ms. A non-empty id different from the last one stopped
    // counts as a new run and is stopped. An empty id clears the memory, so the same id showing up
    // again later counts as another run.
    explicit TAdministrator(std::function<QString()> running, std::function<void(const QString&)> stop)
        : FThread([this, running = std::move(running), stop = std::move(stop)] {
              QString stopped;
              while (!FDone) {
                  const QString id = running();
                  if (!id.isEmpty() && id != stopped) {
                      ++FRuns;
                      stop(id);
                      stopped = id;
                  } else if (id.isEmpty()) {
                      stopped.clear(); // a run seen again after this is a new one
                  }
                  QThread::msleep(50);
              }
          })
    {
    }
    // Finish joins the thread here too, so it never outlives the objects its callbacks captured.
    ~TAdministrator() { Finish(); }
    TAdministrator(const TAdministrator&) = delete;
    TAdministrator& operator=(const TAdministrator&) = delete;
    // The runs seen, after a last look for one that may come after the first.
    int Finish()
    {
        if (FThread.joinable()) {
            QThread::msleep(1000);
            FDone = true;
            FThread.join();
        }
        return FRuns;
    }

private:
    // Atomic because the polling thread writes these and the test thread reads them.
    std::atomic<bool> FDone{false};
    std::atomic<int> FRuns{0};
    std::thread FThread;
};

class AdministratorStop : public ::testing::TestWithParam<TStopCase> {
protected:
    void SetUp() override { InstallStatementProgress(); }
    // Resets the Firebird rule and the statement-wait factory, so later tests do not inherit this
    // case's settings.
    void TearDown() override
    {
        platform::SetFirebirdRule({});
        platform::SetStatementWaitFactory(nullptr);
    }

    // The report's statement on the server of the case, and the administrator who watches for it.
    TADOQuery* Report()
    {
        switch (GetParam().kind) {
        case TServerKind::Postgres:
        case TServerKind::MariaDb: {
            const TCompany& company = Company(GetParam().kind == TServerKind::Postgres ? TKind::Postgres
                                                                                       : TKind::MariaDb);
            const bool pg = GetParam().kind == TServerKind::Postgres;
            // Each lookup excludes the administrator's own connection, because its own query text
            // also contains the sleep call it searches for.
            const QString find = pg ? QStringLiteral("select pid from pg_stat_activity where state = 'active' and "
                                                     "query like '%pg_sleep(600)%' and pid <> pg_backend_pid()")
                                    : QStringLiteral("select id from information_schema.processlist where info like "
                                                     "'%sleep(600)%' and id <> connection_id()");
            admin = std::make_unique<TAdministrator>([&company, find] { return company.Sql(find).trimmed(); },
                                                     [&company, pg](const QString& id) {
                                                         // pg_cancel_backend and KILL QUERY end the running
                                                         // statement while keeping its connection open.
                                                         company.Sql(
                                                             pg ? QStringLiteral("select pg_cancel_backend(%1)").arg(id)
                                                                : QStringLiteral("kill query %1").arg(id));
                                                     });
            // The 600-second sleep keeps the statement running long enough for the administrator
            // to find it and stop it.
            return stoptest::NewQueryReport(company.OdbcString(),
                                            pg ? QStringLiteral("select 1 as N from pg_sleep(600)")
                                               : QStringLiteral("select sleep(600) as N"),
                                            kUser, kPassword);
        }
        case TServerKind::Firebird: break;
        }
        platform::Firebird::createDatabase(file, "SYSDBA", {});
        const QString database = TFirebirdServer::Instance().DatabaseName(file);
        // The rule accepts database names on the same Firebird server as this database.
        platform::SetFirebirdRule([server = platform::FirebirdServerOf(database)](const QString& name) {
            return platform::FirebirdServerOf(name) == server;
        });
        admin = std::make_unique<TAdministrator>(
            [database] { return FirebirdAdministrator(database, {}); },
            [database](const QString& id) { FirebirdAdministrator(database, id); });
        // A cross join of four copies of rdb$types makes a count that runs long enough to be
        // stopped.
        return stoptest::NewQueryReport(
            "DRIVER=Firebird/InterBase(r) driver;DBNAME=" + database,
            QStringLiteral("select count(*) as N from rdb$types a, rdb$types b, rdb$types c, rdb$types d"),
            QStringLiteral("SYSDBA"), QStringLiteral("plumtrove"));
    }

    // On a connection of the administrator's own: the id of the report's running statement (empty
    // when none runs), or, given an id, deletes its row from MON$STATEMENTS.
    static QString FirebirdAdministrator(const QString& database, const QString& stop)
    {
        const QString name = QStringLiteral("administrator");
        QString id;
        {
            platform::FbConnectParams params(database);
            params.password = QStringLiteral("plumtrove");
            QSqlDatabase db = platform::Firebird::open(name, params);
            QSqlQuery q(db);
            if (stop.isEmpty()) {
                // mon$state = 1 selects running statements. Excluding the current attachment skips
                // this query itself, and 'rdb$types d' picks out the report's statement.
                q.exec(QStringLiteral("select mon$statement_id from mon$statements where mon$state = 1 and "
                                      "mon$attachment_id <> current_connection and mon$sql_text containing "
                                      "'rdb$types d'"));
                if (q.next())
                    id = q.value(0).toString();
            } else {
                // Deleting a statement's row from MON$STATEMENTS cancels that statement on the
                // server.
                q.exec(QStringLiteral("delete from mon$statements where mon$statement_id = %1").arg(stop));
            }
        }
        platform::Firebird::close(name);
        return id;
    }

    testsupport::TempDir tmp;
    QString file = tmp.file("firma.fdb");
    std::unique_ptr<TAdministrator> admin;
    MainWindowFixture window;
};

TEST_P(AdministratorStop, DuringThePreviewIsSaidAtOnceAndNotRunAgain)
{
    // The preview is run with no key pressed. The administrator must have stopped exactly one run,
    // no pages come out, one message names the stopped qDane query, and no statement call is left
    // running.
    TADOQuery* q = Report();
    ASSERT_TRUE(q);
    platform::ScriptedDialogs dialogs;
    dialogs.answerResult(shell::mrOk);
    const stoptest::TPreviewRun run = stoptest::Preview(TPress::Nothing);
    // Finish's extra second of watching is what shows the stopped statement was not started again.
    EXPECT_EQ(admin->Finish(), 1);
    EXPECT_TRUE(run.pages.isEmpty());
    ASSERT_EQ(dialogs.asked().size(), 1u);
    const QString said = dialogs.asked()[0].text;
    EXPECT_TRUE(said.contains(QStringLiteral("Zapytanie źródła danych qDane zostało przerwane przed końcem.")))
        << said.toStdString();
    // A non-zero count would mean a statement call was still running after the stop.
    EXPECT_EQ(platform::StatementCallsLeftRunning(), 0);
}

INSTANTIATE_TEST_SUITE_P(Servers, AdministratorStop,
                         ::testing::Values(TStopCase{TServerKind::Postgres, "PostgreSQL"},
                                           TStopCase{TServerKind::MariaDb, "MariaDB"},
                                           TStopCase{TServerKind::Firebird, "Firebird"}),
                         [](const ::testing::TestParamInfo<TStopCase>& info) { return info.param.name; });

} // namespace
