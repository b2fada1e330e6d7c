// The program's start: command line, splash phase, long-lived windows, message loop.
#pragma once
#include <QStringList>

namespace shell {

// Runs the program; returns the process exit code.
int RunApplication(const QStringList& parameters);

} // namespace shell
