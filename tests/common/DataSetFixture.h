// A small company database in an SQLite file, reached through unixODBC and the SQLite ODBC driver.
#pragma once
#include "TestSupport.h"
#include <QString>
#include <QStringList>

namespace datatest {

// Points unixODBC at a test configuration (odbcinst.ini with the SQLite3, "PostgreSQL Unicode" and
// "MariaDB Unicode" drivers and an odbc.ini whose DSN "TolvidarTest" names dsnDatabase()). Runs before
// the first connection.
void UseTestOdbcConfig();
QString OdbcConfigDir();
// The database file the test DSN names.
QString DsnDatabase();

// Runs statements on an SQLite file (created when missing), outside the layer under test.
void Exec(const QString& file, const QStringList& statements);

// Orders (master: REGION, YEAR) and their lines (detail on both), plus a table with an index.
void CreateSalesDatabase(const QString& file);

// "Driver=SQLite3;Database=FILE".
QString OdbcString(const QString& file);

// Names of the data layer's open connections.
QStringList OpenDataConnections();

} // namespace datatest
