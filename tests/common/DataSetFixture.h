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

// Runs a statement on an SQLite file with the sqlite3 program: another process, which does not wait
// for a lock. What it said when it failed; empty when it ran.
QString RunInAnotherProgram(const QString& file, const QString& statement);

// Orders (master: REGION, YEAR) and their lines (detail on both), plus a table with an index.
void CreateSalesDatabase(const QString& file);

// "Driver=SQLite3;Database=FILE".
QString OdbcString(const QString& file);

// Names of the data layer's open connections.
QStringList OpenDataConnections();

// A statement that runs for hours before its one row, and one that gives it at once, on a database
// of an engine: SQLite through its ODBC driver (a recursive query that never ends) and embedded
// Firebird (a count over four copies of a system table). Both name their one field N.
struct TEndlessStatement {
    const char* engine;
    QString connection;
    QString endless;
    QString one;  // N = 1
    QString rows; // rows N that come at once, one after another, for hours (1, 2, 3 ... on SQLite; 1s on Firebird)
};
// Both, over an SQLite file given a table T holding N = 1, and a Firebird file the caller made.
QList<TEndlessStatement> EndlessStatements(const QString& sqliteFile, const QString& firebirdFile);

// Texts whose letters fall across the data layer's buffers and pieces: "a", then `letter` (one to
// four UTF-8 bytes; two UTF-16 units for a letter outside the BMP) as often as it fits, then "b"s
// up to `length` UTF-16 units. Returned with the number of `letter`s and of "b"s.
struct TBoundaryText {
    QString letter;
    int length = 0;
    int letters = 0;
    int bs = 0;
    QString text;
};
TBoundaryText BoundaryText(const QString& letter, int length);
// Every length around the buffers and pieces, in each of "x", "ż", "€" and "😀".
QList<TBoundaryText> BoundaryTexts();

// One paragraph of `length` characters (no line break): Polish words, commas, quotes and "<&>".
QString LongParagraph(int length);

} // namespace datatest
