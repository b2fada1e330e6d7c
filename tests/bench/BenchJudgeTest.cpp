#include "BenchJudge.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using bench::Kind;

namespace {

// A judge whose targets are `targets` (lines of bench/targets.txt).
class JudgeWith {
public:
    explicit JudgeWith(const QByteArray& targets)
    {
        QFile f(FDir.filePath(QStringLiteral("targets.txt")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(targets);
        f.close();
        qputenv("TOLVIDAR_BENCH_TARGETS", f.fileName().toLocal8Bit());
        qunsetenv("TOLVIDAR_BENCH_RECORD");
        FJudge = std::make_unique<bench::Judge>(QStringLiteral("bench_test"));
        qunsetenv("TOLVIDAR_BENCH_TARGETS");
    }
    bench::Judge& operator*() { return *FJudge; }
    bench::Judge* operator->() { return FJudge.get(); }

private:
    QTemporaryDir FDir;
    std::unique_ptr<bench::Judge> FJudge;
};

} // namespace

TEST(BenchSpread, RoundsAgreeOnlyWhenTheMiddleOfThemIsNarrow)
{
    // Nine rounds within 3 %: steady, whatever one round far off says.
    EXPECT_TRUE(bench::SpreadOf({100, 101, 99, 102, 98, 100, 101, 99, 100}).steady);
    EXPECT_TRUE(bench::SpreadOf({100, 101, 99, 102, 98, 100, 101, 99, 180}).steady);
    EXPECT_DOUBLE_EQ(bench::SpreadOf({100, 101, 99, 102, 98, 100, 101, 99, 180}).median, 100);
    // A ratio that came out 0.69 in one run and 1.13 in the next is noise, not a figure.
    EXPECT_FALSE(bench::SpreadOf({0.69, 1.13, 0.74, 1.02, 0.88, 1.2, 0.71, 0.95, 1.1}).steady);
    // Too few rounds to say.
    EXPECT_FALSE(bench::SpreadOf({100, 100, 100}).steady);
}

TEST(BenchSpread, ACostIsItsBestRoundOnceBothHalvesOfTheRoundsReachIt)
{
    // A core that other guests share runs at two speeds, at random: the fast one is the cost.
    const std::vector<double> twoSpeeds = {2740, 4100, 2755, 3960, 4200, 2746, 3170, 2767, 4160, 2745};
    const bench::Spread s = bench::BestOf(twoSpeeds, true);
    EXPECT_TRUE(s.steady);
    EXPECT_DOUBLE_EQ(s.median, 2740);
    // One half that never met the fast speed: the two runs it stands for would not agree.
    std::vector<double> oneHalfSlow = twoSpeeds;
    for (int r = 0; r < int(oneHalfSlow.size()); ++r)
        if (bench::HalfOf(r) == 1)
            oneHalfSlow[size_t(r)] += 1200;
    EXPECT_FALSE(bench::BestOf(oneHalfSlow, true).steady);
    // A rate's best is its greatest; five rounds are too few to say.
    EXPECT_DOUBLE_EQ(bench::BestOf({80, 79, 81, 80, 78, 80}, false).median, 81);
    EXPECT_FALSE(bench::BestOf({80, 79, 81, 80, 78}, false).steady);
}

TEST(BenchSpread, ARatioOfSidesIsTheRatioOfTheirBestRoundsNotTheBestRatioOfARound)
{
    // The round where the engine met the fast speed and the baseline the slow one gives 0.25; the
    // figure is the cost of each at its best: 0.5.
    const std::vector<double> engine = {1000, 1500, 1000, 1500, 1000, 1500, 1000, 1500};
    const std::vector<double> baseline = {4000, 2000, 3000, 2000, 2000, 3000, 2000, 3000};
    const bench::Spread s = bench::BestOf(engine, baseline);
    EXPECT_DOUBLE_EQ(s.median, 0.5);
    EXPECT_TRUE(s.steady);
    // Judged as such: a requirement of 0.45 is missed, though a round's ratio met it (an amount,
    // so that the machine's other work does not keep it from being judged).
    JudgeWith judge("");
    judge->Declare({"t.ratio", "ratio", Kind::Amount, true, 0.45});
    for (size_t r = 0; r < engine.size(); ++r)
        judge->AddSides("t.ratio", engine[r], baseline[r]);
    EXPECT_EQ(judge->Finish(), bench::kMissed);
}

TEST(BenchJudge, StatusSaysMetMissedFailedOrNotJudged)
{
    const std::vector<double> steady = {1.0, 1.01, 0.99, 1.0, 1.02, 0.98, 1.0, 1.01, 0.99};
    const std::vector<double> noisy = {0.69, 1.13, 0.74, 1.02, 0.88, 1.2, 0.71, 0.95, 1.1};
    const struct {
        const char* what;
        QByteArray targets;
        bench::Figure figure;
        std::vector<double> rounds;
        int status;
    } cases[] = {
        {"within its requirement", "", {"t.size", "size", Kind::Amount, true, 1.0}, {0.9}, bench::kMet},
        {"beyond its requirement", "", {"t.size", "size", Kind::Amount, true, 1.0}, {1.1}, bench::kMissed},
        {"beyond its calibrated target",
         "t.size 0.8 # 0.62\n",
         {"t.size", "size", Kind::Amount, true, 1.0},
         {0.9},
         bench::kMissed},
        {"a target never loosens the requirement",
         "t.size 2\n",
         {"t.size", "size", Kind::Amount, true, 1.0},
         {1.1},
         bench::kMissed},
        {"at least its target", "t.rate 80\n", {"t.rate", "rate", Kind::Amount, false}, {70}, bench::kMissed},
        {"no target at all", "", {"t.size", "size", Kind::Amount, true}, {0.9}, bench::kNotJudged},
        // "No slower" than the same work: within what two runs of one side may differ by.
        {"no slower, within the resolution",
         "",
         {"t.same", "same", Kind::Amount, true, 1.0, 1, {}, true},
         {1.04},
         bench::kMet},
        {"no slower, beyond it", "", {"t.same", "same", Kind::Amount, true, 1.0, 1, {}, true}, {1.08}, bench::kMissed},
        // Noise is not judged, even where the median would miss.
        {"noisy rounds", "t.ratio 0.5\n", {"t.ratio", "ratio", Kind::CpuRatio, true, 0.5}, noisy, bench::kNotJudged},
        {"set on other cores",
         QByteArray("machine.cores ") + QByteArray::number(bench::GivenCores() + 1) + "\nt.ratio 2\n",
         {"t.ratio", "ratio", Kind::CpuRatio, true},
         steady,
         bench::kNotJudged},
        {"needs more cores than it may use",
         "",
         {"t.wall", "wall", Kind::WallRatio, true, 2, bench::Cores() + 1},
         steady,
         bench::kNotJudged},
        {"never measured", "", {"t.size", "size", Kind::Amount, true, 1.0}, {}, bench::kNotJudged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JudgeWith judge(c.targets);
        judge->Declare(c.figure);
        for (const double v : c.rounds)
            judge->Add(c.figure.name, v);
        EXPECT_EQ(judge->Finish(), c.status);
    }
}

TEST(BenchJudge, AMissOrAFailureIsNotHiddenByAFigureNotJudged)
{
    JudgeWith judge("");
    judge->Declare({"t.size", "size", Kind::Amount, true, 1.0});
    judge->Declare({"t.other", "other", Kind::Amount, true});
    judge->Add("t.size", 1.5);
    judge->Add("t.other", 1);
    EXPECT_EQ(judge->Finish(), bench::kMissed);
    judge->Fail(QStringLiteral("a side failed"));
    EXPECT_EQ(judge->Finish(), bench::kFailed);
}
