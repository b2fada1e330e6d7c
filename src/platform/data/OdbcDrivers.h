// What the data layer knows of particular ODBC drivers.
#pragma once
#include "platform/data/ConnectionString.h"
#include <QString>

// The driver an ODBC connection string leads to: its DRIVER= name, or the driver that its data
// source names in odbc.ini; with the driver's library from odbcinst.ini when it is listed there.
struct TOdbcDriverRef {
    QString name;
    QString library;
    QString dsn;
};
TOdbcDriverRef FindOdbcDriver(const QString& odbc);

// A value of a data source in odbc.ini (user and system files, as unixODBC finds them); empty when
// the data source or the value is not there.
QString DataSourceValue(const QString& dsn, const QString& key);

// The connection string with the switch that makes its driver hand over rows while it reads them,
// where the driver otherwise reads the whole result before the first row (the SQLite driver:
// StepAPI=1). A string or data source that sets the switch itself keeps its own value.
QString WithStreamingSwitch(const QString& odbc);

// The connection string with what keeps opening a SQLite database from making it: the driver's
// NoCreat=1, whatever the string or its data source say. Throws EDatabaseError naming the file when
// the database the string names does not exist. Other drivers' strings stay as they are.
QString WithoutCreatingDatabase(const QString& odbc);

// The connection string with the program's name where the driver's family takes one (PostgreSQL:
// application_name through psqlODBC's pqopt), never a name the string itself gives. For a place only
// a file names (bare), nothing goes there that the string does not name: libpq reads no password
// file, and where the string names no user, PostgreSQL and MariaDB get the program's name rather than
// the system's user name.
QString WithApplicationName(const QString& odbc, TDriverFamily family, bool bare = false);
