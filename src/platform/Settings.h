// Program settings kept as registry values.
#pragma once
#include <QString>

namespace platform {

// Password of the SYSDBA account used for the users database, offline packages and new aliases.
// Registry value "FirebirdPassword" under HKEY_LOCAL_MACHINE\Software\PelWarth\Tolvidar; the default is the one
// the program family ships with.
QString sysdbaPassword();
void setSysdbaPassword(const QString& password);

} // namespace platform
