// A package from elsewhere is read once in a process of its own before the program attaches it: a
// damaged page can make the database engine stop answering (or end its process), and only another
// process can be ended then. The checking process is the program's `tolvidar-olp-check`, beside
// the program.
#pragma once
#include <QString>

namespace olp {

// Reads the package at `path` in the checking process as the program will read it: its description
// is checked (PackageCheck.h) and every row of every table is read. Throws EPackageError (7 when the
// package cannot be read, the engine stopped answering or ended there, or the checking process
// cannot be started); EAbort when the user pressed "Anuluj". On the screen's thread a progress
// window naming `shownName`, with "Anuluj", shows after a moment.
void CheckPackageFileApart(const QString& path, const QString& shownName);

// The checking process's side: reads the package at `path`, telling the calling process on the
// standard output how far it got and what it found; returns the process's exit code.
int RunPackageFileCheck(const QString& path);

} // namespace olp
