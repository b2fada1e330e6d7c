// Program settings kept as registry values.
#pragma once
#include <QString>

namespace platform {

// Password of the SYSDBA account used for the users database and offline packages.
// Registry value "FirebirdPassword" under HKEY_LOCAL_MACHINE\Software\PelWarth\Tolvidar; the default is the one
// the program family ships with.
QString sysdbaPassword();
// That default, whatever the registry says: what alias rows hold (never read back).
QString defaultSysdbaPassword();
void setSysdbaPassword(const QString& password);

// Program file of the external SQL editor the data-source wizard offers ("&Edytor"); empty when none is
// set up. Registry value "SqlEditor" under HKEY_CURRENT_USER\Software\PelWarth\Tolvidar.
QString sqlEditorProgram();
void setSqlEditorProgram(const QString& programFile);

} // namespace platform
