// Helpers for tests that start the real program.
#pragma once
#include <QString>

class QProcess;

namespace testsupport {

// Waits until the process opens the FIFO for reading (a program started with it as the report
// to open, after its login and GUI build), then closes it empty. False when that never happens
// while the process runs.
bool WaitForFifoReader(const QString& fifo, const QProcess& process, int timeoutMs = 60000);

} // namespace testsupport
