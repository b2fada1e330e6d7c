// Open database connections shared by the data sets that use the same target (an SQLite database
// through its driver: one connection each). The connection closes when the last data set using it
// lets go.
#pragma once
#include "platform/data/ConnectionString.h"
#include <QSqlDatabase>
#include <memory>

struct TOdbcConnectionInfo;

class TDbConnection {
public:
    // The open connection for a target, opened now when no data set holds it or the one held
    // was dropped by the server. An ODBC connection reads only: its session is put into the
    // driver's read-only mode. A Firebird file is attached without its database triggers, a package
    // file or a server only as DatabaseTrust.h allows (EConnectionRefused otherwise). Throws
    // EDatabaseError with the driver's message; nothing stays registered then.
    static std::shared_ptr<TDbConnection> Acquire(const TDbTarget& target);

    explicit TDbConnection(QString connectionName, TDbTarget target);
    ~TDbConnection();
    TDbConnection(const TDbConnection&) = delete;
    TDbConnection& operator=(const TDbConnection&) = delete;

    QSqlDatabase Database() const;
    const TDbTarget& Target() const { return FTarget; }
    bool IsFirebird() const { return FTarget.kind == TDbTarget::Firebird; }
    // The identifier quote character of the driver.
    QChar QuoteChar() const;
    // An identifier (a table or field name, "schema.table" allowed) quoted for SQL text.
    QString QuoteName(const QString& name) const;
    // The ODBC handle and what its driver can do (ODBC connections only), read at first use.
    std::shared_ptr<const TOdbcConnectionInfo> OdbcInfo() const;

    // Whether stopping one statement stops every statement running on the connection (SQLite's
    // interrupt, which holds until none runs): a connection to leave to the statements it has.
    bool StopReachesEveryStatement() const;
    // Whether the server dropped the connection (a stopped or restarted server): ODBC drivers
    // say so after a failed call, Firebird answers a ping.
    bool Lost() const;
    // Takes the connection out of the pool: the next Acquire of its target opens a new one,
    // while those who hold this one keep it until they let go.
    void Forget();

    // The SQLite database under an ODBC connection of the SQLite driver (sqlite3*, for an interrupt);
    // nullptr for other drivers.
    void* SqliteHandle() const { return FSqlite; }

private:
    QString FConnectionName;
    TDbTarget FTarget;
    void* FSqlite = nullptr;
    mutable std::shared_ptr<const TOdbcConnectionInfo> FOdbcInfo;
};
