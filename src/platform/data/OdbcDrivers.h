// What the data layer knows of particular ODBC drivers.
#pragma once
#include <QString>

// The driver an ODBC connection string leads to: its DRIVER= name, or the driver that its data
// source names in odbc.ini; with the driver's library from odbcinst.ini when it is listed there.
struct TOdbcDriverRef {
    QString name;
    QString library;
    QString dsn;
};
TOdbcDriverRef FindOdbcDriver(const QString& odbc);

// The connection string with the switch that makes its driver hand over rows while it reads them,
// where the driver otherwise reads the whole result before the first row (the SQLite driver:
// StepAPI=1). A string or data source that sets the switch itself keeps its own value.
QString WithStreamingSwitch(const QString& odbc);
