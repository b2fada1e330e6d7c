// The targets of benchmarks run by Google Benchmark: a benchmark's time per iteration in
// processor time of the thread that runs it (what a user waits for on an idle machine; the rest
// of a loaded machine's work does not count), judged against its limit.
#pragma once
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace bench {

struct Target {
    std::string benchmark;   // its name, with its argument ("BM_CreateControls/10000")
    double limitMs;          // per iteration
    double perIteration = 1; // what one iteration does, to say the figure per that ("per move")
    const char* what = "";
};

// Keeps every benchmark's processor milliseconds per iteration: the median of its repetitions
// when it has several, else its one run.
class TargetReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const double ms = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1000.0;
            if (run.run_type == Run::RT_Iteration && !Medians.count(NameOf(run)))
                CpuMs[NameOf(run)] = ms;
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                Medians.insert(NameOf(run)), CpuMs[NameOf(run)] = ms;
        }
    }
    // The figure of the benchmark `name` ("BM_Load", or with its argument "BM_Load/10000").
    const double* Find(const std::string& name) const
    {
        const auto it = CpuMs.find(name);
        return it == CpuMs.end() ? nullptr : &it->second;
    }
    std::map<std::string, double> CpuMs;

private:
    static std::string NameOf(const Run& run)
    {
        return run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
    }
    std::set<std::string> Medians;
};

// Prints each target and whether it was met; false when one that ran was missed.
inline bool JudgeTargets(const TargetReporter& reporter, const std::vector<Target>& targets)
{
    std::printf("\ntargets (processor time of the benchmark's thread):\n");
    bool ok = true;
    for (const Target& t : targets) {
        const double* ms = reporter.Find(t.benchmark);
        if (!ms) {
            std::printf("  %-30s not run\n", t.benchmark.c_str());
            continue;
        }
        const double each = *ms / t.perIteration, limit = t.limitMs / t.perIteration;
        const bool met = each < limit;
        std::printf("  %-30s %9.2f ms%s%s (under %.2f): %s\n", t.benchmark.c_str(), each, *t.what ? " " : "", t.what,
                    limit, met ? "met" : "MISSED");
        ok = ok && met;
    }
    return ok;
}

// Runs the benchmarks asked for on the command line and judges the targets; the exit status.
inline int RunWithTargets(int& argc, char** argv, const std::vector<Target>& targets)
{
    benchmark::Initialize(&argc, argv);
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return JudgeTargets(reporter, targets) ? 0 : 1;
}

} // namespace bench
