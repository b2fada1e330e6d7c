// Throw-away database servers for the tests: a PostgreSQL cluster, a MariaDB data folder and a
// Firebird server, each in a temporary folder on a free port of 127.0.0.1. Each is started by its
// first use and stopped, its folder removed, when the test binary ends (the server also dies with
// the binary when that is killed). The company databases log in as DEMO / demo, the program's
// own login of the tests, as database accounts mirror the program's users.
#pragma once
#include <QString>
#include <QStringList>
#include <memory>
#include <sys/types.h>

namespace servertest {

inline const QString kUser = QStringLiteral("DEMO");
inline const QString kPassword = QStringLiteral("demo");

// One server process: its command, the account it runs as and the folder it keeps.
class TServerProcess {
public:
    struct Spec {
        QStringList command;
        QStringList environment; // NAME=value added to the test's own
        uid_t uid = 0;           // run as this account when the tests run as root
        gid_t gid = 0;
        int stopSignal = 15;
        QString log;
    };
    explicit TServerProcess(Spec spec) : FSpec(std::move(spec)) {}
    ~TServerProcess();
    TServerProcess(const TServerProcess&) = delete;
    TServerProcess& operator=(const TServerProcess&) = delete;

    // Starts the process and waits until the port takes connections; throws on failure.
    void Start(int port);
    // Ends the process with its stop signal and waits for it.
    void Stop();
    bool Running() const { return FPid > 0; }

private:
    Spec FSpec;
    pid_t FPid = -1;
};

class TServer {
public:
    virtual ~TServer();
    int Port() const { return FPort; }
    // Stops and starts the same server on the same port and data.
    void Stop();
    void Start();

protected:
    TServer();
    // Waits, after the port opened, until the server takes logins.
    virtual void WaitReady() {}
    QString FDir; // removed with the server
    int FPort = 0;
    std::unique_ptr<TServerProcess> FProcess;
};

// PostgreSQL, database "firma" owned by DEMO (password login).
class TPostgres : public TServer {
public:
    static TPostgres& Instance();
    // A DSN-less string for the "PostgreSQL Unicode" driver, without the login.
    QString OdbcString() const;
    // Runs SQL with psql as DEMO on "firma"; returns what it prints (tuples only); throws on error.
    QString Sql(const QString& sql) const;

private:
    TPostgres();
    void WaitReady() override;
};

// MariaDB, database "firma" (utf8mb4) with the account DEMO (password login).
class TMariaDb : public TServer {
public:
    static TMariaDb& Instance();
    // A DSN-less string for the "MariaDB Unicode" driver, without the login.
    QString OdbcString() const;
    QString Sql(const QString& sql) const;

private:
    TMariaDb();
};

// A Firebird 3 SuperServer with its own configuration, lock folder and security database
// (SYSDBA with the program's default password).
class TFirebirdServer : public TServer {
public:
    static TFirebirdServer& Instance();
    // The server as clients name it: "127.0.0.1/PORT".
    QString Address() const;
    // The name a client opens a database file of this machine with: "127.0.0.1/PORT:/path".
    QString DatabaseName(const QString& path) const;

private:
    TFirebirdServer();
};

} // namespace servertest
