// How every benchmark judges its figures, against their targets in bench/targets.txt (never
// beyond a requirement the benchmark names itself):
//  - a cost (a time, or a rate of one) is its best round, and a ratio of two sides' costs the
//    ratio of each side's best round: other work only ever adds time, and on a machine whose
//    cores other guests share a core runs up to half as fast again for seconds at a time, so the
//    median of the rounds follows the host, while the best round is the code's own cost. The
//    rounds are split in two halves (each with both orders of the sides); the figure is steady
//    when the halves' best agree within 10 %, so that two runs agree within 10 %;
//  - any other ratio of a round (a growth, a share) and an amount are the median of the
//    rounds; steady when the median's confidence interval from the ranks of the rounds (at least
//    85 % sure) is at most 10 % of it wide;
// and only where this machine lets it be measured:
//  - it is steady; otherwise the machine is too noisy for it;
//  - sides compared on processor time need their cores to themselves: other work took at most
//    a tenth of the time of the cores the benchmark may use;
//  - a time of its own (not a ratio of sides run side by side in the same rounds) needs a quiet
//    machine: other work used at most half a core on average while the benchmark ran;
//  - a timed figure needs as many cores as its target was set on (kCoresLine);
//  - a time of its own needs the machine as fast as when its targets were set: the core's speed
//    (ProbeMs, at the start, after every round and at the end; their median) at most its target
//    kProbeLine, which calibration sets like any other;
//  - a figure that needs several cores needs them allowed, and a wall-clock one needs them free
//    of other work.
// The targets come from bench/targets.txt, or the file TOLVIDAR_BENCH_TARGETS names.
// A figure not judged says why, and the exit status says so (kNotJudged), so nobody reads it as
// met. With TOLVIDAR_BENCH_RECORD naming a file, every figure is also appended to it as a line
// of tab-separated fields (scripts/bench.sh calibrate sets the targets from them):
//   name  median  low  high  rounds  state  at-most|at-least  requirement  what
#pragma once
#include "BenchMachine.h"
#include <QString>
#include <functional>
#include <map>
#include <vector>

namespace bench {

// The line of bench/targets.txt that gives the number of cores its targets were set on: a timed
// figure is judged only on as many.
inline constexpr char kCoresLine[] = "machine.cores";
// The line of the core's speed (ProbeMs, milliseconds) that a time of its own needs.
inline constexpr char kProbeLine[] = "machine.probe_ms";

// Exit statuses of every benchmark, and of scripts/bench.sh.
enum Status : int {
    kMet = 0,       // every target judged and met
    kMissed = 1,    // a target judged and missed
    kFailed = 2,    // the benchmark could not measure (a side failed)
    kNotJudged = 3, // nothing missed, but a target could not be judged on this machine
};

enum class Kind {
    CpuRatio,  // processor times of sides run side by side in every round
    WallRatio, // wall times of sides run side by side: the figure's cores must be free
    Cpu,       // processor time of its own, or a rate of it: needs a quiet machine
    Wall,      // wall time of its own: a quiet machine, and the figure's cores free
    Amount,    // memory, bytes, pages, counts: no clock, judged on any machine
};

struct Figure {
    QString name; // its line in bench/targets.txt: "engine.cpu_ratio"
    QString what; // "processor time, engine / baseline"
    Kind kind = Kind::CpuRatio;
    bool atMost = true;  // false: the figure must be at least its target
    double required = 0; // what the program must reach whatever the calibration (0: nothing)
    int cores = 1;       // the cores it needs
    QString unit = {};   // "ms", "MB/s"; empty for ratios
    // For a requirement of "no slower than" a side that may do the very same work: met also when
    // the figure misses by less than the benchmark can tell apart (kNoWorse), or one half met it.
    bool noWorse = false;
};

// A figure of a series' rounds and how far two runs of it could differ.
struct Spread {
    double median = 0, low = 0, high = 0; // the figure; low and high: how far it could lie
    int rounds = 0;
    bool steady = false; // low to high is at most kSteady of the figure
};
inline constexpr double kSteady = 0.10;
// What a "no slower" figure may miss by: two runs of one side may differ by kSteady, so half of it
// (the sides' order alone moves a ratio of two runs of the same code by 3 %).
inline constexpr double kNoWorse = kSteady / 2;
// The median, low and high its confidence interval.
Spread SpreadOf(const std::vector<double>& rounds);
// The half of the rounds a round belongs to: 0, 1, 1, 0, 0, 1, 1, 0 ..., so that each half holds
// rounds of both orders where sides alternate.
inline int HalfOf(int round)
{
    return ((round + 1) / 2) % 2;
}
// The best round (the least when `least`, else the greatest), low and high the two halves' best.
Spread BestOf(const std::vector<double>& rounds, bool least);
// The ratio of the least of `costs` to the least of `baseline` (the rounds of two sides), low and
// high the same ratio within each half.
Spread BestOf(const std::vector<double>& costs, const std::vector<double>& baseline);

class Judge {
public:
    // Starts watching the machine; `benchmark` names it in what it prints.
    explicit Judge(const QString& benchmark);
    // Declares a figure before its rounds are added.
    void Declare(const Figure& figure);
    // One round's value of a declared figure: of a cost (Kind Cpu, Wall), a ratio or an amount.
    void Add(const QString& name, double value);
    // One round of a figure that is the ratio of two sides' costs: their costs.
    void AddSides(const QString& name, double cost, double baseline);
    const std::vector<double>& Rounds(const QString& name) const;
    // True when every timed figure that has rounds has enough of them, agreeing.
    bool Steady() const;
    // Measures the core's speed once more (RunRounds does after every round).
    void Probe();
    // The benchmark could not measure: printed, and the status is kFailed.
    void Fail(const QString& why);
    bool Failed() const { return FFailed; }
    // Nothing is judged (the figures are printed): the benchmark ran with other arguments than
    // those its targets are for.
    void JudgeNothing(const QString& why) { FNothing = why; }
    // Prints every figure, its target and verdict (also into TOLVIDAR_BENCH_RECORD); the status.
    int Finish();

private:
    struct Entry {
        Figure figure;
        std::vector<double> rounds, baseline; // baseline: the other side's rounds of a ratio of sides
        bool Best() const;                    // judged on the best round
        Spread Result() const;
    };
    Entry& Find(const QString& name);
    QString FBenchmark;
    OtherWork FWatch;
    std::vector<Entry> FFigures;
    std::map<QString, double> FTargets;
    std::vector<double> FProbes;
    bool FFailed = false;
    QString FNothing;
};

// Runs `round` (given its number, from 0) at least `least` and at most `most` times, stopping
// once every timed figure is steady; a round that returns false ends the rounds.
void RunRounds(Judge& judge, int least, int most, const std::function<bool(int)>& round);

} // namespace bench
