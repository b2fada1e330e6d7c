// Generation of the 100,000-row list report with a script that runs before every band print,
// against the same report without a script. Each generation runs in a process of its own, held
// to one core (the same for every side); the sides take turns at going first, round after
// round. Times are the processor time of the side's process (the data set's driver calls run on
// a worker thread, on the same core). A third side binds the script
// handlers to a report without a script memo, as every preview from the designer does. Every
// figure is judged as BenchJudge.h says.
// Usage: bench_script [rows] [rounds]   (default 100000 rows, at least 5 rounds)
#include "BenchData.h"
#include "BenchJudge.h"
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
#include <map>
#include <optional>
#include <vector>

namespace {

// Processor time of this process in milliseconds.
class ProcessTimer {
public:
    ProcessTimer() { restart(); }
    void restart() { FStart = Now(); }
    qint64 elapsed() const { return Now() - FStart; }

private:
    static qint64 Now()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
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
    if (!bench::HoldToCores(1))
        return 2;
    RegisterReportClasses();
    auto report = bench::BuildReport<TQuickRepExt>(db, false);
    if (side != QLatin1String("plain")) {
        TQuickRepExt* r = report.get();
        r->BeforePrint = [r](QObject* s, bool& p) { r->ExecuteScript(s, p); };
        if (side == QLatin1String("script"))
            EnsureScriptMemo(*r)->SetLines(kScript);
    }
    ProcessTimer timer;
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

struct SideResult {
    qint64 ms = 0, runs = 0;
    int pages = 0;
};

std::optional<SideResult> RunSide(const QString& side, const QString& db, int rows)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--side"), side, db, QString::number(rows)});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "side %s failed: %s\n", qPrintable(side), p.readAllStandardError().constData());
        return std::nullopt;
    }
    const QList<QByteArray> out = p.readAllStandardOutput().trimmed().split(' ');
    return SideResult{out.value(0).toLongLong(), out.value(2).toLongLong(), out.value(1).toInt()};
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
    const int least = argc > 2 ? std::atoi(argv[2]) : 5;
    bench::Judge judge(QStringLiteral("bench_script"));
    if (rows != 100000)
        judge.JudgeNothing(QStringLiteral("the targets are for 100000 rows"));
    using bench::Kind;
    // clang-format off
    judge.Declare({"script.ratio",       "generation, script at every band / no script",      Kind::CpuRatio, true, 1.2});
    judge.Declare({"script.bound_ratio", "generation, handlers bound without a script / none", Kind::CpuRatio, true});
    judge.Declare({"script.runs_share",  "the script runs alone / generation without a script", Kind::CpuRatio, true});
    // clang-format on
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bench.db"));
    CreateBenchTable(db, rows);
    std::printf("%d rows, every side on core %s\n", rows, qPrintable(bench::CoreList(1)));
    const QStringList sides = {QStringLiteral("plain"), QStringLiteral("script"), QStringLiteral("bound")};
    bench::RunRounds(judge, least, 3 * least, [&](int round) {
        std::map<QString, SideResult> got;
        for (int k = 0; k < sides.size(); ++k) {
            const QString& side = sides[(k + round) % sides.size()];
            const std::optional<SideResult> r = RunSide(side, db, rows);
            if (!r) {
                judge.Fail(QStringLiteral("side %1 failed").arg(side));
                return false;
            }
            got[side] = *r;
        }
        const SideResult &plain = got["plain"], &script = got["script"], &bound = got["bound"];
        if (plain.pages != script.pages || plain.pages != bound.pages) {
            judge.Fail(
                QStringLiteral("page counts differ: %1, %2, %3").arg(plain.pages).arg(script.pages).arg(bound.pages));
            return false;
        }
        const double base = double(std::max<qint64>(1, plain.ms));
        judge.AddSides("script.ratio", double(script.ms), base);
        judge.AddSides("script.bound_ratio", double(bound.ms), base);
        judge.AddSides("script.runs_share", double(script.runs), base);
        std::printf("round %d: %d rows, %d pages: plain %5lld ms, script at every band %5lld ms (x%.3f), "
                    "bound without script %5lld ms; %d script runs alone %4lld ms\n",
                    round + 1, rows, plain.pages, plain.ms, script.ms, double(script.ms) / base, bound.ms, rows,
                    script.runs);
        std::fflush(stdout);
        return true;
    });
    return judge.Finish();
}
