// Start-up values read from the command line.
#pragma once
#include <QString>
#include <QStringList>

namespace shell {

// 0 no switch, 1 -r, 2 -u, 3 -l, 4 -d, 5 -ur, 6 -rsl, 7 -sl
extern int StartMode;
extern bool SilentLogin;
extern QString SilentLoginUser;
extern QString SilentLoginPassword;
extern QString CommandLineReportFile;

// Fills the values above from the parameters (without the program name).
// Throws std::runtime_error("Nieprawidłowe parametry wejściowe!") when they cannot be read.
void ParseCommandLine(const QStringList& parameters);

// Clears the values (a new start, for tests).
void ResetStartValues();

// Modes that create and upgrade the own tables.
inline bool IsSchemaMode(int mode)
{
    return mode == 2 || mode == 5;
}

} // namespace shell
