// Helpers for tests that start the real program.
#pragma once
#include <QProcessEnvironment>
#include <QString>

class QProcess;

namespace testsupport {

// Waits until the process opens the FIFO for reading (a program started with it as the report
// to open, after its login and GUI build), then closes it empty. False when that never happens
// while the process runs.
bool WaitForFifoReader(const QString& fifo, const QProcess& process, int timeoutMs = 300000);

// A copy of the program in "bin" under `folder`, a FIFO "r.rap" there as the report it is to open, and
// the environment of a session of its own in `folder` (offscreen; configuration, data and temporary
// files there). Throws when the copy or the FIFO cannot be made.
struct TProgramCopy {
    QString program;
    QString report;
    QProcessEnvironment env;
};
TProgramCopy CopyProgram(const QString& folder, const QString& built);

} // namespace testsupport
