// A package from elsewhere is read only in a process of its own, which writes a new package of the
// same content for the program to attach: a damaged page can make the database engine stop
// answering, end its process or go wrong in ways that show later, and only another process can be
// ended, and thrown away, then. The checking process is the program's `tolvidar-olp-check`, beside
// the program.
#pragma once
#include <QString>

namespace olp {

// Reads the package at `source` in the checking process and writes `target` anew (a new file): its
// description checked (PackageCheck.h), the report, the data-set rows and the table copies, each
// made as the program makes them. Throws EPackageError (7 when the package cannot be read, the
// engine stopped answering or ended there, or the checking process cannot be started); EAbort when
// the user pressed "Anuluj". On the screen's thread a progress window naming `shownName`, with
// "Anuluj", shows after a moment.
void RebuildPackageApart(const QString& source, const QString& target, const QString& shownName);

// The checking process's side: rebuilds `source` as `target`, telling the calling process on the
// standard output how far it got and what it found; returns the process's exit code.
int RunPackageRebuild(const QString& source, const QString& target);

} // namespace olp
