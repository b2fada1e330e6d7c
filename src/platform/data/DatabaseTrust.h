// Which Firebird databases a data set may reach beyond a plain local file. An offline package is read
// only through the package's own checks, so a data set attaches to a package file only when the
// program vouches for it (its checked copy, or the package it is writing itself); a Firebird server
// only when the user's own configuration names it (an alias, boot.xml), which the shell decides.
#pragma once
#include <QString>
#include <functional>

namespace platform {

// A package file a data set may attach to while the object lives.
class TTrustedPackageFile {
public:
    explicit TTrustedPackageFile(QString path);
    ~TTrustedPackageFile();
    TTrustedPackageFile(const TTrustedPackageFile&) = delete;
    TTrustedPackageFile& operator=(const TTrustedPackageFile&) = delete;
    const QString& Path() const { return FPath; }

private:
    QString FPath;
};

// Whether the file is one a TTrustedPackageFile vouches for (by its real path).
bool IsTrustedPackageFile(const QString& path);

// Whether a local file is an offline package by its name (".olp" in any letter case).
bool IsPackageFileName(const QString& path);

// The rule that decides whether a Firebird server ("host[/port]:path") may be reached; until one is
// set, none may.
void SetFirebirdServerRule(std::function<bool(const QString& databaseName)> rule);
bool FirebirdServerAllowed(const QString& databaseName);

// "host/port" of a server name in lower case, the port 3050 when it gives none; empty for a local file.
QString FirebirdServerOf(const QString& databaseName);

} // namespace platform
