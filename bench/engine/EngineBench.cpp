// Generation and PDF of the four-column list report (and of the grouped one) over an SQLite
// company database read through the SQLite ODBC driver, against a program that reads the same
// rows through Qt's own SQLite driver and draws the same texts on as many pages with Qt's PDF
// writer on one thread. Every side runs in a process of its own; the sides take turns at going
// first; each round's ratios are taken side by side, and the medians of the rounds judged.
//
//   bench_engine [rows] [pairs]          the comparison (default 100000 rows, 5 rounds), the time
//                                        to the first page in the preview, and peak memory with
//                                        ten times the rows; exits 1 when a target is missed
//   bench_engine --side NAME DB OUT      one side in this process; prints its wall and processor
//                                        time, peak memory, pages and the file's size
//
// Sides: engine, engine-grouped (the report with its ODBC data set, generated and written as PDF
// while generation goes on, by as many writers as the machine has cores, up to four: the program
// as users start it, its allocator set as the program sets it, no GLIBC_TUNABLES);
// engine-tunables (the same with GLIBC_TUNABLES keeping the heap, as the baseline runs);
// engine-one-core, engine-two-cores (the same held to one or two cores); sqlite, sqlite-grouped,
// sqlite-one-core (the baseline, with GLIBC_TUNABLES keeping its heap: glibc would otherwise give
// its main thread's heap back at every PDF page, which on a virtual machine makes it twice as
// slow); preview (time until the first page shows in the preview window).
//
// Targets, list report: processor time (user + system, every thread) no more than the
// baseline's; wall time no more than half the baseline's when four cores are free (judged only
// then); held to one core, wall time no more than the baseline's held to the same core; the PDF
// of several writers no more than 2 % larger than the one of a single writer; the program as
// users start it no slower than with GLIBC_TUNABLES (processor time within 10 %). First page in
// the preview under 200 ms (judged with two cores free); ten times the rows under 100 MB.
#include "BenchData.h"
#include "BenchMachine.h"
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

int Engine(const QString& db, const QString& pdf, bool grouped)
{
    auto report = bench::BuildReport<TQuickRep>(db, grouped);
    TQRGenerator generator(*report);
    GenerateToPdf(generator, pdf);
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

bool IsEngineSide(const char* side)
{
    return std::strncmp(side, "engine", 6) == 0 || std::strcmp(side, "preview") == 0;
}

int RunSide(const QString& side, const QString& db, const QString& out)
{
    if (side.endsWith(QLatin1String("-one-core")) && !bench::HoldToCores(1))
        return 2;
    if (side.endsWith(QLatin1String("-two-cores")) && !bench::HoldToCores(2))
        return 2;
    QElapsedTimer timer;
    timer.start();
    int pages = 0;
    qint64 ms = -1;
    const bool grouped = side.endsWith(QLatin1String("grouped"));
    if (side.startsWith(QLatin1String("engine")))
        pages = Engine(db, out, grouped);
    else if (side.startsWith(QLatin1String("sqlite")))
        pages = Baseline(QStringLiteral("QSQLITE"), db, out, grouped);
    else if (side == QLatin1String("preview"))
        pages = FirstPage(db, ms);
    else
        return 2;
    if (ms < 0)
        ms = timer.elapsed();
    std::printf("ms=%lld cpu=%lld peak=%ld pages=%d bytes=%lld\n", ms, bench::ProcessCpuMs(), bench::PeakMB(), pages,
                out.isEmpty() ? 0LL : qint64(QFileInfo(out).size()));
    return 0;
}

struct Result {
    qint64 ms = 0, cpu = 0, bytes = 0;
    long peak = 0;
    int pages = 0;
};

Result Spawn(const QString& side, const QString& db, const QString& out)
{
    QProcess p;
    // The engine runs as users start it; the baseline and engine-tunables keep their heap.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("GLIBC_TUNABLES"));
    if (!IsEngineSide(qPrintable(side)) || side == QLatin1String("engine-tunables"))
        env.insert(QStringLiteral("GLIBC_TUNABLES"),
                   QStringLiteral("glibc.malloc.trim_threshold=536870912:glibc.malloc.mmap_threshold=33554432"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--side"), side, db, out});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "side %s failed: %s\n", qPrintable(side), p.readAllStandardError().constData());
        std::exit(1);
    }
    Result r;
    const QByteArray line = p.readAllStandardOutput().trimmed();
    std::sscanf(line.constData(), "ms=%lld cpu=%lld peak=%ld pages=%d bytes=%lld", &r.ms, &r.cpu, &r.peak, &r.pages,
                &r.bytes);
    return r;
}

// Medians of the rounds, and the medians of the rounds' ratios against each side's reference.
struct Summary {
    std::map<QString, double> ms, cpu, bytes, wallRatio, cpuRatio;
    std::map<QString, long> peak;
};

// Runs the sides `rounds` times, each round in another order; a side's ratios are taken
// against its reference's run of the same round.
Summary Compare(const QString& title, const std::vector<std::pair<QString, QString>>& sides, const QString& db,
                const QString& dir, int rounds)
{
    std::map<QString, std::vector<double>> ms, cpu, bytes, wall, proc;
    Summary s;
    std::printf("\n%s\n", qPrintable(title));
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::pair<QString, QString>> order = sides;
        std::rotate(order.begin(), order.begin() + round % int(order.size()), order.end());
        std::map<QString, Result> got;
        for (const auto& [side, reference] : order)
            got[side] = Spawn(side, db, dir + QLatin1Char('/') + side + QStringLiteral(".pdf"));
        QString line = QStringLiteral("  round %1:").arg(round + 1);
        for (const auto& [side, reference] : sides) {
            const Result& r = got[side];
            ms[side].push_back(double(r.ms));
            cpu[side].push_back(double(r.cpu));
            bytes[side].push_back(double(r.bytes));
            s.peak[side] = std::max(s.peak[side], r.peak);
            line += QStringLiteral(" %1 %2/%3").arg(side).arg(r.ms).arg(r.cpu);
            if (!reference.isEmpty()) {
                wall[side].push_back(double(r.ms) / double(std::max<qint64>(1, got[reference].ms)));
                proc[side].push_back(double(r.cpu) / double(std::max<qint64>(1, got[reference].cpu)));
            }
        }
        std::printf("%s (ms wall/processor)\n", qPrintable(line));
        std::fflush(stdout);
    }
    for (const auto& [side, reference] : sides) {
        s.ms[side] = Median(ms[side]);
        s.cpu[side] = Median(cpu[side]);
        s.bytes[side] = Median(bytes[side]);
        std::printf("  %-17s median %6.0f ms wall, %6.0f ms processor, peak %4ld MB, %9.0f bytes\n", qPrintable(side),
                    s.ms[side], s.cpu[side], s.peak[side], s.bytes[side]);
    }
    for (const auto& [side, reference] : sides) {
        if (reference.isEmpty())
            continue;
        s.wallRatio[side] = Median(wall[side]);
        s.cpuRatio[side] = Median(proc[side]);
        const auto [pl, ph] = std::minmax_element(proc[side].begin(), proc[side].end());
        const auto [wl, wh] = std::minmax_element(wall[side].begin(), wall[side].end());
        std::printf("  %s / %s: processor %.2f (%.2f to %.2f), wall %.2f (%.2f to %.2f)\n", qPrintable(side),
                    qPrintable(reference), s.cpuRatio[side], *pl, *ph, s.wallRatio[side], *wl, *wh);
    }
    std::fflush(stdout);
    return s;
}

// Prints the target and whether it was met; false when it was judged and missed.
bool Judge(const char* target, double value, double limit, bool judged = true, const QString& why = QString())
{
    const bool met = value <= limit;
    std::printf("  %-62s %8.3f (at most %.3f): %s\n", target, value, limit,
                !judged ? qPrintable(QStringLiteral("not judged, ") + why)
                : met   ? "met"
                        : "MISSED");
    return !judged || met;
}

} // namespace

int main(int argc, char** argv)
{
    // The engine's sides set the allocator as the program does before anything else.
    if (argc >= 3 && std::strcmp(argv[1], "--side") == 0 && IsEngineSide(argv[2]))
        platform::KeepFreedMemory();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 5 && args[1] == QLatin1String("--side"))
        return RunSide(args[2], args[3], args[4]);

    const int rows = args.size() > 1 ? args[1].toInt() : 100000;
    const int rounds = args.size() > 2 ? args[2].toInt() : 5;
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bench-%1.db").arg(rows));
    CreateBenchTable(db, rows);
    std::printf("%d rows, %d rounds, %s; figures are medians of processes of their own\n", rows, rounds,
                qPrintable(bench::LoadText()));
    const double freeBefore = bench::FreeCores();
    const Summary list = Compare(QStringLiteral("List report, generate and PDF:"),
                                 {{"engine", "sqlite"},
                                  {"sqlite", ""},
                                  {"engine-one-core", "sqlite-one-core"},
                                  {"sqlite-one-core", ""},
                                  {"engine-tunables", "engine"},
                                  {"engine-two-cores", "sqlite"}},
                                 db, dir.path(), rounds);
    const double freeCores = std::min(freeBefore, bench::FreeCores());
    const QString load = bench::LoadText();
    Compare(QStringLiteral("Grouped report with sums, generate and PDF:"),
            {{"engine-grouped", "sqlite-grouped"}, {"sqlite-grouped", ""}}, db, dir.path(), rounds);

    std::vector<double> first;
    for (int i = 0; i < rounds; ++i)
        first.push_back(double(Spawn(QStringLiteral("preview"), db, QString()).ms));
    std::printf("\nTime to the first page in the preview: median %.0f ms (lowest %.0f, highest %.0f)\n", Median(first),
                *std::min_element(first.begin(), first.end()), *std::max_element(first.begin(), first.end()));
    const double previewFree = bench::FreeCores();

    const QString big = dir.filePath(QStringLiteral("bench-%1.db").arg(rows * 10));
    CreateBenchTable(big, rows * 10);
    const Result engine = Spawn(QStringLiteral("engine"), big, dir.filePath(QStringLiteral("big.pdf")));
    QFile::remove(dir.filePath(QStringLiteral("big.pdf")));
    const Result baseline = Spawn(QStringLiteral("sqlite"), big, dir.filePath(QStringLiteral("big.pdf")));
    std::printf("\n%d rows: engine peak %ld MB (%lld ms, %lld ms processor, %d pages); baseline peak %ld MB (%lld ms, "
                "%lld ms processor)\n",
                rows * 10, engine.peak, engine.ms, engine.cpu, engine.pages, baseline.peak, baseline.ms, baseline.cpu);

    std::printf("\nTargets (list report, %d rows; %s while it ran):\n", rows, qPrintable(load));
    bool ok = true;
    ok = Judge("processor time, engine / baseline", list.cpuRatio.at("engine"), 1.0) && ok;
    ok = Judge("wall time, engine / baseline (four cores free)", list.wallRatio.at("engine"), 0.5, freeCores >= 4,
               QStringLiteral("%1 cores free").arg(freeCores, 0, 'f', 1))
         && ok;
    ok = Judge("wall time held to one core, engine / baseline", list.wallRatio.at("engine-one-core"), 1.0) && ok;
    ok = Judge("PDF of several writers / of one writer",
               list.bytes.at("engine") / std::max(1.0, list.bytes.at("engine-one-core")), 1.02)
         && ok;
    ok = Judge("processor time as users start it / with GLIBC_TUNABLES",
               1.0 / std::max(1e-9, list.cpuRatio.at("engine-tunables")), 1.10)
         && ok;
    ok = Judge("first page in the preview, ms", Median(first), 200, previewFree >= 2,
               QStringLiteral("%1 cores free").arg(previewFree, 0, 'f', 1))
         && ok;
    ok = Judge("peak memory with ten times the rows, MB", double(engine.peak), 100) && ok;
    std::printf("%s\n", ok ? "every target met" : "a target was missed");
    return ok ? 0 : 1;
}
