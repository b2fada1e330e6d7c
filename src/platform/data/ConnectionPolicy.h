// What an ODBC connection string may carry to the driver manager. A string that came with a file is
// rebuilt, never filtered: the driver must be one registered with the driver manager (by its name) or
// a data source the administrator set up, and only the options the program's own connection dialog
// writes for that driver's family pass, each under its one name, with a value of the kind it takes
// and no character that any of the parsers on the way (the driver manager's, the drivers' own) could
// read apart. Everything else is left out and named, so that the user can be told.
#pragma once
#include "platform/data/ConnectionString.h"
#include "platform/data/DataSet.h"
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// A connection string as unixODBC's driver manager reads it: blanks and ";" before a name are skipped,
// the name runs to the first "=" as it stands, a value in braces runs to the first "}" not doubled,
// any other value to the next ";"; a name given again takes the later value in the place of the first;
// after a DSN no DRIVER or FILEDSN counts, after either of those no DSN. The text ends at a NUL.
TOdbcItems ReadOdbcItems(const QString& text);

// Whether two option names are one to the driver manager: ASCII letters compare without regard to case,
// every other character as it is.
bool SameName(QStringView a, QStringView b);

// The family of a driver by its name and library (odbcinst.ini's Driver entry).
TDriverFamily DriverFamily(const QString& driverName, const QString& library);

// The options the connection dialog offers for a family (the names it writes), in its order.
QStringList DialogOptions(TDriverFamily family);

// The options of a family that decide where its connections go and how they are protected (server,
// port, database or file, SSL): each as its one name, then the other names the driver reads it under.
QList<QStringList> PlaceOptions(TDriverFamily family);

// Whether an option (by its one name) names a database file of the family, a server.
bool IsFileOption(TDriverFamily family, const QString& option);
bool IsHostOption(TDriverFamily family, const QString& option);

// The string cannot be used at all: its driver is a path or not registered, its data source unknown.
class EConnectionRefused : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

struct TRebuiltOdbc {
    TDriverFamily Family = TDriverFamily::Other;
    QString Driver;      // the registered name, empty for a data source
    QString Dsn;         // the data source, empty for a driver
    TOdbcItems Options;  // by their one name, in the family's order
    QStringList Dropped; // names of the options left out, as the string wrote them
    // "DRIVER=name;Option=value;..." or "DSN=name;...".
    QString Text() const;
    QString Value(const QString& option) const;
    void Set(const QString& option, const QString& value);
};

// Rebuilds an ODBC string's items (ReadOdbcItems); throws EConnectionRefused.
TRebuiltOdbc RebuildOdbc(const TOdbcItems& items);

// For the Firebird family, which the program reaches itself: DBNAME, UID and PWD by their names
// (DATABASE, USER and PASSWORD read as those), everything else dropped.
TRebuiltOdbc RebuildFirebird(const TOdbcItems& items);
