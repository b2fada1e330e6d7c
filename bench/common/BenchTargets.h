// The targets of benchmarks run by Google Benchmark: a benchmark's time per iteration in
// processor time of the thread that runs it (what a user waits for on an idle machine), or of the
// whole process where the benchmark asks for it (MeasureProcessCPUTime), judged
// as BenchJudge.h says. The benchmarks run in repetitions, their order shuffled in every round
// of repetitions; each repetition is a round of the figure.
#pragma once
#include "BenchJudge.h"
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct Target {
    std::string benchmark;   // its name, with its argument ("BM_CreateControls/10000")
    double limitMs;          // per iteration: the requirement (0: only the target of bench/targets.txt)
    double perIteration = 1; // what one iteration does, to say the figure per that ("per move")
    const char* what = "";
    const char* figure = ""; // its name in bench/targets.txt; "" for "<program>.<benchmark>"
};

// Keeps every benchmark's processor milliseconds per iteration, one value per repetition.
class TargetReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                CpuMs[NameOf(run)].push_back(run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit)
                                             * 1000.0);
    }
    // The rounds of the benchmark `name` ("BM_Load", or with its argument "BM_Load/10000").
    const std::vector<double>* Find(const std::string& name) const
    {
        const auto it = CpuMs.find(name);
        return it == CpuMs.end() ? nullptr : &it->second;
    }
    std::map<std::string, std::vector<double>> CpuMs;

private:
    static std::string NameOf(const Run& run)
    {
        return run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
    }
};

// The program's name, as the figures begin with it: "bench_reports".
inline QString ProgramName(char** argv)
{
    return QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
}

// Runs the benchmarks asked for on the command line, `repetitions` times each unless the command
// line says otherwise, in shuffled order, held to one core (each runs on one thread).
inline void RunRepeated(int& argc, char** argv, TargetReporter& reporter, int repetitions = 9)
{
    HoldToCores(1);
    std::vector<char*> args(argv, argv + argc);
    std::string repeat = "--benchmark_repetitions=" + std::to_string(repetitions);
    std::string shuffle = "--benchmark_enable_random_interleaving=true";
    // The defaults first: a flag given on the command line comes later and wins.
    args.insert(args.begin() + 1, {repeat.data(), shuffle.data()});
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

// Declares each target's figure in `judge` and adds its rounds.
inline void AddTargets(Judge& judge, const TargetReporter& reporter, const std::vector<Target>& targets,
                       const QString& program)
{
    for (const Target& t : targets) {
        const QString name = *t.figure ? QString::fromUtf8(t.figure)
                                       : program + u'.' + QString::fromStdString(t.benchmark).replace(u'/', u'_');
        const QString what = QString::fromStdString(t.benchmark)
                             + (*t.what ? u' ' + QString::fromUtf8(t.what) : QString());
        judge.Declare({name, what, Kind::Cpu, true, t.limitMs / t.perIteration, 1, QStringLiteral("ms")});
        if (const std::vector<double>* rounds = reporter.Find(t.benchmark))
            for (const double ms : *rounds)
                judge.Add(name, ms / t.perIteration);
    }
}

// Runs the benchmarks asked for on the command line and judges the targets; the exit status.
inline int RunWithTargets(int& argc, char** argv, const std::vector<Target>& targets)
{
    const QString program = ProgramName(argv);
    Judge judge(program);
    TargetReporter reporter;
    RunRepeated(argc, argv, reporter);
    AddTargets(judge, reporter, targets, program);
    return judge.Finish();
}

} // namespace bench
