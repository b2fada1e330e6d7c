/*
 * Reads what the machine gives this process from the scheduler's affinity mask, getrusage and
 * Linux's /proc files: allowed cores, load average, processor time and peak memory. OtherWork
 * takes a Sample when it is built and another on each query. The cores' busy ticks between the
 * two, less the processor time of this process and its running and waited-for descendants, divided
 * by the monotonic seconds elapsed, give the average cores' worth of other work. HoldToCores
 * narrows the affinity and remembers the first count, so GivenCores still reports it. ProbeMs
 * times a fixed workload on this thread's own clock.
 */
#include "BenchMachine.h"
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace bench {

namespace {

// Walks every slot of the affinity mask in ascending order, so the list is sorted; when the call
// fails the list is empty, which Cores turns into 1.
std::vector<int> AllowedCores()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    std::vector<int> cores;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed))
                cores.push_back(cpu);
    return cores;
}

double Seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) * 1e-6;
}

// Processor seconds of this process and of the children it has waited for.
double OwnAndWaitedSeconds()
{
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    // RUSAGE_CHILDREN counts only children that ended and were waited for, so servers still
    // running are left to LiveDescendantsSeconds.
    getrusage(RUSAGE_CHILDREN, &children);
    return Seconds(self.ru_utime) + Seconds(self.ru_stime) + Seconds(children.ru_utime) + Seconds(children.ru_stime);
}

// Processor seconds of the processes below this one that still run (servers a benchmark
// started, and their children), with what they have waited for.
double LiveDescendantsSeconds()
{
    // Parent pid to child pid for every process in /proc, so the walk below can find descendants
    // at any depth.
    std::multimap<long, long> children;
    std::map<long, double> seconds;
    const double tick = double(sysconf(_SC_CLK_TCK));
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const long pid = entry.toLong(&number);
        if (!number)
            continue;
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = f.readAll();
        // After "pid (name) ": state ppid ... utime (14th field) stime cutime cstime.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        // Splitting after the last ')' keeps a process name with spaces or parentheses from
        // shifting the fields; fields[1] is the parent pid and 11 to 14 are the four times, the
        // waited-for children's included.
        if (fields.size() < 15)
            continue;
        children.emplace(fields[1].toLong(), pid);
        seconds[pid] = double(fields[11].toLongLong() + fields[12].toLongLong() + fields[13].toLongLong()
                              + fields[14].toLongLong())
                       / tick;
    }
    double sum = 0;
    // Depth-first from this process: each descendant's seconds are added once, and its pid is
    // pushed so its own children are reached.
    std::vector<long> open{long(getpid())};
    while (!open.empty()) {
        const long parent = open.back();
        open.pop_back();
        const auto [from, to] = children.equal_range(parent);
        for (auto it = from; it != to; ++it) {
            sum += seconds[it->second];
            open.push_back(it->second);
        }
    }
    return sum;
}

double Now()
{
    timespec t{};
    // A monotonic clock, so setting the wall clock never moves an elapsed time.
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

} // namespace

int Cores()
{
    return std::max(1, int(AllowedCores().size()));
}

QString CoreList(int count)
{
    std::vector<int> cores = AllowedCores();
    // A count of 0, or one at or above the allowed count, keeps every core; a lower one keeps the
    // lowest-numbered.
    if (count > 0 && int(cores.size()) > count)
        cores.resize(size_t(count));
    QStringList parts;
    // Collapses each run of consecutive numbers: {0,1,2,5} gives "0-2,5".
    for (size_t i = 0; i < cores.size();) {
        size_t j = i;
        while (j + 1 < cores.size() && cores[j + 1] == cores[j] + 1)
            ++j;
        parts << (j == i ? QString::number(cores[i]) : QStringLiteral("%1-%2").arg(cores[i]).arg(cores[j]));
        i = j + 1;
    }
    return parts.join(u',');
}

double LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    // The first field is the one-minute average; an unreadable file gives 0.
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : 0;
}

double FreeCores()
{
    // Example: 8 allowed cores and a load of 5.2 give 2.8; a load above the core count gives 0.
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
    // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives whole megabytes, rounded down.
    return usage.ru_maxrss / 1024;
}

bool PrintStopMedian(const char* name, std::vector<double> ms, double targetMs)
{
    std::sort(ms.begin(), ms.end());
    // For an even count this takes the upper of the two middle runs: sorted {1,2,3,4} gives 3; no
    // runs give -1, printed as NOT STOPPED.
    const double median = ms.empty() ? -1 : ms[ms.size() / 2];
    const bool ok = median >= 0 && median < targetMs;
    std::printf("  %-36s %8.1f ms (runs:", name, median);
    for (const double m : ms)
        std::printf(" %.1f", m);
    std::printf("): %s\n", median < 0 ? "NOT STOPPED" : ok ? "met" : "MISSED");
    return ok;
}

namespace {
int givenCores = 0; // the cores allowed before HoldToCores
}

int GivenCores()
{
    return givenCores > 0 ? givenCores : Cores();
}

bool HoldToCores(int cores)
{
    // Only the first call records the count, so later calls that narrow further leave GivenCores
    // at the original.
    if (givenCores == 0)
        givenCores = Cores();
    cpu_set_t allowed, held;
    CPU_ZERO(&held);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    // Takes the lowest-numbered allowed cores; asking for more than are allowed keeps them all.
    for (int cpu = 0, n = 0; cpu < CPU_SETSIZE && n < cores; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &held);
            ++n;
        }
    return sched_setaffinity(0, sizeof held, &held) == 0;
}

// The core list is taken once here, so a later HoldToCores does not change which cores OnOurCores
// counts.
OtherWork::OtherWork() : FStart(Take()), FOurCores(AllowedCores()) {}

OtherWork::Sample OtherWork::Take()
{
    Sample s;
    s.at = Now();
    s.ownSeconds = OwnAndWaitedSeconds() + LiveDescendantsSeconds();
    QFile f(QStringLiteral("/proc/stat"));
    if (!f.open(QIODevice::ReadOnly))
        return s;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // "cpu3 user nice system idle iowait irq softirq steal ..."
        if (!line.startsWith("cpu") || line.size() < 4 || line[3] == ' ')
            continue;
        const QList<QByteArray> v = line.simplified().split(' ');
        const int cpu = v[0].mid(3).toInt();
        if (v.size() < 9 || cpu < 0)
            continue;
        // Grows the vector to the highest core number seen, leaving 0 for any core absent from the
        // file.
        if (int(s.busy.size()) <= cpu)
            s.busy.resize(size_t(cpu) + 1, 0);
        // Busy is user, nice, system, irq, softirq and steal; idle and iowait are left out, so
        // time the host gave to other guests counts as other work.
        s.busy[size_t(cpu)] = v[1].toLongLong() + v[2].toLongLong() + v[3].toLongLong() + v[6].toLongLong()
                              + v[7].toLongLong() + v[8].toLongLong();
    }
    return s;
}

double OtherWork::Others(bool ourCores) const
{
    const Sample now = Take();
    const double elapsed = now.at - FStart.at;
    if (elapsed <= 0)
        return 0;
    long long ticks = 0;
    // Only cores present in both samples are counted.
    for (size_t cpu = 0; cpu < now.busy.size() && cpu < FStart.busy.size(); ++cpu)
        if (!ourCores || std::find(FOurCores.begin(), FOurCores.end(), int(cpu)) != FOurCores.end())
            ticks += now.busy[cpu] - FStart.busy[cpu];
    const double busy = double(ticks) / double(sysconf(_SC_CLK_TCK));
    // Example: over 10 s, 25 busy seconds on the counted cores less 20 s of the benchmark's own
    // give 0.5 cores of other work; own time is subtracted whole even when only our cores are
    // counted, and a negative result is clamped to 0.
    return std::max(0.0, (busy - (now.ownSeconds - FStart.ownSeconds)) / elapsed);
}

double OtherWork::OnOurCores() const
{
    return Others(true);
}

double OtherWork::OnMachine() const
{
    return Others(false);
}

double OtherWork::Seconds() const
{
    return Now() - FStart.at;
}

double ProbeMs()
{
    // 1 << 20 32-bit words are 4 MB; static, so it is allocated once and later calls find its
    // pages already touched; the index mask below needs the size to be a power of two.
    static std::vector<quint32> memory(1 << 20);
    double best = 0;
    for (int pass = 0; pass < 3; ++pass) {
        timespec a{}, b{};
        // This thread's processor clock, so time spent off the core is not counted, while a core
        // the host slows still shows as more milliseconds.
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
        quint64 x = quint64(pass) + 1;
        for (int i = 0; i < (1 << 23); ++i) {
            // A 64-bit linear congruential step whose high bits pick the slot, so the accesses
            // scatter over the whole buffer.
            x = x * 6364136223846793005ULL + 1442695040888963407ULL;
            memory[(x >> 40) & (memory.size() - 1)] += quint32(x);
        }
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
        const double ms = double(b.tv_sec - a.tv_sec) * 1e3 + double(b.tv_nsec - a.tv_nsec) * 1e-6;
        // Keeps the least of the three passes.
        best = pass == 0 ? ms : std::min(best, ms);
    }
    return best;
}

} // namespace bench
