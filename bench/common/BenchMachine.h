// What the machine can give a benchmark: its cores, how many of them other work leaves free,
// and the processor time a process has used. Wall-clock targets mean something only with free
// cores; processor-time ratios hold on a loaded machine too.
#pragma once
#include <QString>

namespace bench {

// The cores this process may run on.
int Cores();
// The cores that the last minute's load average leaves free (never below 0).
double FreeCores();
// "load 5.2 on 8 cores"
QString LoadText();
// User and system time of this process (every thread), in milliseconds.
long long ProcessCpuMs();
// Peak resident memory of this process, in megabytes.
long PeakMB();
// Holds this process to its first `cores` allowed cores; false when it cannot.
bool HoldToCores(int cores);

} // namespace bench
