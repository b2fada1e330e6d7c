// Opening a 100,000-row query over ODBC (the SQLite ODBC driver) and walking it row by row,
// reading every field: through our data-set layer against QSqlQuery on the same driver.
// Judges the ratio of the two, in processor time, repetition by repetition (target: within
// 1.3), and our layer's processor time per 1,000 rows.
#include "BenchData.h"
#include "BenchTargets.h"
#include <algorithm>
#include "platform/data/ADODataSet.h"
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

constexpr int kRows = 100000;
// the SQLite driver by its name registered with unixODBC, as aliases name it
const char* kDriver = "SQLite3";
const QString kSql = QStringLiteral("SELECT ID, NAME, CITY, CODE, NOTE, CAT, AMOUNT FROM T");

QString& DatabaseFile()
{
    static QString file;
    return file;
}

QString OdbcString()
{
    return QStringLiteral("Driver=%1;Database=%2").arg(QString::fromLatin1(kDriver), DatabaseFile());
}

void Report(benchmark::State& state, qint64 rows)
{
    state.SetItemsProcessed(rows);
}

void BM_DataSetLayer(benchmark::State& state)
{
    qint64 rows = 0;
    for (auto _ : state) {
        TADOQuery q;
        q.SetConnectionString(QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"")
                              + OdbcString() + u'"');
        q.SetSQLText(kSql);
        q.Open();
        const int n = q.FieldCount();
        for (; !q.Eof(); q.Next()) {
            for (int i = 0; i < n; ++i)
                benchmark::DoNotOptimize(q.Fields(i)->Value());
            ++rows;
        }
        q.Close();
    }
    Report(state, rows);
}
// The layer's driver calls run on a worker thread: the whole process's processor time counts.
BENCHMARK(BM_DataSetLayer)->Unit(benchmark::kMillisecond)->MinTime(0.5)->MeasureProcessCPUTime();

void BM_QSqlQueryDirect(benchmark::State& state)
{
    qint64 rows = 0;
    for (auto _ : state) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("bench-direct"));
            db.setDatabaseName(OdbcString());
            if (!db.open()) {
                state.SkipWithError("cannot open the ODBC connection");
                return;
            }
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
            q.exec(kSql);
            const int n = 7;
            while (q.next()) {
                for (int i = 0; i < n; ++i)
                    benchmark::DoNotOptimize(q.value(i));
                ++rows;
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-direct"));
    }
    Report(state, rows);
}
BENCHMARK(BM_QSqlQueryDirect)->Unit(benchmark::kMillisecond)->MinTime(0.5)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    DatabaseFile() = dir.filePath(QStringLiteral("bench.db"));
    CreateBenchTable(DatabaseFile(), kRows);

    const QString program = bench::ProgramName(argv);
    bench::Judge judge(program);
    using bench::Kind;
    judge.Declare(
        {"data.layer_ratio", "open and walk, processor time, our layer / QSqlQuery", Kind::CpuRatio, true, 1.3});
    judge.Declare({"data.layer_per_1000_rows", "open and walk through our layer, processor time per 1,000 rows",
                   Kind::Cpu, true, 0, 1, QStringLiteral("ms")});
    bench::TargetReporter reporter;
    bench::RunRepeated(argc, argv, reporter);
    // Processor time of the whole process (our layer's driver calls run on a worker thread); the
    // repetitions of a round ran side by side.
    const std::vector<double>* layer = reporter.Find("BM_DataSetLayer");
    const std::vector<double>* direct = reporter.Find("BM_QSqlQueryDirect");
    for (size_t i = 0; layer && direct && i < std::min(layer->size(), direct->size()); ++i) {
        judge.AddSides("data.layer_ratio", (*layer)[i], std::max(1e-9, (*direct)[i]));
        judge.Add("data.layer_per_1000_rows", (*layer)[i] * 1000.0 / kRows);
    }
    return judge.Finish();
}
