// Generation of the 100,000-row list report with a script that runs before every band print,
// against the same report without a script. Each generation runs in a process of its own; the
// two sides alternate over several pairs. Times are the CPU time of the generating thread, so
// that other work on a loaded machine does not count. A third side binds the script handlers to a report
// without a script memo, as every preview from the designer does.
// Usage: bench_script [rows] [pairs]   (default 100000 rows, 5 pairs)
#include "BenchData.h"
#include "BenchReport.h"
#include "engine/generation/QRGenerator.h"
#include "reports/QRExtPrintables.h"
#include "reports/QuickRepExt.h"
#include "reports/ReportClasses.h"
#include "reports/script/ReportScript.h"
#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// CPU time of the calling thread in milliseconds.
class ThreadTimer {
public:
    ThreadTimer() { restart(); }
    void restart() { FStart = Now(); }
    qint64 elapsed() const { return Now() - FStart; }

private:
    static qint64 Now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
    }
    qint64 FStart = 0;
};

// Reads a field and calls a host routine at every band print; the pages stay as without it.
const QStringList kScript{
    QStringLiteral("begin"),
    QStringLiteral("  if GetCaller() = 'Detail' then"),
    QStringLiteral("    if GetDataSetInt('CAT') mod 2 = 0 then Show('F3') else Show('F2');"),
    QStringLiteral("end."),
};

// One generation; prints "<ms> <pages>", and for the script side the milliseconds of as many
// script runs alone as the report has rows (the detail band as the caller).
int Side(const QString& side, const QString& db, int rows)
{
    RegisterReportClasses();
    auto report = bench::BuildReport<TQuickRepExt>(db, false);
    if (side != QLatin1String("plain")) {
        TQuickRepExt* r = report.get();
        r->BeforePrint = [r](QObject* s, bool& p) { r->ExecuteScript(s, p); };
        if (side == QLatin1String("script"))
            EnsureScriptMemo(*r)->SetLines(kScript);
    }
    ThreadTimer timer;
    const auto prepared = PrepareReport(*report);
    const qint64 generated = timer.elapsed();
    qint64 runs = 0;
    if (side == QLatin1String("script")) {
        QObject* detail = report->FindComponent(QStringLiteral("Detail"))->Object();
        report->DataSet()->First();
        timer.restart();
        bool print = true;
        for (int i = 0; i < rows; ++i)
            report->ExecuteScript_band(detail, print);
        runs = timer.elapsed();
    }
    std::printf("%lld %d %lld\n", generated, prepared->PageCount(), runs);
    return 0;
}

qint64 RunSide(const QString& side, const QString& db, int rows, int& pages, qint64* runs = nullptr)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--side"), side, db, QString::number(rows)});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "side %s failed: %s\n", qPrintable(side), p.readAllStandardError().constData());
        std::exit(1);
    }
    const QList<QByteArray> out = p.readAllStandardOutput().trimmed().split(' ');
    pages = out.value(1).toInt();
    if (runs)
        *runs = out.value(2).toLongLong();
    return out.value(0).toLongLong();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--side"))
        return Side(args[2], args[3], args[4].toInt());

    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int pairs = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bench.db"));
    CreateBenchTable(db, rows);
    std::vector<double> scriptRatios, boundRatios, runShares;
    for (int i = 0; i < pairs; ++i) {
        int plainPages = 0, scriptPages = 0, boundPages = 0;
        qint64 plain = 0, script = 0, bound = 0, runs = 0;
        // Alternate which side goes first so that neither always meets a warm cache.
        if (i % 2 == 0) {
            plain = RunSide(QStringLiteral("plain"), db, rows, plainPages);
            script = RunSide(QStringLiteral("script"), db, rows, scriptPages, &runs);
        } else {
            script = RunSide(QStringLiteral("script"), db, rows, scriptPages, &runs);
            plain = RunSide(QStringLiteral("plain"), db, rows, plainPages);
        }
        bound = RunSide(QStringLiteral("bound"), db, rows, boundPages);
        if (plainPages != scriptPages || plainPages != boundPages) {
            std::fprintf(stderr, "page counts differ: %d, %d, %d\n", plainPages, scriptPages, boundPages);
            return 1;
        }
        const double ratio = double(script) / std::max<qint64>(1, plain);
        scriptRatios.push_back(ratio);
        boundRatios.push_back(double(bound) / std::max<qint64>(1, plain));
        runShares.push_back(double(runs) / std::max<qint64>(1, plain));
        std::printf("pair %d: %d rows, %d pages: plain %5lld ms, script at every band %5lld ms (x%.3f), "
                    "bound without script %5lld ms; %d script runs alone %4lld ms\n",
                    i + 1, rows, plainPages, plain, script, ratio, bound, rows, runs);
        std::fflush(stdout);
    }
    const double median = Median(scriptRatios);
    std::printf("median: script / plain = %.3f (target 1.20), bound without script / plain = %.3f, "
                "script runs alone / plain = %.3f\n",
                median, Median(boundRatios), Median(runShares));
    return median <= 1.20 ? 0 : 2;
}
