// What the machine can give a benchmark: its cores, the processor time a process has used, and
// how much other work ran beside the benchmark. Wall-clock figures mean something only on cores
// that other work leaves free; even processor time moves with other load (caches, memory).
#pragma once
#include <QString>
#include <vector>

namespace bench {

// The cores this process may run on.
int Cores();
// The first `count` of them, as "6-7" or "0,2".
QString CoreList(int count = 0);
// The cores that the last minute's load average leaves free (never below 0).
double FreeCores();
// "load 5.2 on 8 cores"
QString LoadText();
// The last minute's load average.
double LoadAverage();
// User and system time of this process (every thread), in milliseconds.
long long ProcessCpuMs();
// Peak resident memory of this process, in megabytes.
long PeakMB();
// Prints the median of a case's stop times (a negative one: not stopped) and its runs on one line;
// true when the median is under `targetMs`.
bool PrintStopMedian(const char* name, std::vector<double> ms, double targetMs);
// The cores this process was given, before any HoldToCores.
int GivenCores();
// Holds this process to its first `cores` allowed cores; false when it cannot.
bool HoldToCores(int cores);

// The speed of the core this thread runs on: processor milliseconds of a fixed piece of work
// (integer arithmetic over random places of 4 MB, as generation walks its pages and strings), the
// best of three. The host of a virtual machine slows a core for seconds or minutes at a time,
// unseen as other work; this shows it.
double ProbeMs();

// The processor time other work used while it ran, from /proc/stat's busy time of each core
// (time the host of a virtual machine gave to others included), the benchmark's own processes
// (this one and every process it started) taken out.
class OtherWork {
public:
    OtherWork(); // starts counting
    // Average cores' worth of other work since the start: on the cores this process may use,
    // and on the whole machine.
    double OnOurCores() const;
    double OnMachine() const;
    double Seconds() const;

private:
    struct Sample {
        std::vector<long long> busy; // ticks per core
        double ownSeconds = 0, at = 0;
    };
    static Sample Take();
    double Others(bool ourCores) const;
    Sample FStart;
    std::vector<int> FOurCores;
};

} // namespace bench
