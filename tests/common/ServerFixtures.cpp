/*
 * Starts throw-away database servers for the tests. Each server type makes a folder under a shared
 * parent, picks a free loopback port and sets up its data with the server's own tools. It then
 * hands a Spec to TServerProcess, which forks and execs the server and polls the port until it
 * takes connections. TServer owns the folder, the port and the process, so Stop and Start reuse
 * all three, and its WaitReady hook lets PostgreSQL wait for logins after the port opens. The
 * server types are function-local statics, built on first use and torn down at exit, process
 * first, then folder.
 */
#include "ServerFixtures.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace servertest {

namespace {

// Every setup failure goes through here, so callers see one exception type: std::runtime_error,
// which TPostgres::WaitReady catches to retry.
[[noreturn]] void Fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

// Gives an empty string when the file cannot be opened, so a missing server log only shortens the
// text of a failure.
QString ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A short write counts as a failure as well as a failed open, and Truncate makes sure no earlier
// content of the file is left behind.
void WriteFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        Fail(QStringLiteral("cannot write ") + path);
}

// Binding port 0 on loopback makes the kernel choose an unused port, which getsockname reads back
// before the socket is closed. Example: the kernel assigns 40123, sin_port holds it in network
// order, and ntohs turns it back into 40123.
int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
        Fail(QStringLiteral("no free port"));
    ::close(fd);
    return ntohs(addr.sin_port);
}

// A successful connect on loopback is the signal Start polls for; the socket is closed at once, so
// the server sees a connection that ends without data.
bool PortTakesConnections(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(port));
    const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// Runs a program to its end; throws with its output when it fails.
QString Run(const QString& program, const QStringList& args, const QStringList& env = {}, const QByteArray& input = {})
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // Each item is split at its first '=' only: "PGPASSWORD=a=b" sets PGPASSWORD to "a=b", because
    // section from field 1 with no end takes the rest.
    for (const QString& item : env)
        e.insert(item.section(u'=', 0, 0), item.section(u'=', 1));
    p.setProcessEnvironment(e);
    p.start(program, args);
    // No time limits: a busy machine may take long; a tool that hangs meets the test's own time-out.
    if (!p.waitForStarted(-1))
        Fail(program + QStringLiteral(" did not start"));
    // The channel is closed even when there is no input, so a tool that reads standard input sees
    // end of file instead of waiting.
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // A crash fails the run even when the exit code reads 0. Only standard output is returned;
    // standard error appears only in the exception text.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        Fail(program + QStringLiteral(" failed: ") + out + QString::fromUtf8(p.readAllStandardError()));
    return out;
}

// Servers that refuse root run as this account when the tests run as root.
std::pair<uid_t, gid_t> ServerAccount(const char* name)
{
    // When not root, the server runs as the tests' own account.
    if (::geteuid() != 0)
        return {::geteuid(), ::getegid()};
    // The named account is tried first, then nobody; the first that exists is used.
    for (const char* account : {name, "nobody"})
        if (const passwd* pw = ::getpwnam(account))
            return {pw->pw_uid, pw->pw_gid};
    Fail(QStringLiteral("no account to run the server as"));
}

// Only root can change owners. Otherwise the files already belong to the account the server runs
// as, and this does nothing.
void Chown(const QString& path, uid_t uid, gid_t gid)
{
    if (::geteuid() == 0 && ::chown(QFile::encodeName(path).constData(), uid, gid) != 0)
        Fail(QStringLiteral("chown failed: ") + path);
}

// Folders of this binary's servers sit under one parent; a folder left by a binary that was
// killed (its process gone) is removed by the next.
QString NewServerDir(const QString& kind)
{
    const QString parent = QDir::tempPath() + QStringLiteral("/tolvidar-test-servers");
    QDir().mkpath(parent);
    // Others and the group may read and traverse the parent, so a server running under another
    // account can reach its own folder inside it, while only the owner may create or delete
    // entries.
    QFile::setPermissions(parent, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup
                                      | QFileDevice::ExeGroup);
    // Folder names end in the PID of the binary that made them. Signal 0 only probes that PID, and
    // ESRCH means no such process exists. Example: "postgres-4711" is removed once process 4711 is
    // gone; a name whose last part is not a number parses to 0 and is kept.
    for (const QFileInfo& old : QDir(parent).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const pid_t pid = pid_t(old.fileName().section(u'-', -1).toInt());
        if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            QDir(old.filePath()).removeRecursively();
    }
    // The name carries kind and this process's PID, so binaries running at the same time get
    // separate folders. A leftover of the same name is cleared first.
    const QString dir = parent + QStringLiteral("/%1-%2").arg(kind).arg(::getpid());
    QDir(dir).removeRecursively();
    if (!QDir().mkpath(dir))
        Fail(QStringLiteral("cannot make ") + dir);
    return dir;
}

} // namespace

// ---- TServerProcess

TServerProcess::~TServerProcess()
{
    Stop();
}

void TServerProcess::Start(int port)
{
    // A second call while the child runs does nothing.
    if (FPid > 0)
        return;
    // Every string is converted before the fork, so the child only uses buffers that are already
    // built. argv and envp point into args and env, which must outlive execve.
    std::vector<QByteArray> args, env;
    for (const QString& a : FSpec.command)
        args.push_back(a.toUtf8());
    // The child gets the tests' whole environment, with Spec.environment appended after it.
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    for (const QString& e : FSpec.environment)
        env.push_back(e.toUtf8());
    std::vector<char*> argv, envp;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (QByteArray& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // O_APPEND keeps the output of an earlier run across a restart. O_CLOEXEC keeps this
    // descriptor out of the server, which keeps only the copies on 1 and 2.
    const int log = ::open(QFile::encodeName(FSpec.log).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0)
        Fail(QStringLiteral("cannot open ") + FSpec.log);
    // The account is switched only as root and only when Spec names a nonzero uid. uid 0, as the
    // Firebird Spec gives, keeps root.
    const bool switchUser = ::geteuid() == 0 && FSpec.uid != 0;
    // Taken before the fork so the child can tell whether the parent ended before the death signal
    // was set up.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    // In the child, standard output and error go to the log and standard input comes from
    // /dev/null.
    if (pid == 0) {
        ::dup2(log, 1);
        ::dup2(log, 2);
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        // Groups go first, then gid, then uid: once setuid drops root, the others can no longer be
        // changed. Exit code 126 sets a failed switch apart from a failed exec (127).
        if (switchUser && (::setgroups(0, nullptr) != 0 || ::setgid(FSpec.gid) != 0 || ::setuid(FSpec.uid) != 0))
            ::_exit(126);
        // The server dies with the test binary, however that ends (asked after the change of
        // account, which clears it).
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent has already ended, no death signal will ever come, so the child ends
        // itself instead of leaving a server behind.
        if (::getppid() != parent)
            ::_exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(log);
    // The log descriptor is closed before this check, so a failed fork does not leave it open.
    if (pid < 0)
        Fail(QStringLiteral("fork failed"));
    FPid = pid;
    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms. waitpid with WNOHANG reaps a child that has already exited, so an early
    // end is reported with the last 2000 characters of its log instead of waiting out the
    // time-out.
    while (!PortTakesConnections(port)) {
        int status = 0;
        if (::waitpid(FPid, &status, WNOHANG) == FPid) {
            FPid = -1;
            Fail(FSpec.command.first() + QStringLiteral(" ended at start: ") + ReadFile(FSpec.log).right(2000));
        }
        if (waited.elapsed() > 300000) { // a server that never opens its port; a busy machine is slow
            Stop();
            Fail(FSpec.command.first() + QStringLiteral(" did not start: ") + ReadFile(FSpec.log).right(2000));
        }
        QThread::msleep(20);
    }
}

// Sends the stop signal and waits up to 20 s, reaping with WNOHANG every 10 ms. After that it
// sends SIGKILL and does a blocking waitpid. FPid is reset on every path.
void TServerProcess::Stop()
{
    if (FPid <= 0)
        return;
    ::kill(FPid, FSpec.stopSignal);
    QElapsedTimer waited;
    waited.start();
    int status = 0;
    while (::waitpid(FPid, &status, WNOHANG) == 0) {
        if (waited.elapsed() > 20000) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, &status, 0);
            break;
        }
        QThread::msleep(10);
    }
    FPid = -1;
}

// ---- TServer

TServer::TServer() = default;

TServer::~TServer()
{
    // The process is ended first, so nothing writes into the folder while it is removed.
    FProcess.reset();
    if (!FDir.isEmpty())
        QDir(FDir).removeRecursively();
}

void TServer::Stop()
{
    // The folder and port stay, so a later Start brings back the same data.
    FProcess->Stop();
}

void TServer::Start()
{
    // Does nothing while the process runs. Otherwise it restarts on the same port and repeats the
    // subclass's readiness wait.
    if (FProcess->Running())
        return;
    FProcess->Start(FPort);
    WaitReady();
}

// ---- PostgreSQL

namespace {
const QString kPgBin = QStringLiteral("/usr/lib/postgresql/15/bin/");
}

TPostgres& TPostgres::Instance()
{
    // A function-local static: built on the first call and destroyed at exit. If the constructor
    // throws, the next call tries again.
    static TPostgres server;
    return server;
}

TPostgres::TPostgres()
{
    FDir = NewServerDir(QStringLiteral("postgres"));
    FPort = FreePort();
    const auto [uid, gid] = ServerAccount("postgres");
    // The folder goes to the server account before initdb, which must create the data folder
    // inside it.
    Chown(FDir, uid, gid);
    const QString data = FDir + QStringLiteral("/data");
    const QString pwfile = FDir + QStringLiteral("/pw");
    // initdb takes the superuser's password from this file, and it must be readable by the server
    // account.
    WriteFile(pwfile, kPassword.toUtf8());
    Chown(pwfile, uid, gid);
    const QString log = FDir + QStringLiteral("/server.log");
    {
        // initdb refuses root too: it runs as the server's account.
        TServerProcess::Spec init{{kPgBin + QStringLiteral("initdb"), QStringLiteral("-D"), data, QStringLiteral("-U"),
                                   kUser, QStringLiteral("--pwfile=") + pwfile, QStringLiteral("--auth=scram-sha-256"),
                                   QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
                                   QStringLiteral("--no-sync")},
                                  {},
                                  uid,
                                  gid,
                                  SIGTERM,
                                  FDir + QStringLiteral("/initdb.log")};
        // Only the command of this Spec is used; initdb runs to its end through Run, not as a
        // TServerProcess.
        const QStringList args = init.command.mid(1);
        // As root, runuser starts initdb as the server account; otherwise the tests' own account
        // runs it.
        if (::geteuid() == 0) {
            Run(QStringLiteral("/usr/sbin/runuser"),
                QStringList{QStringLiteral("-u"), QString::fromUtf8(::getpwuid(uid)->pw_name), QStringLiteral("--"),
                            init.command.first()}
                    + args);
        } else {
            Run(init.command.first(), args);
        }
    }
    // SIGINT: the fast shutdown, which does not wait for the test's own connections.
    FProcess = std::make_unique<TServerProcess>(
        TServerProcess::Spec{{kPgBin + QStringLiteral("postgres"), QStringLiteral("-D"), data, QStringLiteral("-p"),
                              QString::number(FPort), QStringLiteral("-k"), FDir, QStringLiteral("-c"),
                              QStringLiteral("listen_addresses=127.0.0.1"), QStringLiteral("-c"),
                              QStringLiteral("fsync=off"), QStringLiteral("-c"), QStringLiteral("shared_buffers=16MB")},
                             {},
                             uid,
                             gid,
                             SIGINT,
                             log});
    // After the cluster is up, psql over TCP creates "firma". With scram-sha-256 authentication it
    // needs the password from PGPASSWORD.
    FProcess->Start(FPort);
    WaitReady();
    Run(kPgBin + QStringLiteral("psql"),
        {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(FPort),
         QStringLiteral("-U"), kUser, QStringLiteral("-d"), QStringLiteral("postgres"), QStringLiteral("-q"),
         QStringLiteral("-c"), QStringLiteral("create database firma")},
        {QStringLiteral("PGPASSWORD=") + kPassword});
}

// The port opens a moment before the server takes logins.
void TPostgres::WaitReady()
{
    // Retries pg_isready every 50 ms. It exits nonzero until the server takes connections, which
    // Run turns into runtime_error. After 300 s the last error is rethrown.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            Run(kPgBin + QStringLiteral("pg_isready"),
                {QStringLiteral("-q"), QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                 QString::number(FPort)});
            return;
        } catch (const std::runtime_error&) {
            if (waited.elapsed() > 300000)
                throw;
            QThread::msleep(50);
        }
    }
}

QString TPostgres::OdbcString() const
{
    // Uses the port picked at construction, which Stop and Start keep, so the string stays valid
    // across restarts.
    return QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;Database=firma").arg(FPort);
}

QString TPostgres::Sql(const QString& sql) const
{
    // The SQL goes in on standard input. -tA prints bare unaligned rows, and ON_ERROR_STOP makes
    // psql exit nonzero at the first error, so Run throws. Example: "select 1" gives "1" once the
    // trailing newline is trimmed.
    return Run(kPgBin + QStringLiteral("psql"),
               {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(FPort),
                QStringLiteral("-U"), kUser, QStringLiteral("-d"), QStringLiteral("firma"), QStringLiteral("-q"),
                QStringLiteral("-tA"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1")},
               {QStringLiteral("PGPASSWORD=") + kPassword}, sql.toUtf8())
        .trimmed();
}

// ---- MariaDB

TMariaDb& TMariaDb::Instance()
{
    static TMariaDb server;
    return server;
}

TMariaDb::TMariaDb()
{
    FDir = NewServerDir(QStringLiteral("mariadb"));
    FPort = FreePort();
    const auto [uid, gid] = ServerAccount("mysql");
    Chown(FDir, uid, gid);
    const QString data = FDir + QStringLiteral("/data");
    // Resolved from uid: under root this is mysql or nobody, otherwise the tests' own account.
    const QString user = QString::fromUtf8(::getpwuid(uid)->pw_name);
    // Shared by the install and the server, so both use the same InnoDB and logging settings.
    const QStringList quick{QStringLiteral("--innodb-flush-log-at-trx-commit=0"),
                            QStringLiteral("--innodb-buffer-pool-size=32M"), QStringLiteral("--skip-log-bin"),
                            QStringLiteral("--skip-name-resolve")};
    // Root authenticates over the socket as the account running the tests, so the setup SQL below
    // logs in without a password.
    Run(QStringLiteral("/usr/bin/mariadb-install-db"),
        QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--user=") + user,
                    QStringLiteral("--datadir=") + data, QStringLiteral("--auth-root-authentication-method=socket"),
                    QStringLiteral("--auth-root-socket-user=") + QString::fromUtf8(::getpwuid(::geteuid())->pw_name),
                    QStringLiteral("--skip-test-db")}
            + quick);
    FProcess = std::make_unique<TServerProcess>(TServerProcess::Spec{
        QStringList{QStringLiteral("/usr/sbin/mariadbd"), QStringLiteral("--no-defaults"),
                    QStringLiteral("--datadir=") + data, QStringLiteral("--port=") + QString::number(FPort),
                    QStringLiteral("--bind-address=127.0.0.1"),
                    QStringLiteral("--socket=") + FDir + QStringLiteral("/sock"),
                    QStringLiteral("--pid-file=") + FDir + QStringLiteral("/pid"), QStringLiteral("--user=") + user}
            + quick,
        {},
        uid,
        gid,
        SIGTERM,
        FDir + QStringLiteral("/server.log")});
    // There is no WaitReady override: once the port takes connections, the setup runs over the
    // Unix socket at once.
    FProcess->Start(FPort);
    // Creates "firma" and the DEMO account for any host, with every right on "firma" only.
    Run(QStringLiteral("/usr/bin/mariadb"),
        {QStringLiteral("--no-defaults"), QStringLiteral("-S"), FDir + QStringLiteral("/sock"), QStringLiteral("-u"),
         QStringLiteral("root")},
        {},
        QStringLiteral("create database firma character set utf8mb4 collate utf8mb4_polish_ci;"
                       "create user '%1'@'%' identified by '%2'; grant all on firma.* to '%1'@'%';")
            .arg(kUser, kPassword)
            .toUtf8());
}

QString TMariaDb::OdbcString() const
{
    return QStringLiteral("Driver={MariaDB Unicode};Server=127.0.0.1;Port=%1;Database=firma").arg(FPort);
}

QString TMariaDb::Sql(const QString& sql) const
{
    // -N and -B print tab-separated rows without column names. The password is passed on the
    // command line and the SQL on standard input.
    return Run(QStringLiteral("/usr/bin/mariadb"),
               {QStringLiteral("--no-defaults"), QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
                QStringLiteral("-P"), QString::number(FPort), QStringLiteral("-u"), kUser,
                QStringLiteral("-p") + kPassword, QStringLiteral("--default-character-set=utf8mb4"),
                QStringLiteral("-N"), QStringLiteral("-B"), QStringLiteral("firma")},
               {}, sql.toUtf8())
        .trimmed();
}

// ---- Firebird server

namespace {
const QString kFbRoot = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/");
}

TFirebirdServer& TFirebirdServer::Instance()
{
    static TFirebirdServer server;
    return server;
}

TFirebirdServer::TFirebirdServer()
{
    FDir = NewServerDir(QStringLiteral("firebird"));
    FPort = FreePort();
    // A root folder of its own: the engine's files linked in, its own configuration, lock
    // folder and security database.
    const QString root = FDir + QStringLiteral("/root");
    // The lock folder is made before FIREBIRD_LOCK points the tools and server at it.
    QDir().mkpath(root + QStringLiteral("/lock"));
    // The message file, plugins, libraries and UDF folder are linked from the installation, not
    // copied.
    for (const char* part : {"firebird.msg", "plugins", "lib", "UDF"})
        QFile::link(kFbRoot + QLatin1String(part), root + QLatin1Char('/') + QLatin1String(part));
    // The character sets' module is loaded only from a real file under the root (a link to it is
    // passed over, and WIN1250 is then "not installed").
    QDir().mkpath(root + QStringLiteral("/intl"));
    // These two are real copies, as the comment above requires, and a failed copy is fatal.
    for (const char* part : {"intl/libfbintl.so", "intl/fbintl.conf"})
        if (!QFile::copy(kFbRoot + QLatin1String(part), root + QLatin1Char('/') + QLatin1String(part)))
            Fail(QStringLiteral("cannot copy ") + kFbRoot + QLatin1String(part));
    const QString security = root + QStringLiteral("/security3.fdb");
    // The server works on its own copy of the installed security database, so setting the SYSDBA
    // password leaves the system's database untouched.
    if (!QFile::copy(QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb"), security))
        Fail(QStringLiteral("no security3.fdb of firebird3.0-server to copy"));
    QFile::setPermissions(security, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Sets the free port, loopback only, and the copied security database. Super mode serves all
    // connections from one process.
    WriteFile(root + QStringLiteral("/firebird.conf"),
              QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %2\n"
                             "ServerMode = Super\nUdfAccess = None\n")
                  .arg(FPort)
                  .arg(security)
                  .toUtf8());
    // Written empty, so this root has no database aliases and no plugin entries.
    WriteFile(root + QStringLiteral("/databases.conf"), {});
    WriteFile(root + QStringLiteral("/plugins.conf"), {});
    // The isql call and the server get the same root and lock folder through these variables.
    const QStringList env{QStringLiteral("FIREBIRD=") + root, QStringLiteral("FIREBIRD_LOCK=") + root + "/lock"};
    // isql opens the security database as a plain file before any server runs, and sets the SYSDBA
    // password with the Srp plugin.
    Run(QStringLiteral("/usr/bin/isql-fb"),
        {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), security}, env,
        "create or alter user SYSDBA password 'plumtrove' using plugin Srp; commit;\n");
    // uid 0 means no account switch: the server runs as the tests' own account, root included.
    FProcess = std::make_unique<TServerProcess>(TServerProcess::Spec{
        {QStringLiteral("/usr/sbin/firebird")}, env, 0, 0, SIGTERM, FDir + QStringLiteral("/server.log")});
    // There is no WaitReady override here, so an open port counts as ready.
    FProcess->Start(FPort);
}

QString TFirebirdServer::Address() const
{
    return QStringLiteral("127.0.0.1/%1").arg(FPort);
}

QString TFirebirdServer::DatabaseName(const QString& path) const
{
    return Address() + u':' + path;
}

} // namespace servertest
