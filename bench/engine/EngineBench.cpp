// Generation and PDF of the four-column list report (and of the grouped one) over an SQLite
// company database read through the SQLite ODBC driver, against a program that reads the same
// rows through Qt's own SQLite driver and draws the same texts on as many PDF pages. Every side
// runs in a process of its own; the sides take turns at going first.
//
//   bench_engine [rows] [pairs]          the comparison (default 100000 rows, 5 pairs), the time
//                                        to the first page in the preview, and peak memory with
//                                        ten times the rows
//   bench_engine --side NAME DB OUT      one side in this process; prints its time, CPU time,
//                                        peak memory and pages
//
// Sides: engine, engine-grouped (the report with its ODBC data set, generated and written as PDF,
// output drawn while generation goes on, by as many PDF writers as the machine has cores to
// spare); engine-two-cores (the same in a process held to two cores, as on a small machine);
// engine-serial (PDF written after generation);
// sqlite, sqlite-grouped (the baseline); qodbc (the baseline reading through Qt's ODBC driver);
// preview (time until the first page shows in the preview window).
#include "BenchData.h"
#include "BenchProcess.h"
#include "BenchReport.h"
#include "engine/generation/QRGenerator.h"
#include "engine/model/QuickRep.h"
#include "engine/output/QRExport.h"
#include "engine/output/QRPageRenderer.h"
#include "engine/output/QRPreview.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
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
#include <functional>
#include <map>
#include <sched.h>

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

int Engine(const QString& db, const QString& pdf, bool grouped, bool overlapped, int writers = 0)
{
    auto report = bench::BuildReport<TQuickRep>(db, grouped);
    if (overlapped) {
        TQRGenerator generator(*report);
        GenerateToPdf(generator, pdf, writers);
        return generator.PagesDone();
    }
    const auto prepared = PrepareReport(*report);
    ExportToPdf(*prepared, pdf);
    return prepared->PageCount();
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

// Keeps this process on the first two cores it may use (the engine then uses two PDF writers).
bool HoldToTwoCores()
{
    cpu_set_t allowed, two;
    CPU_ZERO(&two);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    for (int cpu = 0, held = 0; cpu < CPU_SETSIZE && held < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
            ++held;
        }
    return sched_setaffinity(0, sizeof two, &two) == 0;
}

int RunSide(const QString& side, const QString& db, const QString& out)
{
    QElapsedTimer timer;
    timer.start();
    int pages = 0;
    qint64 ms = -1;
    if (side == QLatin1String("engine") || side == QLatin1String("engine-grouped"))
        pages = Engine(db, out, side.endsWith(QLatin1String("grouped")), true);
    else if (side == QLatin1String("engine-two-cores") && HoldToTwoCores())
        pages = Engine(db, out, false, true);
    else if (side == QLatin1String("engine-serial"))
        pages = Engine(db, out, false, false);
    else if (side == QLatin1String("sqlite") || side == QLatin1String("sqlite-grouped"))
        pages = Baseline(QStringLiteral("QSQLITE"), db, out, side.endsWith(QLatin1String("grouped")));
    else if (side == QLatin1String("qodbc"))
        pages = Baseline(QStringLiteral("QODBC"), db, out, false);
    else if (side == QLatin1String("preview"))
        pages = FirstPage(db, ms);
    else
        return 2;
    if (ms < 0)
        ms = timer.elapsed();
    std::printf("ms=%lld cpu=%lld peak=%ld pages=%d\n", ms, CpuMs(), PeakMB(), pages);
    return 0;
}

struct Result {
    qint64 ms = 0, cpu = 0;
    long peak = 0;
    int pages = 0;
};

Result Spawn(const QString& side, const QString& db, const QString& out)
{
    QProcess p;
    // glibc gives the main thread's heap back and grows it again at every PDF page, which costs a
    // drawing on the main thread (the baseline) far more than one on a second thread (the engine)
    // on some virtual machines; both sides keep their heap, so the work itself is compared.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("GLIBC_TUNABLES")))
        env.insert(QStringLiteral("GLIBC_TUNABLES"),
                   QStringLiteral("glibc.malloc.trim_threshold=536870912:glibc.malloc.mmap_threshold=536870912"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--side"), side, db, out});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "side %s failed: %s\n", qPrintable(side), p.readAllStandardError().constData());
        std::exit(1);
    }
    Result r;
    const QByteArray line = p.readAllStandardOutput().trimmed();
    std::sscanf(line.constData(), "ms=%lld cpu=%lld peak=%ld pages=%d", &r.ms, &r.cpu, &r.peak, &r.pages);
    return r;
}

// Runs the sides `pairs` times, each round in another order; every other side is compared with
// the second (the baseline) round by round.
void Compare(const QString& title, const QStringList& sides, const QString& db, const QString& dir, int pairs)
{
    std::map<QString, std::vector<double>> ms, cpu;
    std::map<QString, long> peak;
    std::map<QString, int> pages;
    std::map<QString, std::vector<double>> ratios;
    std::printf("\n%s\n", qPrintable(title));
    for (int round = 0; round < pairs; ++round) {
        QStringList order = sides;
        std::rotate(order.begin(), order.begin() + round % order.size(), order.end());
        std::map<QString, Result> got;
        for (const QString& side : order)
            got[side] = Spawn(side, db, dir + QLatin1Char('/') + side + QStringLiteral(".pdf"));
        QString line = QStringLiteral("  round %1:").arg(round + 1);
        for (const QString& side : sides) {
            const Result& r = got[side];
            ms[side].push_back(double(r.ms));
            cpu[side].push_back(double(r.cpu));
            peak[side] = std::max(peak[side], r.peak);
            pages[side] = r.pages;
            line += QStringLiteral(" %1 %2 ms").arg(side).arg(r.ms);
        }
        for (const QString& side : sides)
            ratios[side].push_back(double(got[side].ms) / double(std::max<qint64>(1, got[sides[1]].ms)));
        const double ratio = ratios[sides[0]].back();
        std::printf("%s; %s / %s = %.2f\n", qPrintable(line), qPrintable(sides[0]), qPrintable(sides[1]), ratio);
        std::fflush(stdout);
    }
    for (const QString& side : sides)
        std::printf("  %-15s median %6.0f ms, CPU %6.0f ms, peak %4ld MB, %d pages\n", qPrintable(side),
                    Median(ms[side]), Median(cpu[side]), peak[side], pages[side]);
    for (const QString& side : sides) {
        if (side == sides[1])
            continue;
        const std::vector<double>& r = ratios[side];
        std::printf("  %s / %s: median of the rounds' ratios %.2f (lowest %.2f, highest %.2f)\n", qPrintable(side),
                    qPrintable(sides[1]), Median(r), *std::min_element(r.begin(), r.end()),
                    *std::max_element(r.begin(), r.end()));
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 5 && args[1] == QLatin1String("--side"))
        return RunSide(args[2], args[3], args[4]);

    const int rows = args.size() > 1 ? args[1].toInt() : 100000;
    const int pairs = args.size() > 2 ? args[2].toInt() : 5;
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bench-%1.db").arg(rows));
    CreateBenchTable(db, rows);
    std::printf("%d rows, %d rounds; times are wall-clock medians of processes of their own\n", rows, pairs);
    Compare(QStringLiteral("List report, generate and PDF:"),
            {"engine", "sqlite", "qodbc", "engine-serial", "engine-two-cores"}, db, dir.path(), pairs);
    Compare(QStringLiteral("Grouped report with sums, generate and PDF:"), {"engine-grouped", "sqlite-grouped"}, db,
            dir.path(), pairs);

    std::vector<double> first;
    for (int i = 0; i < pairs; ++i)
        first.push_back(double(Spawn(QStringLiteral("preview"), db, QString()).ms));
    std::printf("\nTime to the first page in the preview: median %.0f ms (lowest %.0f, highest %.0f)\n", Median(first),
                *std::min_element(first.begin(), first.end()), *std::max_element(first.begin(), first.end()));
    std::fflush(stdout);

    const QString big = dir.filePath(QStringLiteral("bench-%1.db").arg(rows * 10));
    CreateBenchTable(big, rows * 10);
    const Result engine = Spawn(QStringLiteral("engine"), big, dir.filePath(QStringLiteral("big.pdf")));
    QFile::remove(dir.filePath(QStringLiteral("big.pdf")));
    const Result baseline = Spawn(QStringLiteral("sqlite"), big, dir.filePath(QStringLiteral("big.pdf")));
    std::printf("\n%d rows: engine peak %ld MB (%lld ms, %d pages); baseline peak %ld MB (%lld ms)\n", rows * 10,
                engine.peak, engine.ms, engine.pages, baseline.peak, baseline.ms);
    return 0;
}
