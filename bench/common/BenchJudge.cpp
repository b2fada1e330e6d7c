/*
 * Judges benchmark figures against targets read from a file. A benchmark declares its figures and
 * adds a value per round, and RunRounds repeats rounds until the least count has run and every
 * timed figure is steady, or until the most count is reached. Cpu and Wall figures and
 * side-by-side ratios keep the best of each half of the rounds; the others keep a median with a
 * binomial confidence interval. Probes of fixed work between rounds measure the core's speed, and
 * Finish declines to judge a figure when the machine is noisy, slow or busy, or when the targets
 * were set on another number of cores.
 */
#include "BenchJudge.h"
#include "BenchData.h"
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace bench {

namespace {

// Other work the machine may do while a time of its own is judged, in cores.
constexpr double kQuiet = 0.5;
// The share of its cores' time other work may take while sides are compared on them.
constexpr double kShared = 0.1;
// The confidence the interval of a median must have.
constexpr double kConfidence = 0.85;

// P(X <= k) for X binomial with n trials of one half.
double BinomialAtMost(int n, int k)
{
    double sum = 0, term = std::pow(0.5, n); // C(n, 0) / 2^n
    // Each step turns C(n, i) / 2^n into C(n, i + 1) / 2^n by multiplying by (n - i) / (i + 1), so
    // no factorial is formed; for n = 4 and k = 1 the sum is 1/16 + 4/16 = 0.3125.
    for (int i = 0; i <= k; ++i) {
        sum += term;
        term = term * double(n - i) / double(i + 1);
    }
    return sum;
}

QString Number(double v)
{
    const double a = std::abs(v);
    // The larger the value, the fewer the decimals: 123.4 prints as 123, 12.34 as 12.3 and 0.1234
    // as 0.123.
    return QString::number(v, 'f', a >= 100 ? 0 : a >= 10 ? 1 : a >= 1 ? 2 : 3);
}

void Print(const QString& text)
{
    std::printf("%s\n", qPrintable(text));
    // Flushed at once, so each line shows while rounds still run, even when stdout is a pipe.
    std::fflush(stdout);
}

// Rounds each half needs before its best counts.
constexpr int kHalfRounds = 3;

// Low and high from the best of each half; steady when both halves have their rounds and agree.
Spread Halves(Spread s, const double half[2])
{
    // A half with no rounds is NaN; low and high then collapse to the median, and steady is left
    // as it came in.
    if (std::isnan(half[0]) || std::isnan(half[1])) {
        s.low = s.high = s.median;
        return s;
    }
    s.low = std::min(half[0], half[1]);
    s.high = std::max(half[0], half[1]);
    // Steady needs kHalfRounds rounds in each half (six in all) and the two halves' bests within
    // kSteady of the best overall.
    s.steady = s.rounds >= 2 * kHalfRounds && s.median > 0 && s.high - s.low <= kSteady * s.median;
    return s;
}

} // namespace

Spread SpreadOf(const std::vector<double>& rounds)
{
    Spread s;
    s.rounds = int(rounds.size());
    if (rounds.empty())
        return s;
    std::vector<double> v = rounds;
    std::sort(v.begin(), v.end());
    s.median = Median(v);
    // The widest rank j whose interval [v(j), v(n + 1 - j)] holds the median with the confidence
    // asked: 1 - 2 P(X <= j - 1).
    const int n = s.rounds;
    int j = 0;
    // j grows while the interval keeps the confidence asked. For n = 10, k = 3 gives 1 - 2 *
    // 56/1024 = 0.89 and k = 4 gives 0.66, so j = 3, and the interval runs from the third lowest
    // to the third highest round.
    for (int k = 1; 2 * k <= n + 1 && 1 - 2 * BinomialAtMost(n, k - 1) >= kConfidence; ++k)
        j = k;
    // With three rounds or fewer no rank reaches the confidence (n = 4 gives 0.875 at j = 1), so
    // the interval is the full range and steady is not set.
    if (j == 0) {
        s.low = v.front();
        s.high = v.back();
        return s;
    }
    s.low = v[size_t(j - 1)];
    s.high = v[size_t(n - j)];
    s.steady = s.median > 0 && (s.high - s.low) <= kSteady * s.median;
    return s;
}

Spread BestOf(const std::vector<double>& rounds, bool least)
{
    Spread s;
    s.rounds = int(rounds.size());
    if (rounds.empty())
        return s;
    // When least is set the smaller value is better, as for times; otherwise the larger is, as for
    // speeds.
    const auto better = [least](double a, double b) { return least ? std::min(a, b) : std::max(a, b); };
    double half[2] = {NAN, NAN};
    // Here median holds the best over all rounds, not a median; HalfOf sends each round's value to
    // one of the two halves.
    s.median = rounds.front();
    for (int r = 0; r < s.rounds; ++r) {
        const double v = rounds[size_t(r)];
        s.median = better(s.median, v);
        double& h = half[HalfOf(r)];
        h = std::isnan(h) ? v : better(h, v);
    }
    return Halves(s, half);
}

Spread BestOf(const std::vector<double>& costs, const std::vector<double>& baseline)
{
    Spread s;
    // Only rounds that have both sides count, so an unmatched extra value is ignored.
    s.rounds = int(std::min(costs.size(), baseline.size()));
    if (s.rounds == 0)
        return s;
    double cost[2] = {INFINITY, INFINITY}, base[2] = {INFINITY, INFINITY};
    for (int r = 0; r < s.rounds; ++r) {
        cost[HalfOf(r)] = std::min(cost[HalfOf(r)], costs[size_t(r)]);
        base[HalfOf(r)] = std::min(base[HalfOf(r)], baseline[size_t(r)]);
    }
    // A half without rounds stays infinite and gives NaN, which Halves treats as missing; the
    // divisor is floored at 1e-9, so a zero baseline cannot divide by zero.
    const auto ratio = [](double a, double b) { return std::isinf(a) ? NAN : a / std::max(1e-9, b); };
    // The best cost is divided by the best baseline, each taken over all rounds, even when the two
    // come from different rounds.
    s.median = ratio(std::min(cost[0], cost[1]), std::min(base[0], base[1]));
    double half[2] = {ratio(cost[0], base[0]), ratio(cost[1], base[1])};
    return Halves(s, half);
}

Judge::Judge(const QString& benchmark) : FBenchmark(benchmark)
{
    // A non-empty environment variable names the targets file in place of the built-in path; if
    // the file cannot be opened, no targets are set.
    const QString targets = qEnvironmentVariable("TOLVIDAR_BENCH_TARGETS");
    QFile f(targets.isEmpty() ? QStringLiteral(TOLVIDAR_BENCH_TARGETS) : targets);
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&f);
        while (!in.atEnd()) {
            // Text after # is dropped, the first word names a figure and the second is its target:
            // "sql_parser.parse 40 # MB/s" sets 40. Lines without a numeric second word are
            // skipped, and a later line for the same name overwrites an earlier one.
            const QStringList words = in.readLine().section(u'#', 0, 0).simplified().split(u' ', Qt::SkipEmptyParts);
            bool number = false;
            const double value = words.value(1).toDouble(&number);
            if (words.size() >= 2 && number)
                FTargets[words[0]] = value;
        }
    }
    // The first probe of the core's speed, taken before any round runs.
    Probe();
    Print(QStringLiteral("%1 on cores %2 of %3 (load average %4)")
              .arg(FBenchmark, CoreList())
              .arg(sysconf(_SC_NPROCESSORS_ONLN))
              .arg(LoadAverage(), 0, 'f', 1));
}

void Judge::Declare(const Figure& figure)
{
    FFigures.push_back({figure, {}, {}});
}

Judge::Entry& Judge::Find(const QString& name)
{
    for (Entry& e : FFigures)
        if (e.figure.name == name)
            return e;
    Print(QStringLiteral("%1: no figure %2 declared").arg(FBenchmark, name));
    // An undeclared name ends the process with kFailed rather than adding the value nowhere.
    std::exit(kFailed);
}

void Judge::Add(const QString& name, double value)
{
    Find(name).rounds.push_back(value);
}

void Judge::AddSides(const QString& name, double cost, double baseline)
{
    Entry& e = Find(name);
    e.rounds.push_back(cost);
    e.baseline.push_back(baseline);
}

bool Judge::Entry::Best() const
{
    // Cpu and Wall figures and any figure with a baseline take the best per half; the rest, such
    // as Amount or a CpuRatio added with Add, take the median and its interval.
    return !baseline.empty() || figure.kind == Kind::Cpu || figure.kind == Kind::Wall;
}

Spread Judge::Entry::Result() const
{
    if (!baseline.empty())
        return BestOf(rounds, baseline);
    return Best() ? BestOf(rounds, figure.atMost) : SpreadOf(rounds);
}

const std::vector<double>& Judge::Rounds(const QString& name) const
{
    // Find changes nothing; the cast only lets this const accessor share it, and an unknown name
    // still ends the process.
    return const_cast<Judge*>(this)->Find(name).rounds;
}

bool Judge::Steady() const
{
    return std::all_of(FFigures.begin(), FFigures.end(), [](const Entry& e) {
        // Amount figures and figures with no rounds yet never hold up the rounds.
        return e.figure.kind == Kind::Amount || e.rounds.empty() || e.Result().steady;
    });
}

void Judge::Probe()
{
    FProbes.push_back(ProbeMs());
}

void Judge::Fail(const QString& why)
{
    Print(QStringLiteral("%1 FAILED: %2").arg(FBenchmark, why));
    FFailed = true;
}

int Judge::Finish()
{
    const double ourCores = FWatch.OnOurCores(), machine = FWatch.OnMachine();
    const int cores = Cores();
    Print(QStringLiteral("\nTargets of %1 (cores %2; other work %3 cores on them, %4 on the machine, over %5 s):")
              .arg(FBenchmark, CoreList(), Number(ourCores), Number(machine))
              .arg(FWatch.Seconds(), 0, 'f', 0));
    QFile record(qEnvironmentVariable("TOLVIDAR_BENCH_RECORD"));
    // With the variable unset or empty, the record stays closed and every write to it below is
    // skipped.
    if (!record.fileName().isEmpty())
        record.open(QIODevice::Append | QIODevice::Text);
    bool missed = false, notJudged = false;
    // The core's speed against what it was when the targets were set.
    Probe();
    const Spread probe = SpreadOf(FProbes);
    const auto probeLine = FTargets.find(QString::fromLatin1(kProbeLine));
    const double probeLimit = probeLine == FTargets.end() ? 0 : probeLine->second;
    // Slow only when a probe target exists and the probes' median exceeds it; without a target, no
    // figure is held back for the core's speed.
    const bool slow = probeLimit > 0 && probe.median > probeLimit;
    Print(QStringLiteral("  the core's speed: %1 ms of work (median of %2 probes; %3 to %4), %5")
              .arg(Number(probe.median))
              .arg(probe.rounds)
              .arg(Number(FProbes.empty() ? 0 : *std::min_element(FProbes.begin(), FProbes.end())),
                   Number(FProbes.empty() ? 0 : *std::max_element(FProbes.begin(), FProbes.end())),
                   probeLimit <= 0 ? QStringLiteral("no target")
                   : slow          ? QStringLiteral("SLOWER than its target %1").arg(Number(probeLimit))
                                   : QStringLiteral("at most %1").arg(Number(probeLimit))));
    if (record.isOpen())
        record.write(QStringLiteral("%1\t%2\t%3\t%4\t%5\tok\tat-most\t0\tthe core's speed: ms of a fixed work\n")
                         .arg(QString::fromLatin1(kProbeLine))
                         .arg(probe.median, 0, 'g', 6)
                         .arg(probe.low, 0, 'g', 6)
                         .arg(probe.high, 0, 'g', 6)
                         .arg(probe.rounds)
                         .toUtf8());
    // The cores the targets were set on: times move with them.
    const auto setOnLine = FTargets.find(QString::fromLatin1(kCoresLine));
    const int setOn = setOnLine == FTargets.end() ? 0 : int(setOnLine->second);
    for (const Entry& e : FFigures) {
        const Figure& f = e.figure;
        const Spread s = e.Result();
        const bool timed = f.kind != Kind::Amount;
        const bool wall = f.kind == Kind::Wall || f.kind == Kind::WallRatio;
        // Why the machine does not let the figure be judged (state for the record, and words).
        QString state = QStringLiteral("ok"), why;
        // The first reason that applies wins, in this order: FNothing, no rounds, too few cores,
        // noise, a slow core, a busy machine or busy cores, and targets set on another number of
        // cores.
        if (!FNothing.isEmpty())
            state = QStringLiteral("arguments"), why = FNothing;
        else if (e.rounds.empty())
            state = QStringLiteral("unmeasured"), why = QStringLiteral("not measured");
        else if (f.cores > cores)
            state = QStringLiteral("few-cores"),
            why = QStringLiteral("needs %1 cores, may use %2").arg(f.cores).arg(cores);
        else if (timed && !s.steady)
            state = QStringLiteral("noisy"),
            why = QStringLiteral("machine too noisy: %1 disagree by more than %2 %")
                      .arg(e.Best() ? QStringLiteral("the halves of the rounds") : QStringLiteral("rounds"))
                      .arg(kSteady * 100, 0, 'f', 0);
        else if ((f.kind == Kind::Cpu || f.kind == Kind::Wall) && slow)
            state = QStringLiteral("slow"),
            why = QStringLiteral("machine slower than when its target was set: the core's speed %1 ms, at most %2")
                      .arg(Number(probe.median), Number(probeLimit));
        else if ((f.kind == Kind::Cpu || f.kind == Kind::Wall) && machine > kQuiet)
            state = QStringLiteral("busy"),
            why = QStringLiteral("machine not quiet: other work took %1 cores").arg(Number(machine));
        else if (f.kind == Kind::CpuRatio && ourCores > kShared * cores)
            state = QStringLiteral("busy"),
            why = QStringLiteral("its cores not free: other work took %1 of %2").arg(Number(ourCores)).arg(cores);
        else if (wall && cores - ourCores < f.cores - 0.1)
            state = QStringLiteral("busy"),
            why =
                QStringLiteral("its %1 cores not free: other work took %2 of ours").arg(f.cores).arg(Number(ourCores));
        else if (timed && setOn > 0 && setOn != GivenCores())
            // Measured well, though not on the targets' cores: scripts/bench.sh calibrate takes it.
            state = QStringLiteral("other-cores"),
            why = QStringLiteral("its target was set on %1 cores, this run was given %2").arg(setOn).arg(GivenCores());
        double limit = 0;
        const auto target = FTargets.find(f.name);
        // A required figure can only be tightened by the file: with required at most 1000, a file
        // target of 900 gives 900, while 1200 still gives 1000. Without a file entry, required
        // alone counts.
        if (target != FTargets.end())
            limit = f.required > 0
                        ? (f.atMost ? std::min(target->second, f.required) : std::max(target->second, f.required))
                        : target->second;
        else
            limit = f.required;
        // A limit of zero or below means there is no target, so the figure is not judged.
        if (why.isEmpty() && limit <= 0)
            why = QStringLiteral("no target set");
        QString verdict;
        if (!why.isEmpty()) {
            verdict = QStringLiteral("NOT JUDGED, ") + why;
            notJudged = true;
        } else {
            // With noWorse, a figure also passes when the far end of its spread reaches the limit,
            // or when its median is within kNoWorse of it; with an at-most limit of 100 and a
            // kNoWorse of 0.05, a median of 104 would pass.
            const bool met = f.atMost ? s.median <= limit
                                            || (f.noWorse && (s.low <= limit || s.median <= limit * (1 + kNoWorse)))
                                      : s.median >= limit
                                            || (f.noWorse && (s.high >= limit || s.median >= limit * (1 - kNoWorse)));
            verdict = met ? QStringLiteral("met") : QStringLiteral("MISSED");
            missed = missed || !met;
        }
        const QString unit = f.unit.isEmpty() ? QString() : u' ' + f.unit;
        const QString figure = e.rounds.empty() ? QStringLiteral("-")
                               : !timed         ? Number(s.median) + unit
                               : e.Best()       ? QStringLiteral("%1%2 (best of %5 rounds; halves %3 and %4)")
                                                .arg(Number(s.median), unit, Number(s.low), Number(s.high))
                                                .arg(s.rounds)
                                          : QStringLiteral("%1%2 (median of %5 rounds; %3 to %4)")
                                                .arg(Number(s.median), unit, Number(s.low), Number(s.high))
                                                .arg(s.rounds);
        const QString bound = limit > 0 ? QStringLiteral("%1 %2").arg(
                                  f.atMost ? QStringLiteral("at most") : QStringLiteral("at least"), Number(limit))
                                        : QStringLiteral("no target");
        Print(QStringLiteral("  %1: %2\n      %3, %4: %5").arg(f.name, f.what, figure, bound, verdict));
        if (record.isOpen())
            record.write(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9\n")
                             .arg(f.name)
                             .arg(s.median, 0, 'g', 6)
                             .arg(s.low, 0, 'g', 6)
                             .arg(s.high, 0, 'g', 6)
                             .arg(s.rounds)
                             .arg(state, f.atMost ? QStringLiteral("at-most") : QStringLiteral("at-least"))
                             .arg(f.required, 0, 'g', 6)
                             .arg(f.what + unit)
                             .toUtf8());
    }
    // A failure outranks a miss, and a miss outranks a figure left unjudged.
    const int status = FFailed ? kFailed : missed ? kMissed : notJudged ? kNotJudged : kMet;
    Print(status == kMet      ? QStringLiteral("every target met")
          : status == kMissed ? QStringLiteral("a target was MISSED")
          : status == kFailed ? QStringLiteral("the benchmark FAILED")
                              : QStringLiteral("NOT JUDGED: a target could not be judged on this machine now "
                                               "(exit status %1; see README, Benchmarks)")
                                    .arg(int(kNotJudged)));
    return status;
}

void RunRounds(Judge& judge, int least, int most, const std::function<bool(int)>& round)
{
    // Rounds stop when a round returns false, or once least rounds have run and Steady holds; most
    // caps the count. A probe follows each completed round, so the probe median in Finish spans
    // the whole run.
    for (int r = 0; r < most; ++r) {
        if (!round(r))
            return;
        judge.Probe();
        if (r + 1 >= least && judge.Steady())
            return;
    }
}

} // namespace bench
