#include "BenchMachine.h"
#include <QFile>
#include <algorithm>
#include <sched.h>
#include <sys/resource.h>

namespace bench {

int Cores()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
}

namespace {

double LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : 0;
}

} // namespace

double FreeCores()
{
    return std::max(0.0, Cores() - LoadAverage());
}

QString LoadText()
{
    return QStringLiteral("load %1 on %2 cores").arg(LoadAverage(), 0, 'f', 1).arg(Cores());
}

long long ProcessCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000LL
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

long PeakMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

bool HoldToCores(int cores)
{
    cpu_set_t allowed, held;
    CPU_ZERO(&held);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    for (int cpu = 0, n = 0; cpu < CPU_SETSIZE && n < cores; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &held);
            ++n;
        }
    return sched_setaffinity(0, sizeof held, &held) == 0;
}

} // namespace bench
