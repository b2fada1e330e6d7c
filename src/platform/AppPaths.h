// Folders the program uses: executable folder, configuration folder, temporary folder.
#pragma once
#include <QString>

namespace platform {

// Folder of the running executable (where boot.xml lives).
QString executableDir();
// The user's configuration folder of the program (registry store, settings); created when missing,
// readable by the user alone (0700).
QString configDir();
// Temporary folder of the program; created when missing.
QString tempDir();

// Tests point the program at folders of their own; an empty text restores the default.
void setExecutableDir(const QString& dir);
void setConfigDir(const QString& dir);

} // namespace platform
