// How long a statement that would run for hours takes to stop after "Anuluj": on SQLite (its ODBC
// driver), embedded Firebird, PostgreSQL and MariaDB (Debian's ODBC drivers, servers on this
// machine) and a Firebird server. "Anuluj" is pressed at the first poll of the statement's wait, once
// its window would show; the time runs on one steady clock from that press until the data set's
// open returns with the stop.
//
//   bench_statements [runs]        each engine `runs` times (default 5)
//
// Target: every stop within one second, and no statement left to run on its own.
#include "BenchMachine.h"
#include "ServerFixtures.h"
#include "platform/Firebird.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/DatabaseTrust.h"
#include "platform/data/StatementWait.h"
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Engine {
    const char* name;
    QString connection;
    QString user;
    QString password;
    QString endless;
};

// Milliseconds from "Anuluj" to the open's return; -1 when the statement did not stop as asked.
double StopMs(const Engine& e)
{
    TADOQuery q;
    q.SetName(QStringLiteral("qDane"));
    q.SetConnectionString(e.connection);
    q.SetLoginCredentials(e.user, e.password);
    q.SetSQLText(e.endless);
    q.SetCommandTimeout(0);
    Clock::time_point pressed{};
    const platform::TStatementWaitScope anuluj([&pressed](qint64) {
        if (pressed == Clock::time_point{})
            pressed = Clock::now();
        return true;
    });
    try {
        q.Open();
    } catch (const ECommandCancelled&) {
        return std::chrono::duration<double, std::milli>(Clock::now() - pressed).count();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", e.name, failure.what());
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const QString sqlite = dir.filePath(QStringLiteral("firma.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(sqlite);
        db.open();
        QSqlQuery(db).exec(QStringLiteral("create table T (N integer)"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
    const QString firebird = dir.filePath(QStringLiteral("firma.fdb"));
    const QString onServer = dir.filePath(QStringLiteral("serwer.fdb"));
    platform::Firebird::createDatabase(firebird, "SYSDBA", {});
    platform::Firebird::createDatabase(onServer, "SYSDBA", {});
    const QString cross = QStringLiteral(
        "select count(*) as N from rdb$types a, rdb$types b, rdb$types c, rdb$types d");
    const std::vector<Engine> engines = {
        {"SQLite",
         QStringLiteral("Driver=SQLite3;Database=") + sqlite,
         {},
         {},
         QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c) select max(x) as N from c")},
        {"Firebird", QStringLiteral("DRIVER=Firebird/InterBase(r) driver;DBNAME=") + firebird, {}, {}, cross},
        {"PostgreSQL", servertest::TPostgres::Instance().OdbcString(), servertest::kUser, servertest::kPassword,
         QStringLiteral("select 1 as N from pg_sleep(600)")},
        {"MariaDB", servertest::TMariaDb::Instance().OdbcString(), servertest::kUser, servertest::kPassword,
         QStringLiteral("select sleep(600) as N")},
        {"Firebird server",
         QStringLiteral("DRIVER=Firebird/InterBase(r) driver;DBNAME=")
             + servertest::TFirebirdServer::Instance().DatabaseName(onServer),
         QStringLiteral("SYSDBA"), QStringLiteral("plumtrove"), cross},
    };
    // The user's configuration names the benchmark's server, and no other.
    platform::SetFirebirdRule([server = platform::FirebirdServerOf(engines.back().connection.section('=', -1))](
                                  const QString& name) { return platform::FirebirdServerOf(name) == server; });
    std::printf("%s\n%-16s %10s %10s   (milliseconds from \"Anuluj\" to the stop, %d runs)\n",
                qPrintable(bench::LoadText()), "engine", "median", "slowest", runs);
    bool ok = true;
    for (const Engine& e : engines) {
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i)
            ms.push_back(StopMs(e));
        std::sort(ms.begin(), ms.end());
        const bool stopped = ms.front() >= 0;
        const double slowest = ms.back();
        std::printf("%-16s %10.0f %10.0f   %s\n", e.name, ms[ms.size() / 2], slowest,
                    !stopped         ? "NOT STOPPED"
                    : slowest < 1000 ? "met"
                                     : "MISSED");
        ok = ok && stopped && slowest < 1000;
    }
    const int left = platform::StatementCallsLeftRunning();
    std::printf("statements left running: %d\ntarget: every stop under 1000 ms: %s\n", left,
                ok && left == 0 ? "met" : "MISSED");
    return ok && left == 0 ? 0 : 1;
}
