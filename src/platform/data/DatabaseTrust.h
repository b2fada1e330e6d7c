// Which Firebird databases a data set may reach beyond a plain local file. An offline package is read
// only through the package's own checks, so a data set attaches to a package file only when the
// program vouches for it (its checked copy, or the package it is writing itself); a Firebird server
// only when the user's own configuration names it (an alias, boot.xml), which the shell decides.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QSqlDatabase;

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

// The rule that says which Firebird databases the user's own configuration names (a server's database
// "host[/port]:path", or a local file by its real path); until one is set, none. A server's database
// only the rule, the user's agreement or an administrator's choice allows may be reached
// (FirebirdPlaceAllowed); a local file the rule names is the user's own and is not judged by the code
// it holds. Another database on a server the rule names is not allowed by it.
void SetFirebirdRule(std::function<bool(const QString& databaseName)> rule);
bool FirebirdPlaceAllowed(const QString& databaseName);

// Whether the rule alone names the database.
bool FirebirdNamed(const QString& databaseName);
// The user agreed, for a report that names it, that its data sets reach this server's database: it
// may be reached from now on (FirebirdPlaceAllowed), while FirebirdNamed stays as the rule says.
void AgreeFirebirdPlace(const QString& databaseName);

// A server's database an administrator typed into the alias editor may be reached while the object
// lives (the editor's test and the check before the alias is saved); the saved alias then names it.
class TChosenFirebirdPlace {
public:
    explicit TChosenFirebirdPlace(const QString& databaseName);
    ~TChosenFirebirdPlace();
    TChosenFirebirdPlace(const TChosenFirebirdPlace&) = delete;
    TChosenFirebirdPlace& operator=(const TChosenFirebirdPlace&) = delete;

private:
    QString FPlace;
};

// The place of a connection string an administrator typed, chosen while the object lives; none when
// the string leads to no Firebird server.
std::unique_ptr<TChosenFirebirdPlace> ChooseFirebirdPlace(const QString& connectionString);

// A server's database as one text ("host/port" and the path); empty for a local file.
QString FirebirdPlaceOf(const QString& databaseName);

// A local file by its one name: links resolved, the clean absolute path when it does not exist.
QString RealPath(const QString& path);

// The program's own database (the users database) is never a data set's: recorded from its open
// connection (its file, and the file and creation time the engine gives), forgotten when it closes.
void SetProgramDatabase(const QSqlDatabase& db);
void ForgetProgramDatabase();
// Whether a database name names the program's own database: the same file (links resolved), or
// the same server and path.
bool IsProgramDatabaseName(const QString& databaseName);
// Whether an attached Firebird database is the program's own by what its engine says of it.
bool IsProgramDatabase(const QSqlDatabase& attached);

// Why a local file is not attached as a Firebird database; empty when it may be. Refused: the engine's
// own files (those of its lock folder, its security database), anything but a regular file, and a
// file whose first page does not say it is a Firebird database. Reads only that page, never waiting.
QString FirebirdFileRefusal(const QString& path);
// Whether an attached database is a Firebird security database (it holds the engine's users), and
// what the user reads when it is refused.
bool HoldsEngineUsers(const QSqlDatabase& db);
QString SecurityDatabaseRefusal(const QString& path);

// What in a Firebird database could run code when a statement reads it, each as the user reads
// it ("procedura P"): procedures, functions (their own or external), PSQL packages, BLOB filters,
// external tables. Throws std::runtime_error when the metadata cannot be read.
QStringList FirebirdCodeObjects(const QSqlDatabase& db);
// Whether the database holds the tables of an offline package.
bool HoldsPackageTables(const QSqlDatabase& db);

// "host/port" of a server name in lower case, the port 3050 when it gives none; empty for a local file.
QString FirebirdServerOf(const QString& databaseName);
// The path part of a server name ("host[/port]:path", "inet://host[:port]/path").
QString FirebirdPathOf(const QString& databaseName);

} // namespace platform
