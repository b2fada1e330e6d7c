// Boot configuration file "boot.xml" next to the executable, and the users-database location.
#pragma once
#include <QString>

namespace platform {
class MemTable;
}

namespace shell {

// Folder of the executable + "boot.xml".
QString BootFileName();

// The users-database name for the connection; empty when none was found. Asks for a boot file
// when there is none; a cancelled dialog sets BootFileDialogCancelled().
QString FindUsersDatabase();
bool BootFileDialogCancelled();

QString GetUsersDatabasePath();
QString ReadUsersPathFromBoot();
QString CreateBootFromRegistry();
bool CreateBootDataSet(platform::MemTable& table);
void FillBootDefaults(platform::MemTable& table);
QString ReadBootField(const QString& column);
bool WriteBootField(const QString& column, const QString& value);
QString GetUncUsersPath();
QString GetAppFolder();
QString ReadRegistryAppFolder();
void StoreUncUsersPath(const QString& path);
int FindLastRootMarker(const QString& path);
// The path of a server-side database name as this workstation reaches it: the UNC users folder,
// then the part after the last "TOLVIDAR". Written with forward slashes ("\\srv\dane" gives "//srv/dane/...").
QString MapToUncPath(const QString& serverPath);
bool UsersFileExists(const QString& serverPath);
// The network path the last UsersFileExists checked (empty when none could be made), for
// messages that say where the users database was looked for.
QString LastCheckedUsersPath();
bool FileExistsEx(const QString& fileName);
QString StripBannerTexts(const QString& text);

// The registry key of the program family's values (root HKEY_USERS).
inline const QString kBootRegistryKey = QStringLiteral(".DEFAULT\\Software\\PelWarth\\Tolvidar\\");

} // namespace shell
