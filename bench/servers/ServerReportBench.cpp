// The four-column list report of the engine benchmark over 100,000 rows read from PostgreSQL and
// MariaDB (Debian's ODBC drivers, servers on this machine) against the same report over SQLite
// (its ODBC driver): time to the first page, the whole report, and its PDF. Each side runs in a
// process of its own, the sides taking turns at going first; the servers run for the whole
// comparison in throw-away folders.
//
//   bench_servers [rows] [pairs]        the comparison (default 100000 rows, 3 pairs)
//   bench_servers --side STRING OUT     one side: prints first-page, report and PDF milliseconds,
//                                       CPU milliseconds and pages
//
// Target: a server's whole report (generation and PDF) takes at most three times SQLite's, and its
// first page comes within two seconds.
#include "BenchData.h"
#include "BenchMachine.h"
#include "BenchReport.h"
#include "ServerFixtures.h"
#include "engine/generation/QRGenerator.h"
#include "engine/model/QuickRep.h"
#include "engine/output/QRExport.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

namespace {

// One side: the report over the connection string, generated, then written as PDF.
int Side(const QString& connection, const QString& pdf)
{
    auto report = bench::BuildReport<TQuickRep>(QString(), false);
    TADOQuery* q = nullptr;
    for (TDataSet* ds : report->DataSets())
        q = q ? q : qobject_cast<TADOQuery*>(ds);
    q->SetConnectionString(connection.section(u'|', 0, 0));
    q->SetLoginCredentials(connection.section(u'|', 1, 1), connection.section(u'|', 2, 2));
    QElapsedTimer wall;
    const long long cpu0 = bench::ProcessCpuMs();
    wall.start();
    qint64 first = -1;
    TQRGenerator generator(*report);
    generator.OnProgress = [&](const TQRGenerationProgress& p) {
        if (first < 0 && p.pages >= 1)
            first = wall.elapsed();
    };
    auto prepared = generator.Start();
    generator.Run();
    const qint64 whole = wall.elapsed();
    ExportToPdf(*prepared, pdf);
    const qint64 all = wall.elapsed();
    std::printf("%lld %lld %lld %lld %d\n", static_cast<long long>(first), static_cast<long long>(whole),
                static_cast<long long>(all - whole), bench::ProcessCpuMs() - cpu0, prepared->PageCount());
    return 0;
}

struct Figures {
    double first = 0, whole = 0, pdf = 0, cpu = 0, wall = 0;
    int pages = 0;
};

Figures RunSide(const QString& self, const QString& connection, const QString& pdf)
{
    QProcess p;
    QElapsedTimer wall;
    wall.start();
    p.start(self, {QStringLiteral("--side"), connection, pdf});
    p.waitForFinished(-1);
    Figures f;
    f.wall = double(wall.elapsed());
    const QStringList v = QString::fromUtf8(p.readAllStandardOutput()).simplified().split(u' ');
    if (p.exitCode() != 0 || v.size() != 5) {
        std::fprintf(stderr, "side failed: %s\n", p.readAllStandardError().constData());
        std::exit(2);
    }
    f.first = v[0].toDouble();
    f.whole = v[1].toDouble();
    f.pdf = v[2].toDouble();
    f.cpu = v[3].toDouble();
    f.pages = v[4].toInt();
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--side"))
        return Side(args[2], args[3]);
    const int rows = args.size() > 1 ? args[1].toInt() : 100000;
    const int pairs = args.size() > 2 ? args[2].toInt() : 3;

    QTemporaryDir dir;
    const QString sqlite = dir.filePath(QStringLiteral("bench.db"));
    CreateBenchTable(sqlite, rows);
    const QString table = QStringLiteral("create table T (ID integer primary key, NAME varchar(40), CITY varchar(40), "
                                         "CODE varchar(10), NOTE varchar(40), CAT integer, AMOUNT double precision);");
    auto& pg = servertest::TPostgres::Instance();
    pg.Sql(table
           + QStringLiteral("insert into T select i, 'Klient numer ' || i, 'Miasto ' || (i % 97), 'K-' || "
                            "lpad(((i * 7) % 100000)::text, 5, '0'), 'Uwagi do pozycji ' || (i % 13), (i - 1) / "
                            "100, i * 0.25 from generate_series(1, %1) i;")
                 .arg(rows));
    auto& maria = servertest::TMariaDb::Instance();
    maria.Sql(table
              + QStringLiteral("insert into T select seq, concat('Klient numer ', seq), concat('Miasto ', seq % "
                               "97), concat('K-', lpad((seq * 7) % 100000, 5, '0')), concat('Uwagi do pozycji ', "
                               "seq % 13), (seq - 1) div 100, seq * 0.25 from seq_1_to_%1;")
                    .arg(rows));
    const QString login = u'|' + servertest::kUser + u'|' + servertest::kPassword;
    const std::pair<const char*, QString> sides[] = {
        {"SQLite", QStringLiteral("Driver=SQLite3;Database=") + sqlite + QStringLiteral("||")},
        {"PostgreSQL", pg.OdbcString() + login},
        {"MariaDB", maria.OdbcString() + login},
    };
    std::map<std::string, std::vector<Figures>> runs;
    const QString self = QCoreApplication::applicationFilePath();
    for (int pair = 0; pair < pairs; ++pair)
        for (int k = 0; k < 3; ++k) {
            const auto& [name, connection] = sides[(k + pair) % 3];
            runs[name].push_back(RunSide(self, connection, dir.filePath(QStringLiteral("out.pdf"))));
        }
    std::printf("%d rows, %d runs each (median; wall and CPU of the side's whole process)\n", rows, pairs);
    std::printf("%-11s %9s %11s %8s %9s %9s %6s\n", "database", "first ms", "report ms", "PDF ms", "wall ms", "CPU ms",
                "pages");
    std::map<std::string, Figures> median;
    for (const auto& [name, connection] : sides) {
        const auto& r = runs[name];
        const auto pick = [&](double Figures::*m) {
            std::vector<double> v;
            for (const Figures& f : r)
                v.push_back(f.*m);
            return Median(v);
        };
        Figures m{pick(&Figures::first), pick(&Figures::whole), pick(&Figures::pdf),
                  pick(&Figures::cpu),   pick(&Figures::wall),  r.front().pages};
        median[name] = m;
        std::printf("%-11s %9.0f %11.0f %8.0f %9.0f %9.0f %6d\n", name, m.first, m.whole, m.pdf, m.wall, m.cpu,
                    m.pages);
    }
    bool ok = true;
    const Figures& base = median["SQLite"];
    for (const char* server : {"PostgreSQL", "MariaDB"}) {
        const Figures& f = median[server];
        const double ratio = (f.whole + f.pdf) / std::max(1.0, base.whole + base.pdf);
        std::printf("%s: report and PDF %.2f times SQLite's (target at most 3), first page %.0f ms (target 2000)\n",
                    server, ratio, f.first);
        ok = ok && ratio <= 3 && f.first <= 2000 && f.pages == base.pages;
    }
    return ok ? 0 : 1;
}
