// The four-column list report of the engine benchmark over 100,000 rows read from PostgreSQL and
// MariaDB (Debian's ODBC drivers, servers on this machine) against the same report over SQLite
// (its ODBC driver): time to the first page, the whole report, and its PDF. Each side runs in a
// process of its own, the sides taking turns at going first; the servers run for the whole
// comparison in throw-away folders.
//
//   bench_servers [rows] [rounds]       the comparison (default 100000 rows, at least 5 rounds)
//   bench_servers --side STRING OUT     one side: prints first-page, report and PDF milliseconds,
//                                       CPU milliseconds and pages
//
// Target: a server's whole report (generation and PDF) takes at most three times SQLite's, and its
// first page comes within two seconds; the figures are judged as BenchJudge.h says (the
// servers' processor time counts as the benchmark's own).
#include "BenchData.h"
#include "BenchJudge.h"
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
        std::exit(bench::kFailed);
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
    const int least = args.size() > 2 ? args[2].toInt() : 5;
    bench::Judge judge(QStringLiteral("bench_servers"));
    if (rows != 100000)
        judge.JudgeNothing(QStringLiteral("the targets are for 100000 rows"));
    using bench::Kind;
    for (const char* server : {"postgresql", "mariadb"}) {
        const QString name = QString::fromLatin1(server);
        judge.Declare({QStringLiteral("servers.%1.ratio").arg(name),
                       QStringLiteral("%1: report and PDF, wall time / SQLite's").arg(name), Kind::WallRatio, true, 3,
                       2});
        judge.Declare({QStringLiteral("servers.%1.first_page").arg(name), QStringLiteral("%1: first page").arg(name),
                       Kind::Wall, true, 2000, 2, QStringLiteral("ms")});
    }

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
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    bench::RunRounds(judge, least, 3 * least, [&](int round) {
        std::map<std::string, Figures> got;
        for (int k = 0; k < 3; ++k) {
            const auto& [name, connection] = sides[(k + round) % 3];
            got[name] = RunSide(self, connection, pdf);
            runs[name].push_back(got[name]);
        }
        const Figures& base = got["SQLite"];
        for (const auto& [server, key] : {std::pair{"PostgreSQL", "postgresql"}, std::pair{"MariaDB", "mariadb"}}) {
            const Figures& f = got[server];
            if (f.pages != base.pages) {
                judge.Fail(QStringLiteral("%1 drew %2 pages, SQLite %3").arg(server).arg(f.pages).arg(base.pages));
                return false;
            }
            judge.AddSides(QStringLiteral("servers.%1.ratio").arg(key), f.whole + f.pdf,
                           std::max(1.0, base.whole + base.pdf));
            judge.Add(QStringLiteral("servers.%1.first_page").arg(key), f.first);
        }
        std::printf("round %d done\n", round + 1);
        std::fflush(stdout);
        return true;
    });
    std::printf("%d rows, %d runs each (median; wall and CPU of the side's whole process)\n", rows,
                int(runs["SQLite"].size()));
    std::printf("%-11s %9s %11s %8s %9s %9s %6s\n", "database", "first ms", "report ms", "PDF ms", "wall ms", "CPU ms",
                "pages");
    for (const auto& [name, connection] : sides) {
        const auto& r = runs[name];
        if (r.empty())
            continue;
        const auto pick = [&](double Figures::*m) {
            std::vector<double> v;
            for (const Figures& f : r)
                v.push_back(f.*m);
            return Median(v);
        };
        std::printf("%-11s %9.0f %11.0f %8.0f %9.0f %9.0f %6d\n", name, pick(&Figures::first), pick(&Figures::whole),
                    pick(&Figures::pdf), pick(&Figures::wall), pick(&Figures::cpu), r.front().pages);
    }
    return judge.Finish();
}
