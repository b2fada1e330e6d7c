// What unixODBC knows of this workstation: the installed drivers, the data sources (DSNs) and the
// keywords each driver's setup library declares for a connection.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>

struct TOdbcDataSource {
    QString Name;
    QString Driver; // the driver's description as the data source names it
};

struct TOdbcKeyword {
    enum Kind { Text, List, Combo, FileName, Label, Hidden, Password };
    QString Name;
    QString Value; // the default the driver gives
    Kind Type = Text;
    QStringList Choices; // List and Combo
    QString Help;
};

// While one lives, the drivers, the data sources and the values of odbc.ini and odbcinst.ini are read
// once and then served from memory to the thread that made it (work that reads them over and over,
// where the files stay as they are: opening a report, the connection-string fuzz target). One within
// another on that thread shares it; one made on another thread meanwhile serves nothing.
class TOdbcRegistrySnapshot {
public:
    TOdbcRegistrySnapshot();
    ~TOdbcRegistrySnapshot();
    TOdbcRegistrySnapshot(const TOdbcRegistrySnapshot&) = delete;
    TOdbcRegistrySnapshot& operator=(const TOdbcRegistrySnapshot&) = delete;

private:
    bool FNested = false; // counted: it keeps the memory alive
};
// A value of odbc.ini ("ODBC.INI") or odbcinst.ini ("ODBCINST.INI"), as unixODBC finds it (user and
// system files); empty when the section or key is not there.
QString OdbcProfileValue(const QString& section, const QString& key, const char* file);

// Driver names in the order unixODBC lists them.
QStringList OdbcDrivers();
// User and system data sources.
QList<TOdbcDataSource> OdbcDataSources();
// The connection keywords of a driver, as its setup library declares them, those alone that its family
// takes from a connection string (ConnectionPolicy.h); for a server driver without one (Debian's
// PostgreSQL and MariaDB drivers) those of KnownServerKeywords; empty otherwise.
QList<TOdbcKeyword> OdbcDriverKeywords(const QString& driver);
// The keywords that reach a server with the PostgreSQL (psqlODBC) and MariaDB drivers, found by
// the driver's library in odbcinst.ini: server, port, database, SSL, and MariaDB's character set and
// time-outs.
QList<TOdbcKeyword> KnownServerKeywords(const QString& driver);
