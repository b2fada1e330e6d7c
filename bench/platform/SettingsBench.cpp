// Many reads of a large registry.json against one parse of the same file: the settings are read
// and parsed once and then kept in memory, so the reads cost about one parse (target: at most 1.5
// times it). Each side runs in a process of its own, held to one core (the same for both); the
// two sides alternate, round after round. Times are the process's CPU time (wall time printed
// beside it). The ratio is judged as BenchJudge.h says.
// Usage: bench_settings [megabytes] [reads] [rounds]   (default 40 MB, 2000 reads, at least 5 rounds)
#include "BenchData.h"
#include "BenchJudge.h"
#include "platform/AppPaths.h"
#include "platform/Registry.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString kKey = QStringLiteral("Software\\PelWarth\\Tolvidar");

// A store of about `megabytes` MB: many keys of a few values each, as the program writes them.
void WriteStore(const QString& dir, int megabytes)
{
    platform::setConfigDir(dir);
    platform::Registry::writeValue(platform::RegistryRoot::LocalMachine, kKey, QStringLiteral("FirebirdPassword"),
                                   QStringLiteral("tajne"));
    QFile f(platform::Registry::storePath());
    f.open(QIODevice::ReadOnly);
    QJsonObject store = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    const QString filler(200, QLatin1Char('x'));
    for (int i = 0; QJsonDocument(store).toJson().size() < qint64(megabytes) << 20; ++i) {
        for (int k = i * 2000; k < (i + 1) * 2000; ++k) {
            QJsonObject values;
            for (int v = 0; v < 4; ++v)
                values.insert(QStringLiteral("wartosc%1").arg(v),
                              QJsonObject{{"name", QStringLiteral("Wartosc%1").arg(v)}, {"value", filler}});
            store.insert(QStringLiteral("hkey_current_user\\software\\inny\\klucz%1").arg(k),
                         QJsonObject{{"name", QStringLiteral("Software\\Inny\\Klucz%1").arg(k)}, {"values", values}});
        }
    }
    f.open(QIODevice::WriteOnly);
    f.write(QJsonDocument(store).toJson());
}

// One side in this process; prints "<cpu ms> <wall ms>".
int Side(const QString& side, const QString& dir, int reads)
{
    if (!bench::HoldToCores(1))
        return 1;
    platform::setConfigDir(dir);
    QElapsedTimer wall;
    wall.start();
    const qint64 cpu = bench::ProcessCpuMs();
    int found = 0;
    if (side == QLatin1String("parse")) {
        QFile f(platform::Registry::storePath());
        f.open(QIODevice::ReadOnly);
        found = QJsonDocument::fromJson(f.readAll()).object().size() > 1 ? reads : 0;
    } else {
        for (int i = 0; i < reads; ++i)
            found += platform::Registry::readString(platform::RegistryRoot::LocalMachine, kKey,
                                                    QStringLiteral("FirebirdPassword"))
                     == QLatin1String("tajne");
    }
    std::printf("%lld %lld\n", bench::ProcessCpuMs() - cpu, wall.elapsed());
    return found == reads ? 0 : 1;
}

bool RunSide(const QString& side, const QString& dir, int reads, qint64& cpu, qint64& wall)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--side"), side, dir, QString::number(reads)});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return false;
    const QStringList out = QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char(' '));
    cpu = out.value(0).toLongLong();
    wall = out.value(1).trimmed().toLongLong();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--side"))
        return Side(args[2], args[3], args[4].toInt());

    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 40;
    const int reads = argc > 2 ? std::atoi(argv[2]) : 2000;
    const int least = argc > 3 ? std::atoi(argv[3]) : 5;
    bench::Judge judge(QStringLiteral("bench_settings"));
    if (megabytes != 40 || reads != 2000)
        judge.JudgeNothing(QStringLiteral("the targets are for 40 MB and 2000 reads"));
    judge.Declare({"settings.reads_ratio", QStringLiteral("%1 reads / one parse, processor time").arg(reads),
                   bench::Kind::CpuRatio, true, 1.5});
    QTemporaryDir dir;
    WriteStore(dir.path(), megabytes);
    const qint64 size = QFile(platform::Registry::storePath()).size();
    bench::RunRounds(judge, least, 3 * least, [&](int i) {
        qint64 parseCpu = 0, parseWall = 0, readsCpu = 0, readsWall = 0;
        // Alternate which side goes first so that neither always meets a warm cache.
        const bool ok = i % 2 == 0 ? RunSide(QStringLiteral("parse"), dir.path(), reads, parseCpu, parseWall)
                                         && RunSide(QStringLiteral("reads"), dir.path(), reads, readsCpu, readsWall)
                                   : RunSide(QStringLiteral("reads"), dir.path(), reads, readsCpu, readsWall)
                                         && RunSide(QStringLiteral("parse"), dir.path(), reads, parseCpu, parseWall);
        if (!ok) {
            judge.Fail(QStringLiteral("a side failed"));
            return false;
        }
        const double ratio = double(readsCpu) / std::max<qint64>(1, parseCpu);
        judge.AddSides("settings.reads_ratio", double(readsCpu), double(std::max<qint64>(1, parseCpu)));
        std::printf("round %d: %.1f MB: one parse %5lld ms CPU (%5lld ms wall), %d reads %5lld ms CPU (%5lld ms wall), "
                    "x%.2f\n",
                    i + 1, double(size) / (1 << 20), parseCpu, parseWall, reads, readsCpu, readsWall, ratio);
        std::fflush(stdout);
        return true;
    });
    return judge.Finish();
}
