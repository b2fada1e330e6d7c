// Firebird databases: the users database and offline packages.
// A plain path opens the file embedded, in-process; "host:/path" reaches a server.
#pragma once
#include <QSqlDatabase>
#include <QString>
#include <cstdint>
#include <stdexcept>

class QSqlError;

namespace platform {

// A Firebird failure: the server's message and its SQL error code.
class FbError : public std::runtime_error {
public:
    FbError(const QString& message, const QString& serverMessage, int code);
    QString message() const { return QString::fromStdString(what()); }
    QString serverMessage() const { return m_serverMessage; }
    // The server's first diagnostic, short (FirstDiagnostic), as a message box shows it.
    QString shortServerMessage() const;
    int code() const { return m_code; }

    // From a failed query or connection; context names what was being done.
    static FbError fromSqlError(const QSqlError& error, const QString& context = {});

private:
    QString m_serverMessage;
    int m_code;
};

// The client library's messages of a status vector (ISC_STATUS*), one a line.
QString FbStatusText(const std::intptr_t* status);

// Text travels as UTF-8 between client and server; the server converts to and from the
// columns' own character set (WIN1250 in the users database).
struct FbConnectParams {
    explicit FbConnectParams(QString name = {}) : databaseName(std::move(name)) {}
    QString databaseName; // file path or host:/path
    QString user = QStringLiteral("SYSDBA");
    QString password; // empty: the SYSDBA password setting, unless settingPassword is off
    // An empty password stays empty: the database was named by a file from elsewhere, and the site's
    // SYSDBA password goes only where the program itself chose.
    bool settingPassword = true;
    // Attached without running the database's own triggers (a file from elsewhere: an offline
    // package); needs the rights a local file gives. The open fails when it cannot be done so.
    bool noDbTriggers = false;
    // The transactions Qt starts on it read committed (rec_version) and nowait: a database that
    // several workstations write at the same time.
    bool readCommittedNoWait = false;
};

class Firebird {
public:
    // True for "host:/path" and "host/port:/path" names that go to a server.
    static bool isServerName(const QString& databaseName);

    // Opens a named Qt connection (QIBASE). Throws FbError naming the database on failure:
    // a missing file, a file that is not a Firebird database, a refused login.
    static QSqlDatabase open(const QString& connectionName, const FbConnectParams& params);
    // Closes and removes a connection opened by open().
    static void close(const QString& connectionName);
    // Whether the server still answers on an open connection (one round trip); false for a
    // connection the server dropped. An embedded connection is always there.
    static bool ping(const QSqlDatabase& db);
    // Whether an error says the connection to the server was lost (the server stopped, the
    // network went down): the connection must be opened again.
    static bool isConnectionLost(const FbError& error);

    // Creates a new database file (dialect 3) through the client library; throws FbError.
    static void createDatabase(const QString& databaseName, const QString& user, const QString& password,
                               const QString& charset = QStringLiteral("WIN1250"), int pageSize = 8192);
    // Whether the engine writes every page through to the disk at once (the default) or leaves it to
    // the system; a file that is synced and renamed into place when complete needs no forced writes
    // while it is made. Needs the only attachment; attaches without the database's triggers; throws
    // FbError.
    static void setForcedWrites(const QString& databaseName, bool on);
};

// A transaction bracket on a connection: rolls back in the destructor unless committed.
class FbTransaction {
public:
    explicit FbTransaction(QSqlDatabase db);
    ~FbTransaction();
    FbTransaction(const FbTransaction&) = delete;
    FbTransaction& operator=(const FbTransaction&) = delete;
    void commit();

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

} // namespace platform
