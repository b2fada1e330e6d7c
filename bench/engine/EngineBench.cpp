// Generation and PDF export of large list and grouped reports against a baseline that
// only reads the same rows and draws the same texts on as many PDF pages.
// Usage: bench_engine [rows]   (default 100000; a quarter of it runs first to show
// whether peak memory stays flat as rows grow).
#include "BenchData.h"
#include "BenchReport.h"
#include "engine/model/QRBands.h"
#include "engine/output/QRExport.h"
#include "engine/generation/QRGenerator.h"
#include "engine/model/QRPrintables.h"
#include "engine/model/QuickRep.h"
#include "platform/data/ADODataSet.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr double kPx = 96.0 / 25.4;

long PeakMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

using bench::kLefts;

// Reads the same rows and draws the same texts on the same pages, with no engine.
int Baseline(const QString& db, const QString& pdf, bool grouped)
{
    TADOQuery q;
    q.SetConnectionString(QStringLiteral("Driver=SQLite3;Database=") + db);
    q.SetSQLText(QStringLiteral("SELECT NAME, CITY, CODE, NOTE, CAT, AMOUNT FROM T ORDER BY ID"));
    q.Open();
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
    for (; !q.Eof(); q.Next()) {
        const QVariant cat = q.Fields(4)->Value();
        const double amount = q.Fields(5)->AsFloat();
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
                text(left + kLefts[i], y + 2, q.Fields(i)->AsString());
        });
    }
    if (grouped) {
        line([&] { text(left + 480, y + 2, QString::number(groupSum, 'f', 2)); });
        line([&] { text(left, y + 2, QString::number(total, 'f', 2)); });
    }
    painter.end();
    return pageNo;
}

void Run(const QString& dir, int rows, bool grouped)
{
    const QString db = dir + QStringLiteral("/bench-%1.db").arg(rows);
    if (!QFile::exists(db))
        CreateBenchTable(db, rows);
    const char* kind = grouped ? "grouped" : "list";

    QElapsedTimer timer;
    timer.start();
    int pages = 0;
    {
        auto report = bench::BuildReport<TQuickRep>(db, grouped);
        const auto prepared = PrepareReport(*report);
        const qint64 generated = timer.elapsed();
        const long peakGenerated = PeakMB();
        ExportToPdf(*prepared, dir + QStringLiteral("/engine.pdf"));
        pages = prepared->PageCount();
        std::printf("%-7s %6d rows: generate %5lld ms (peak %ld MB), generate+PDF %5lld ms, %d pages, %8.0f rows/s, "
                    "peak %ld MB\n",
                    kind, rows, generated, peakGenerated, timer.elapsed(), pages,
                    rows * 1000.0 / std::max<qint64>(1, timer.elapsed()), PeakMB());
    }
    const qint64 engineMs = timer.elapsed();
    timer.restart();
    const int basePages = Baseline(db, dir + QStringLiteral("/baseline.pdf"), grouped);
    const qint64 baseMs = timer.elapsed();
    std::printf("%-7s %6d rows: baseline %5lld ms, %d pages; engine / baseline = %.2f\n", kind, rows, baseMs, basePages,
                double(engineMs) / std::max<qint64>(1, baseMs));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    Run(dir.path(), rows / 4, false);
    Run(dir.path(), rows, false);
    Run(dir.path(), rows / 4, true);
    Run(dir.path(), rows, true);
    return 0;
}
