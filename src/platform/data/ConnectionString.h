// ADO connection strings as reports store them, and their translation to the
// connections we can open here: ODBC through unixODBC (QODBC) or a Firebird file.
#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The items of a connection string ("name=value;..."), names as written, in order.
// Values may be quoted with " or ' (a doubled quote inside stands for one).
class TConnectionItems {
public:
    static TConnectionItems Parse(const QString& text);

    // The value of a name (ignoring case); empty when absent.
    QString Value(const QString& name) const;
    bool Has(const QString& name) const;
    void Set(const QString& name, const QString& value);
    void Remove(const QString& name);
    const QList<QPair<QString, QString>>& Items() const { return FItems; }
    // "name=value" pairs, values quoted where needed.
    QStringList ToPairs() const;

private:
    QList<QPair<QString, QString>> FItems;
};

using TOdbcItems = QList<QPair<QString, QString>>;

// The one reading of a connection string that every step works on (credentials, translation, identity,
// the alias layer). A string whose items, read as unixODBC's driver manager reads them (ReadOdbcItems),
// lead to a driver or data source and name no Provider or File Name is an ODBC string and is read so
// only. Any other is an ADO string: its items read as TConnectionItems reads them, its Extended
// Properties read as the driver manager reads them.
struct TConnectionReading {
    bool Ado = false;
    TConnectionItems AdoItems; // an ADO string's items
    TOdbcItems Odbc;           // an ODBC string's items, or an ADO string's Extended Properties
};
TConnectionReading ReadConnectionString(const QString& text);

// "name=value" pairs of a reading's top items (the alias layer's parameters).
QStringList ConnectionParams(const QString& connectionString);

// Kinds of ODBC drivers whose options the program knows (ConnectionPolicy.h).
enum class TDriverFamily { PostgreSql, MariaDb, Sqlite, Firebird, Other };

// Where a connection string leads.
struct TDbTarget {
    enum Kind { Odbc, Firebird };
    Kind kind = Odbc;
    TDriverFamily family = TDriverFamily::Other;
    QString odbc;        // ODBC connection string for QODBC (Odbc), rebuilt by ConnectionPolicy.h
    QString database;    // database file or host:/path (Firebird)
    QString user;        // Firebird user
    QString password;    // Firebird password
    QStringList dropped; // options of the string that were left out (ConnectionPolicy.h)
    // A place only a file names: it gets no login but the string's own, no password from a password
    // file and, where the string names no user, the program's name rather than the system's user.
    bool bare = false;
    // A key that tells two targets apart (connections are shared by key).
    QString Key() const;
};

// Translates an ADO connection string. User and password, when given, are added to the
// connection (they come from the login session and never become part of the stored string).
// The ODBC part is rebuilt (ConnectionPolicy.h): only a registered driver or data source and the
// options of its family pass. Throws EDatabaseError for a string that cannot lead anywhere here
// (EConnectionRefused for a driver by path, an unregistered driver or an unknown data source). A
// data-link file the string names is read only when it is a small regular file.
TDbTarget TranslateConnectionString(const QString& connectionString, const QString& user = {},
                                    const QString& password = {});

// The string without its passwords (Password, PWD and every item whose name holds
// "Password", inside "Extended Properties" too); the text itself when it holds none. Works on the
// string's one reading and writes what is left so that it reads back as that reading.
QString StripCredentials(const QString& connectionString);

// Quotes an ODBC attribute value in braces when it holds characters that need it.
QString OdbcValue(const QString& value);
// An item value of an ADO connection string, in double quotes when it holds characters that need it.
// (A value read back by the driver manager too is written with OdbcValue: both read braces alike.)
QString AdoValue(const QString& value);

// The program's name as servers show it to their administrators (letters, digits, ".", "-", "_"): the
// program's own, never one a connection string gives.
QString ProgramName();
