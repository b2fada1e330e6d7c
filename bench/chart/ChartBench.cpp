// A line chart of a million points: the time and peak memory of drawing it as the program does
// (thinned to what its pixels show), against the same chart drawn point by point, and against a
// process that only holds the points. Every side runs in a process of its own; the sides take
// turns at going first. The two pictures are compared column by column.
//
//   bench_chart [points] [rounds]         the comparison (default 1000000 points, at least 5 rounds)
//   bench_chart --side NAME POINTS PNG    one side in this process; prints its drawing's time,
//                                         CPU time and the process's peak memory
//
// Sides: hold (the chart and its points, nothing drawn), thinned (drawn as the program draws it),
// whole (every point drawn: the drawing before thinning; slow and large, so run once).
// Targets: the thinned drawing takes at most 1000 ms (the time "Anuluj" may wait) and its peak is
// at most 50 MB above holding the points; its picture reaches where the whole one does, within
// two pixels, in 99 % of the pixel columns. Every side is held to one core (the same for all);
// the figures are judged as BenchJudge.h says.
#include "BenchData.h"
#include "BenchJudge.h"
#include "engine/chart/QRChartRenderer.h"
#include "engine/model/QRBands.h"
#include "engine/model/QRChart.h"
#include "engine/model/QuickRep.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace {

const QSize kSize(600, 400);

// A report with a flat chart of one line: a random walk of `count` points.
std::unique_ptr<TQuickRep> LineChart(int count, TDBChart*& chart)
{
    auto report = std::make_unique<TQuickRep>();
    const auto add = [&](TComponent* c, const QString& name, TComponent* parent) {
        report->InsertComponent(c);
        c->SetName(name);
        c->SetParentComponent(parent);
    };
    auto* band = new TQRBand;
    add(band, QStringLiteral("Title"), report.get());
    band->SetBandType(QR::rbTitle);
    auto* control = new TQRChart;
    add(control, QStringLiteral("W"), band);
    control->SetBounds(0, 0, kSize.width(), kSize.height());
    chart = new TDBChart;
    add(chart, QStringLiteral("WChart"), control);
    chart->SetView3D(false);
    auto* line = new TLineSeries;
    add(line, QStringLiteral("Line"), nullptr);
    line->SetParentChart(chart);
    std::vector<TChartPoint> points(static_cast<size_t>(count));
    unsigned seed = 7;
    double y = 100;
    for (size_t i = 0; i < points.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        y += (static_cast<int>((seed >> 16) % 2001) - 1000) / 1000.0;
        points[i] = {double(i), y, 0, 0, {}, QR::clDefault};
    }
    line->SetPoints(std::move(points));
    return report;
}

int RunSide(const QString& side, int count, const QString& png)
{
    if (side != QLatin1String("hold") && side != QLatin1String("thinned") && side != QLatin1String("whole"))
        return 2;
    if (!bench::HoldToCores(1))
        return 2;
    TDBChart* chart = nullptr;
    const auto report = LineChart(count, chart);
    QElapsedTimer timer;
    const qint64 cpu = bench::ProcessCpuMs();
    timer.start();
    if (side != QLatin1String("hold")) {
        TChartDrawOptions options;
        options.thin = side == QLatin1String("thinned");
        const QPicture picture = ChartPicture(*chart, QSizeF(kSize), options);
        QImage image(kSize, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.drawPicture(0, 0, picture);
        p.end();
        image.save(png);
    }
    std::printf("ms=%lld cpu=%lld peak=%ld\n", timer.elapsed(), bench::ProcessCpuMs() - cpu, bench::PeakMB());
    return 0;
}

struct Result {
    qint64 ms = 0, cpu = 0;
    long peak = 0;
};

Result Spawn(const QString& side, int count, const QString& png)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--side"), side, QString::number(count), png});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "side %s failed: %s\n", qPrintable(side), p.readAllStandardError().constData());
        std::exit(bench::kFailed);
    }
    Result r;
    std::sscanf(p.readAllStandardOutput().trimmed().constData(), "ms=%lld cpu=%lld peak=%ld", &r.ms, &r.cpu, &r.peak);
    return r;
}

// For each pixel column, the first and last row tinted with the line's red (-1, -1: none).
std::vector<std::pair<int, int>> Envelope(const QImage& image)
{
    std::vector<std::pair<int, int>> columns(static_cast<size_t>(image.width()), {-1, -1});
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (const QColor c = image.pixelColor(x, y); c.red() - std::max(c.green(), c.blue()) > 40) {
                auto& [top, bottom] = columns[static_cast<size_t>(x)];
                top = top < 0 ? y : top;
                bottom = y;
            }
    return columns;
}

// Share of the inked columns where each picture reaches, about that column (it and its
// neighbours), within two pixels of where the other reaches.
double EnvelopeMatch(const QImage& a, const QImage& b)
{
    const auto one = Envelope(a), other = Envelope(b);
    const auto around = [](const std::vector<std::pair<int, int>>& lines, size_t i) {
        std::pair<int, int> reach{-1, -1};
        for (size_t k = i == 0 ? 0 : i - 1; k <= i + 1 && k < lines.size(); ++k)
            if (lines[k].first >= 0) {
                reach.first = reach.first < 0 ? lines[k].first : std::min(reach.first, lines[k].first);
                reach.second = std::max(reach.second, lines[k].second);
            }
        return reach;
    };
    const auto within = [](std::pair<int, int> at, std::pair<int, int> reach) {
        return at.first < 0 || (reach.first >= 0 && reach.first <= at.first + 2 && reach.second >= at.second - 2);
    };
    int inked = 0, same = 0;
    for (size_t i = 0; i < one.size(); ++i) {
        if (one[i].first < 0 && other[i].first < 0)
            continue;
        ++inked;
        same += within(one[i], around(other, i)) && within(other[i], around(one, i)) ? 1 : 0;
    }
    return inked == 0 ? 0 : double(same) / inked;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterChartKinds();
    const QStringList args = app.arguments();
    if (args.size() >= 5 && args[1] == QLatin1String("--side"))
        return RunSide(args[2], args[3].toInt(), args[4]);

    const int count = args.size() > 1 ? args[1].toInt() : 1'000'000;
    const int least = args.size() > 2 ? args[2].toInt() : 5;
    bench::Judge judge(QStringLiteral("bench_chart"));
    if (count != 1'000'000)
        judge.JudgeNothing(QStringLiteral("the targets are for 1000000 points"));
    using bench::Kind;
    // clang-format off
    judge.Declare({"chart.thinned.wall",  "thinned drawing, wall time",                     Kind::Wall,   true, 1000, 1, "ms"});
    judge.Declare({"chart.thinned.cpu",   "thinned drawing, processor time",                Kind::Cpu,    true, 1000, 1, "ms"});
    judge.Declare({"chart.thinned.extra", "thinned drawing's peak above holding the points", Kind::Amount, true, 50, 1, "MB"});
    judge.Declare({"chart.match",         "pixel columns reaching as the whole drawing's",   Kind::Amount, false, 0.99});
    // clang-format on
    QTemporaryDir dir;
    const QString thinnedPng = dir.filePath(QStringLiteral("thinned.png"));
    const QString wholePng = dir.filePath(QStringLiteral("whole.png"));
    std::printf("A line chart of %d points at %dx%d; every side in a process of its own on core %s\n", count,
                kSize.width(), kSize.height(), qPrintable(bench::CoreList(1)));
    bench::RunRounds(judge, least, 3 * least, [&](int round) {
        // The sides take turns at going first.
        const bool holdFirst = round % 2 == 0;
        const Result first = Spawn(holdFirst ? QStringLiteral("hold") : QStringLiteral("thinned"), count, thinnedPng);
        const Result second = Spawn(holdFirst ? QStringLiteral("thinned") : QStringLiteral("hold"), count, thinnedPng);
        const Result& hold = holdFirst ? first : second;
        const Result& thinned = holdFirst ? second : first;
        judge.Add("chart.thinned.wall", double(thinned.ms));
        judge.Add("chart.thinned.cpu", double(thinned.cpu));
        judge.Add("chart.thinned.extra", double(thinned.peak - hold.peak));
        std::printf("  round %d: thinned drawing %lld ms (CPU %lld ms), peak %ld MB; holding the points %ld MB\n",
                    round + 1, thinned.ms, thinned.cpu, thinned.peak, hold.peak);
        std::fflush(stdout);
        return true;
    });
    const Result whole = Spawn(QStringLiteral("whole"), count, wholePng);
    const double match = EnvelopeMatch(QImage(thinnedPng), QImage(wholePng));
    judge.Add("chart.match", match);
    std::printf("  whole drawing (once): %lld ms (CPU %lld ms), peak %ld MB, %.1f times the thinned; columns "
                "reaching alike %.1f %%\n",
                whole.ms, whole.cpu, whole.peak,
                double(whole.ms) / std::max(1.0, Median(judge.Rounds("chart.thinned.wall"))), match * 100);
    return judge.Finish();
}
