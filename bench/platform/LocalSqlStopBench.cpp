// How long the local SQL of a data-entry button takes to stop once "Anuluj" is pressed 300 ms into
// it: five million rows added, a table of a million rows copied in and back, an endless query.
// Target: under one second for each case (the median of its runs). Wall-clock times: the
// machine's load is printed with them. Then the memory of an endless query that the row limit
// stops: its peak under 300 MB above the start, and under 30 MB above it afterwards.
//   scripts/bench.sh platform/bench_local_sql [runs]
#include "BenchJudge.h"
#include "BenchMachine.h"
#include "platform/LocalSql.h"
#include "platform/MemTable.h"
#include "platform/data/StatementWait.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 kPressMs = 300;
constexpr double kTargetMs = 1000;
constexpr long kPeakTargetMB = 300;
constexpr long kAfterTargetMB = 30;
const QString kEndless = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n) ");

long ResidentMB()
{
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return long(statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE) / (1024 * 1024));
}

std::unique_ptr<platform::MemTable> Table()
{
    auto t = std::make_unique<platform::MemTable>(QStringLiteral("T"));
    t->addField(QStringLiteral("ID"), platform::FieldType::Integer);
    t->addField(QStringLiteral("NAZWA"), platform::FieldType::String, 40);
    t->createDataSet();
    t->appendRecord({1, QStringLiteral("a")});
    return t;
}

// From the press to the statement's end, or -1 when it was not stopped.
double StopMs(platform::LocalSql& sql, const QString& statement)
{
    QElapsedTimer clock;
    clock.start();
    qint64 pressed = -1;
    const platform::TStatementStopScope anuluj([&] {
        if (pressed < 0 && clock.elapsed() >= kPressMs)
            pressed = clock.elapsed();
        return pressed >= 0;
    });
    try {
        sql.exec(statement);
    } catch (const ECommandCancelled&) {
        return pressed >= 0 ? double(clock.elapsed() - pressed) : -1;
    } catch (const std::exception&) {
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    bool met = true;

    // first, while the process's peak is still its start
    {
        const long start = ResidentMB();
        const auto t = Table();
        platform::LocalSql sql;
        sql.addTable(QStringLiteral("T"), t.get());
        bool limited = false;
        try {
            sql.exec(kEndless + QStringLiteral("select i, 'pozycja ' || i from n"));
        } catch (const platform::LocalSqlError&) {
            limited = true;
        }
        const long peak = bench::PeakMB() - start, after = ResidentMB() - start;
        const bool ok = limited && peak < kPeakTargetMB && after < kAfterTargetMB;
        std::printf("an endless query stopped by the row limit: peak %ld MB (target under %ld), afterwards %ld MB "
                    "(target under %ld): %s\n",
                    peak, kPeakTargetMB, after, kAfterTargetMB,
                    !limited ? "NOT STOPPED"
                    : ok     ? "met"
                             : "MISSED");
        met = ok;
    }

    const auto added = Table();
    platform::LocalSql adding;
    adding.setMaxRows(10'000'000);
    adding.addTable(QStringLiteral("T"), added.get());
    const auto copied = Table();
    platform::LocalSql copying;
    copying.setMaxRows(10'000'000);
    copying.addTable(QStringLiteral("T"), copied.get());
    copying.exec(QStringLiteral("insert into T ") + kEndless
                 + QStringLiteral("select i, 'pozycja ' || i from n limit 1000000"));
    const struct {
        const char* name;
        platform::LocalSql& sql;
        QString statement;
    } cases[] = {
        {"5,000,000 rows added", adding,
         QStringLiteral("insert into T ") + kEndless
             + QStringLiteral("select i, 'pozycja ' || i from n limit 5000000")},
        {"1,000,000 rows copied in and back", copying, QStringLiteral("update T set ID = ID + 1")},
        {"an endless query", adding, kEndless + QStringLiteral("select max(i) from n")},
    };
    std::printf("stopping local SQL after \"Anuluj\" (%s), median of %d runs, target under %.0f ms:\n",
                qPrintable(bench::LoadText()), runs, kTargetMs);
    for (const auto& c : cases) {
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i)
            ms.push_back(StopMs(c.sql, c.statement));
        met = bench::PrintStopMedian(c.name, ms, kTargetMs) && met;
    }
    return met ? int(bench::kMet) : int(bench::kMissed);
}
