// Saving an offline package whose query reads a 100,000-row remote table (SQLite through the
// SQLite ODBC driver): the rate of the local copy (reading the remote rows included) against a plain
// prepared-statement batch insert of the same rows, read beforehand, into a Firebird file made as a
// package is made, with the same table. Each side runs in a
// process of its own, the baseline held to one core and the copy to that core and the next; the
// sides alternate, round after round; wall-clock times (the copy writes from a thread of its
// own). The copy runs with its progress window, as for the user. The ratio is judged as
// BenchJudge.h says.
// Usage: bench_package [rows] [rounds]   (default 100000 rows, at least 5 rounds)
#include "BenchData.h"
#include "BenchJudge.h"
#include "platform/AppPaths.h"
#include "platform/Firebird.h"
#include "platform/data/ADODataSet.h"
#include "reports/QuickRepExt.h"
#include "reports/ReportClasses.h"
#include "reports/package/PackageDatabase.h"
#include "reports/package/TableCopy.h"
#include "shell/FormProgress.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// the SQLite driver by its name registered with unixODBC, as aliases name it
const char* kDriver = "SQLite3";

QString OdbcString(const QString& db)
{
    return QStringLiteral("Driver=%1;Database=%2").arg(QString::fromLatin1(kDriver), db);
}

void CreateRemote(const QString& file, int rows)
{
    const QString name = QStringLiteral("bench-remote");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE ZAMOWIENIA (ID INTEGER, KLIENT VARCHAR(40), MIASTO VARCHAR(30), "
                              "KOD VARCHAR(10), KWOTA DOUBLE, DZIEN DATE, CHWILA TIMESTAMP)"));
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO ZAMOWIENIA VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 1; i <= rows; ++i) {
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("Klient numer %1").arg(i));
            q.addBindValue(QStringLiteral("Miasto %1").arg(i % 97));
            q.addBindValue(QStringLiteral("K-%1").arg(i * 7 % 100000, 5, 10, QLatin1Char('0')));
            q.addBindValue(i * 0.25);
            q.addBindValue(QDate(2024, 1, 1).addDays(i % 366).toString(Qt::ISODate));
            q.addBindValue(QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(i).toString(Qt::ISODate));
            q.exec();
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Our side: a package with its tables, then the copy of the query's table, timed.
qint64 CopySide(const QString& remote, const QString& package)
{
    RegisterReportClasses();
    shell::TFormProgress progress;
    TQuickRepExt report;
    olp::TPackageDatabase::Create(package);
    olp::TPackageDatabase db(package, olp::TPackageTrust::Made);
    db.CreateSchema();
    QElapsedTimer timer;
    timer.start();
    olp::CopyQueryTables(report, QStringLiteral("SELECT * FROM ZAMOWIENIA"), db, OdbcString(remote), {});
    return timer.elapsed();
}

// The baseline: the rows read into memory first, then one prepared INSERT run as a batch in one
// transaction into a table of the same columns, timed from the CREATE TABLE to the commit.
qint64 BatchSide(const QString& remote, const QString& package)
{
    QStringList columns;
    QList<QVariantList> values;
    {
        QSqlDatabase source = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("bench-source"));
        source.setDatabaseName(OdbcString(remote));
        if (!source.open())
            return -1;
        QSqlQuery q(source);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT * FROM ZAMOWIENIA"));
        const QSqlRecord record = q.record();
        const QStringList types = {"INTEGER",          "VARCHAR(40)", "VARCHAR(30)", "VARCHAR(10)",
                                   "DOUBLE PRECISION", "DATE",        "TIMESTAMP"};
        for (int i = 0; i < record.count(); ++i)
            columns << QStringLiteral("\"%1\" %2").arg(record.fieldName(i).toUpper(), types.value(i));
        values.resize(record.count());
        while (q.next())
            for (int i = 0; i < record.count(); ++i)
                values[i] << q.value(i);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-source"));
    // A file made as a package is made: written through the system's cache, synced when complete.
    platform::Firebird::createDatabase(package, QStringLiteral("SYSDBA"), {}, QStringLiteral("UTF8"));
    platform::Firebird::setForcedWrites(package, false);
    qint64 ms = 0;
    {
        QSqlDatabase db = platform::Firebird::open(QStringLiteral("bench-target"), platform::FbConnectParams(package));
        QElapsedTimer timer;
        timer.start();
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE ZAMOWIENIA (%1)").arg(columns.join(QStringLiteral(", "))));
        db.transaction();
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        q.prepare(QStringLiteral("INSERT INTO ZAMOWIENIA VALUES (%1)").arg(marks.join(u',')));
        for (const QVariantList& column : values)
            q.addBindValue(column);
        if (!q.execBatch())
            std::fprintf(stderr, "batch: %s\n", qPrintable(q.lastError().text()));
        db.commit();
        ms = timer.elapsed();
    }
    platform::Firebird::close(QStringLiteral("bench-target"));
    return ms;
}

qint64 RunSide(const QString& side, const QString& remote, const QString& package)
{
    QFile::remove(package);
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--side"), side, remote, package});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "side %s failed: %s\n", qPrintable(side), p.readAllStandardError().constData());
        std::exit(bench::kFailed);
    }
    QFile::remove(package);
    return p.readAllStandardOutput().trimmed().toLongLong();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--side")) {
        if (!bench::HoldToCores(args[2] == QLatin1String("copy") ? 2 : 1))
            return 1;
        const qint64 ms = args[2] == QLatin1String("copy") ? CopySide(args[3], args[4]) : BatchSide(args[3], args[4]);
        std::printf("%lld\n", ms);
        return ms < 0 ? 1 : 0;
    }
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int least = argc > 2 ? std::atoi(argv[2]) : 5;
    bench::Judge judge(QStringLiteral("bench_package"));
    if (rows != 100000)
        judge.JudgeNothing(QStringLiteral("the targets are for 100000 rows"));
    judge.Declare(
        {"package.copy_ratio", "wall time, package copy / batch insert", bench::Kind::WallRatio, true, 1.5, 2});
    QTemporaryDir dir;
    platform::setConfigDir(dir.filePath(QStringLiteral("cfg")));
    const QString remote = dir.filePath(QStringLiteral("zdalna.db"));
    const QString package = dir.filePath(QStringLiteral("pakiet.olp"));
    CreateRemote(remote, rows);
    bench::RunRounds(judge, least, 3 * least, [&](int i) {
        qint64 copy = 0, batch = 0;
        // Alternate which side goes first so that neither always meets a warm cache.
        if (i % 2 == 0) {
            copy = RunSide(QStringLiteral("copy"), remote, package);
            batch = RunSide(QStringLiteral("batch"), remote, package);
        } else {
            batch = RunSide(QStringLiteral("batch"), remote, package);
            copy = RunSide(QStringLiteral("copy"), remote, package);
        }
        const double ratio = double(copy) / std::max<qint64>(1, batch);
        judge.AddSides("package.copy_ratio", double(copy), double(std::max<qint64>(1, batch)));
        std::printf("round %d: %d rows: package copy %5lld ms (%.0f rows/s), batch insert %5lld ms (%.0f rows/s), "
                    "x%.3f\n",
                    i + 1, rows, copy, rows * 1000.0 / std::max<qint64>(1, copy), batch,
                    rows * 1000.0 / std::max<qint64>(1, batch), ratio);
        std::fflush(stdout);
        return true;
    });
    return judge.Finish();
}
