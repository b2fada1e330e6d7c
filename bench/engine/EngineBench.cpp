// Generation and PDF of the four-column list report (and of the grouped one) over an SQLite
// company database read through the SQLite ODBC driver, against a program that reads the same
// rows through Qt's own SQLite driver and draws the same texts on as many pages with Qt's PDF
// writer on one thread (the baseline). Every side runs in a process of its own, with the heap
// settings the program sets; the sides take turns at going first; a ratio is that of each
// side's best round (BenchJudge.h), rounds added until the halves of the rounds agree.
//
//   bench_engine [rows] [rounds]         the comparison (default 100000 rows, at least 5
//                                        rounds), the time to the first page in the preview,
//                                        and ten times the rows
//   bench_engine --side NAME DB OUT      one side in this process; prints its wall and processor
//                                        time, peak memory, pages and the file's size
//
// Sides: sqlite, sqlite-grouped (the baseline, held to the first core this process may use);
// engine, engine-grouped (the report with its ODBC data set, generated and written as PDF while
// generation goes on, as many writers as the program chooses, on every core it may use);
// engine-one-core (held to the baseline's core), engine-two-cores (held to two cores);
// export-two-cores (the PDF of the report generated before, as the preview exports it: its time
// alone); -one-writer, -four-writers (that many writers instead of the program's choice);
// preview (time until the first page shows in the preview window).
#include "BenchData.h"
#include "BenchJudge.h"
#include "BenchReport.h"
#include "engine/generation/QRGenerator.h"
#include "engine/model/QuickRep.h"
#include "engine/output/QRExport.h"
#include "engine/output/QRPageRenderer.h"
#include "engine/output/QRPreview.h"
#include "platform/HeapSettings.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QScrollArea>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

namespace {

constexpr double kPx = 96.0 / 25.4;

using bench::kLefts;

// Reads the rows through plain Qt SQL and draws the same texts on the same pages, with no engine.
int Baseline(const QString& driver, const QString& db, const QString& pdf, bool grouped)
{
    QSqlDatabase connection = QSqlDatabase::addDatabase(driver, QStringLiteral("baseline"));
    connection.setDatabaseName(driver == QLatin1String("QODBC") ? QStringLiteral("Driver=SQLite3;Database=") + db : db);
    if (!connection.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(connection.lastError().text()));
        std::exit(1);
    }
    QSqlQuery q(connection);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT NAME, CITY, CODE, NOTE, CAT, AMOUNT FROM T ORDER BY ID"))) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        std::exit(1);
    }
    QPdfWriter writer(pdf);
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QSizeF(210, 297), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    const double k = writer.resolution() / 96.0;
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(10 * k * 96.0 / writer.logicalDpiY());
    font.setHintingPreference(QFont::PreferNoHinting);
    painter.setFont(font);
    const double ascent = QFontMetricsF(font, &writer).ascent();
    const double left = 10 * kPx, top = 10 * kPx, bottom = (297 - 10) * kPx;
    int pageNo = 1;
    double y = top;
    const auto text = [&](double x, double yy, const QString& s) {
        painter.drawText(QPointF(x * k, yy * k + ascent), s);
    };
    const auto header = [&] {
        text(left, top + 2, QStringLiteral("Strona %1").arg(pageNo));
        y = top + 24;
    };
    const auto line = [&](const std::function<void()>& draw) {
        if (y + 22 > bottom + 0.01) {
            writer.newPage();
            ++pageNo;
            header();
        }
        draw();
        y += 22;
    };
    header();
    QVariant lastCat;
    double groupSum = 0, total = 0;
    while (q.next()) {
        const QVariant cat = q.value(4);
        const double amount = q.value(5).toDouble();
        if (grouped && cat != lastCat) {
            if (lastCat.isValid())
                line([&] { text(left + 480, y + 2, QString::number(groupSum, 'f', 2)); });
            groupSum = 0;
            lastCat = cat;
            line([&] { text(left, y + 2, QStringLiteral("Grupa ") + cat.toString()); });
        }
        groupSum += amount;
        total += amount;
        line([&] {
            for (int i = 0; i < 4; ++i)
                text(left + kLefts[i], y + 2, q.value(i).toString());
        });
    }
    if (grouped) {
        line([&] { text(left + 480, y + 2, QString::number(groupSum, 'f', 2)); });
        line([&] { text(left, y + 2, QString::number(total, 'f', 2)); });
    }
    painter.end();
    return pageNo;
}

int Engine(const QString& db, const QString& pdf, bool grouped, int writers)
{
    auto report = bench::BuildReport<TQuickRep>(db, grouped);
    TQRGenerator generator(*report);
    GenerateToPdf(generator, pdf, writers);
    return generator.PagesDone();
}

// Milliseconds from asking for the preview until its first page is painted (the painting itself
// measured on the side and added); then the window is closed, which stops generation.
int FirstPage(const QString& db, qint64& ms)
{
    struct Watch : QObject {
        QElapsedTimer timer;
        qint64 ms = -1;
        int pages = 0;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (ms >= 0 || e->type() != QEvent::Paint || !o->isWidgetType())
                return false;
            auto* window = qobject_cast<TQRPreviewWindow*>(static_cast<QWidget*>(o)->window());
            auto* scroll = window ? window->findChild<QScrollArea*>() : nullptr;
            if (!scroll || scroll->widget() != o || window->PageCount() == 0)
                return false;
            const qint64 reached = timer.elapsed();
            QElapsedTimer paint;
            paint.start();
            QImage image(static_cast<QWidget*>(o)->size(), QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            TQRPageRenderer(window->Report(), painter, window->Zoom() / 100.0).DrawPage(window->Report().Page(0));
            ms = reached + paint.elapsed();
            pages = window->PageCount();
            QTimer::singleShot(0, window, &QDialog::reject);
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    watch.timer.start();
    auto report = bench::BuildReport<TQuickRep>(db, false);
    PreviewReport(*report);
    qApp->removeEventFilter(&watch);
    ms = watch.ms;
    return watch.pages;
}

int RunSide(const QString& side, const QString& db, const QString& out)
{
    // The baseline and the one-core sides share the first core.
    const int cores = side.startsWith(QLatin1String("sqlite")) || side.contains(QLatin1String("-one-core")) ? 1
                      : side.contains(QLatin1String("-two-cores"))                                          ? 2
                                                                                                            : 0;
    if (cores > 0 && (bench::Cores() < cores || !bench::HoldToCores(cores)))
        return 2;
    const int writers = side.contains(QLatin1String("-one-writer"))     ? 1
                        : side.contains(QLatin1String("-four-writers")) ? 4
                                                                        : 0;
    QElapsedTimer timer;
    timer.start();
    int pages = 0;
    qint64 ms = -1;
    long long cpuBefore = 0;
    const bool grouped = side.contains(QLatin1String("grouped"));
    if (side.startsWith(QLatin1String("engine")))
        pages = Engine(db, out, grouped, writers);
    else if (side.startsWith(QLatin1String("export"))) {
        // The PDF of a finished report alone, as the preview exports it.
        auto report = bench::BuildReport<TQuickRep>(db, grouped);
        const auto prepared = PrepareReport(*report);
        cpuBefore = bench::ProcessCpuMs();
        timer.restart();
        ExportToPdf(*prepared, out, writers);
        pages = prepared->PageCount();
    } else if (side.startsWith(QLatin1String("sqlite")))
        pages = Baseline(QStringLiteral("QSQLITE"), db, out, grouped);
    else if (side == QLatin1String("preview"))
        pages = FirstPage(db, ms);
    else
        return 2;
    if (ms < 0)
        ms = timer.elapsed();
    std::printf("ms=%lld cpu=%lld peak=%ld pages=%d bytes=%lld\n", ms, bench::ProcessCpuMs() - cpuBefore,
                bench::PeakMB(), pages, out.isEmpty() ? 0LL : qint64(QFileInfo(out).size()));
    return 0;
}

struct Result {
    qint64 ms = 0, cpu = 0, bytes = 0;
    long peak = 0;
    int pages = 0;
};

// One side in a process of its own; nothing when it failed.
std::optional<Result> Spawn(const QString& side, const QString& db, const QString& out)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--side"), side, db, out});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "side %s failed: %s\n", qPrintable(side), p.readAllStandardError().constData());
        return std::nullopt;
    }
    Result r;
    const QByteArray line = p.readAllStandardOutput().trimmed();
    std::sscanf(line.constData(), "ms=%lld cpu=%lld peak=%ld pages=%d bytes=%lld", &r.ms, &r.cpu, &r.peak, &r.pages,
                &r.bytes);
    if (!out.isEmpty())
        QFile::remove(out);
    return r;
}

// Runs the sides once, each round in another order; false (and the judge told) when one
// failed or drew another number of pages than the first.
bool Round(bench::Judge& judge, int round, const QStringList& sides, const QString& db, const QString& dir,
           std::map<QString, Result>& got)
{
    QStringList order = sides;
    std::rotate(order.begin(), order.begin() + round % int(order.size()), order.end());
    QString line = QStringLiteral("  round %1:").arg(round + 1);
    for (const QString& side : order) {
        const std::optional<Result> r = Spawn(
            side, db, side == QLatin1String("preview") ? QString() : dir + u'/' + side + QStringLiteral(".pdf"));
        if (!r) {
            judge.Fail(QStringLiteral("side %1 failed").arg(side));
            return false;
        }
        got[side] = *r;
    }
    for (const QString& side : sides) {
        const Result& r = got[side];
        line += QStringLiteral(" %1 %2/%3").arg(side).arg(r.ms).arg(r.cpu);
        // Every side draws the pages of its baseline.
        const QString baseline = side.contains(QLatin1String("grouped")) ? QStringLiteral("sqlite-grouped")
                                                                         : QStringLiteral("sqlite");
        if (side != QLatin1String("preview") && got.count(baseline) && r.pages != got[baseline].pages) {
            judge.Fail(QStringLiteral("%1 drew %2 pages, %3 %4")
                           .arg(side)
                           .arg(r.pages)
                           .arg(baseline)
                           .arg(got[baseline].pages));
            return false;
        }
    }
    std::printf("%s (ms wall/processor)\n", qPrintable(line));
    std::fflush(stdout);
    return true;
}

double Ratio(double a, double b)
{
    return a / std::max(1.0, b);
}

} // namespace

int main(int argc, char** argv)
{
    // Every side sets the allocator as the program does, before anything else.
    platform::KeepFreedMemory();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 5 && args[1] == QLatin1String("--side"))
        return RunSide(args[2], args[3], args[4]);

    const int rows = args.size() > 1 ? args[1].toInt() : 100000;
    const int least = args.size() > 2 ? args[2].toInt() : 5;
    using bench::Kind;
    bench::Judge judge(QStringLiteral("bench_engine"));
    if (rows != 100000)
        judge.JudgeNothing(QStringLiteral("the targets are for 100000 rows"));
    const QString k = QStringLiteral("%1 rows").arg(rows);
    // clang-format off
    judge.Declare({"engine.cpu_ratio",               "processor time, engine / baseline",                        Kind::CpuRatio,  true, 0.5});
    judge.Declare({"engine.cpu_per_1000_rows",       "engine's processor time per 1,000 rows",                   Kind::Cpu,       true, 0, 1, "ms"});
    judge.Declare({"engine.wall_ratio",              "wall time, engine / baseline",                             Kind::WallRatio, true, 0, 2});
    judge.Declare({"engine.one_core.wall_ratio",     "wall time held to one core, engine / baseline",            Kind::WallRatio, true, 1.0});
    judge.Declare({"engine.two_cores.wall_vs_one",   "wall time on two cores, the program's writers / one (no slower)", Kind::WallRatio, true, 1.0, 2, {}, true});
    judge.Declare({"engine.two_cores.cpu_vs_one",    "processor time on two cores, the program's writers / one", Kind::CpuRatio,  true, 1.2, 2});
    judge.Declare({"engine.export.two_cores.wall_vs_one", "a finished report's PDF on two cores, wall time, the program's writers / one (no slower)", Kind::WallRatio, true, 1.0, 2, {}, true});
    judge.Declare({"engine.export.two_cores.cpu_vs_one", "a finished report's PDF on two cores, processor time, the program's writers / one", Kind::CpuRatio, true, 1.2, 2});
    judge.Declare({"engine.four_writers.pdf_size",   "PDF of four writers / of one writer",                      Kind::Amount,    true, 1.02});
    judge.Declare({"engine.grouped.cpu_ratio",       "grouped report, processor time, engine / baseline",        Kind::CpuRatio,  true, 1.0});
    judge.Declare({"engine.grouped.wall_ratio",      "grouped report, wall time, engine / baseline",             Kind::WallRatio, true, 0, 2});
    judge.Declare({"engine.preview.first_page",      "first page in the preview",                                Kind::Wall,      true, 200, 2, "ms"});
    judge.Declare({"engine.million.peak",            "peak memory with ten times the rows",                      Kind::Amount,    true, 100, 1, "MB"});
    judge.Declare({"engine.million.cpu_ratio",       "ten times the rows, processor time, engine / baseline",    Kind::CpuRatio,  true, 0.5});
    // clang-format on
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bench-%1.db").arg(rows));
    CreateBenchTable(db, rows);
    std::printf("%s; the baseline and the one-core sides on core %s; figures are the best rounds of processes of their "
                "own\n\nList report, grouped report and the first page in the preview, generated and written "
                "as PDF:\n",
                qPrintable(k), qPrintable(bench::CoreList(1)));
    QStringList sides = {"engine", "sqlite", "engine-one-core", "engine-grouped", "sqlite-grouped", "preview"};
    if (bench::Cores() >= 2)
        sides << "engine-two-cores"
              << "engine-two-cores-one-writer"
              << "export-two-cores"
              << "export-two-cores-one-writer";
    std::map<QString, Result> got;
    bench::RunRounds(judge, least, 3 * least, [&](int round) {
        if (!Round(judge, round, sides, db, dir.path(), got))
            return false;
        // Ratios of sides: each side's best round (BenchJudge.h).
        const auto sides = [&](const char* name, const char* side, const char* base, qint64 Result::*field) {
            judge.AddSides(name, double(got[side].*field), double(std::max<qint64>(1, got[base].*field)));
        };
        sides("engine.cpu_ratio", "engine", "sqlite", &Result::cpu);
        judge.Add("engine.cpu_per_1000_rows", got["engine"].cpu * 1000.0 / rows);
        sides("engine.wall_ratio", "engine", "sqlite", &Result::ms);
        sides("engine.one_core.wall_ratio", "engine-one-core", "sqlite", &Result::ms);
        sides("engine.grouped.cpu_ratio", "engine-grouped", "sqlite-grouped", &Result::cpu);
        sides("engine.grouped.wall_ratio", "engine-grouped", "sqlite-grouped", &Result::ms);
        judge.Add("engine.preview.first_page", double(got["preview"].ms));
        if (got.count("engine-two-cores")) {
            sides("engine.two_cores.wall_vs_one", "engine-two-cores", "engine-two-cores-one-writer", &Result::ms);
            sides("engine.two_cores.cpu_vs_one", "engine-two-cores", "engine-two-cores-one-writer", &Result::cpu);
            sides("engine.export.two_cores.wall_vs_one", "export-two-cores", "export-two-cores-one-writer",
                  &Result::ms);
            sides("engine.export.two_cores.cpu_vs_one", "export-two-cores", "export-two-cores-one-writer",
                  &Result::cpu);
        }
        return true;
    });
    // The file of four writers, once (its size does not move between rounds).
    if (const auto four = Spawn(QStringLiteral("engine-four-writers"), db, dir.filePath(QStringLiteral("four.pdf"))))
        judge.Add("engine.four_writers.pdf_size", Ratio(four->bytes, got["engine-one-core"].bytes));

    if (judge.Failed())
        return judge.Finish();
    // Ten times the rows: the engine and the baseline, in fewer rounds (each takes long).
    const QString big = dir.filePath(QStringLiteral("bench-%1.db").arg(rows * 10));
    CreateBenchTable(big, rows * 10);
    std::printf("\n%d rows:\n", rows * 10);
    bench::RunRounds(judge, 4, 8, [&](int round) {
        if (!Round(judge, round, {"engine", "sqlite"}, big, dir.path(), got))
            return false;
        judge.Add("engine.million.peak", double(got["engine"].peak));
        judge.AddSides("engine.million.cpu_ratio", double(got["engine"].cpu),
                       double(std::max<qint64>(1, got["sqlite"].cpu)));
        return true;
    });
    return judge.Finish();
}
