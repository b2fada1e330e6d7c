#include "platform/data/DbConnection.h"
#include "platform/Firebird.h"
#include "platform/data/ConnectionPolicy.h"
#include "platform/data/DataSet.h"
#include "platform/data/DatabaseTrust.h"
#include "platform/data/OdbcCursor.h"
#include "platform/data/OdbcDrivers.h"
#include "platform/data/OdbcSession.h"
#include "platform/data/SqliteGuard.h"
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <optional>

namespace {

// How long a connect waits for a server to answer.
constexpr int kLoginTimeoutSeconds = 15;

QHash<QString, std::weak_ptr<TDbConnection>>& Pool()
{
    static QHash<QString, std::weak_ptr<TDbConnection>> pool;
    return pool;
}

QString DriverMessage(const QSqlError& error)
{
    QString text = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (text.isEmpty())
        text = driver;
    return text;
}

// What QODBC's open() is given: it reads a name holding ".dsn" anywhere as a file data source, passes one
// holding "DRIVER=" or "SERVER=" as it is and puts "DSN=" before any other, then appends ";UID=" and
// ";PWD=" with the user and password as they stand. A DSN string therefore goes without its own "DSN="
// key, the DSN first; items holding ".dsn" go after the login, never in the name.
struct TQodbcOpen {
    QString name, user, password;
};

bool HoldsDsnSuffix(const QString& text)
{
    return text.contains(QLatin1String(".dsn"), Qt::CaseInsensitive);
}

TQodbcOpen QodbcOpen(const QString& odbc)
{
    const TOdbcItems items = ReadOdbcItems(odbc);
    TQodbcOpen open;
    QStringList head, tail;
    QString user, password;
    bool dsn = false;
    for (const auto& [name, value] : items) {
        const QString pair = name + u'=' + OdbcValue(value);
        if (SameName(name, u"UID"))
            user = OdbcValue(value);
        else if (SameName(name, u"PWD"))
            password = OdbcValue(value);
        else if (SameName(name, u"DSN") || SameName(name, u"DRIVER")) {
            if (HoldsDsnSuffix(value))
                throw EConnectionRefused(QStringLiteral("Sterownika ani źródła danych ODBC o nazwie zawierającej "
                                                        "„.dsn” (%1) nie można użyć: warstwa ODBC programu "
                                                        "czyta ją jako plik źródła danych.")
                                             .arg(value.left(200)));
            dsn = SameName(name, u"DSN");
            head.prepend(dsn ? OdbcValue(value) : pair);
        } else if (HoldsDsnSuffix(pair))
            tail << pair;
        else
            head << pair;
    }
    if (dsn && std::any_of(head.cbegin(), head.cend(), [](const QString& p) {
            return p.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive)
                   || p.contains(QLatin1String("SERVER="), Qt::CaseInsensitive);
        }))
        head.first() = QStringLiteral("DSN=") + head.first();
    // After the password when there is one, else after the user (an empty one when none is given).
    if (!tail.isEmpty())
        (!password.isEmpty() ? password : user) += u';' + tail.join(u';');
    open.name = head.join(u';');
    open.user = user;
    open.password = password;
    return open;
}

QString PackageRefusal(const QString& file)
{
    return QStringLiteral("Plik %1 jest pakietem offline: program otwiera go tylko jako pakiet (Otwórz raport), po "
                          "sprawdzeniu jego zawartości, nigdy jako bazę danych źródła danych.")
        .arg(file);
}

QString OwnDatabaseRefusal(const QString& database)
{
    return QStringLiteral("Baza %1 to baza użytkowników programu: nie jest źródłem danych żadnego raportu.")
        .arg(database);
}

// How a data set attaches to a Firebird database. A local file (links resolved) is attached embedded
// as SYSDBA (the engine then checks no password) without its own database triggers, whatever user the
// string names, and only when its first page says it is a database and it is none of the engine's
// own files; an offline package only when the program vouches for the file. A server's database only
// when the user's own configuration names it or the user agreed, with the login the data set was
// given and nothing added to it (at a place only a file names, the program's name where the string
// names no user). The program's own database never.
platform::FbConnectParams FirebirdParams(const TDbTarget& target)
{
    if (platform::IsProgramDatabaseName(target.database))
        throw EConnectionRefused(OwnDatabaseRefusal(target.database));
    if (!platform::Firebird::isServerName(target.database)) {
        platform::FbConnectParams params(platform::RealPath(target.database));
        if (platform::IsPackageFileName(params.databaseName) && !platform::IsTrustedPackageFile(params.databaseName))
            throw EConnectionRefused(PackageRefusal(target.database));
        if (const QString refusal = platform::FirebirdFileRefusal(params.databaseName); !refusal.isEmpty())
            throw EConnectionRefused(refusal);
        params.noDbTriggers = true;
        return params;
    }
    if (!platform::FirebirdPlaceAllowed(target.database))
        throw EConnectionRefused(
            QStringLiteral("Bazy %1 na serwerze Firebird %2 nie wskazuje żaden z aliasów ani "
                           "plik boot.xml, więc program się z nią nie łączy.")
                .arg(platform::FirebirdPathOf(target.database), platform::FirebirdServerOf(target.database)));
    platform::FbConnectParams params(target.database);
    params.user = target.user.isEmpty() && target.bare ? ProgramName() : target.user;
    params.password = target.password;
    params.settingPassword = false;
    return params;
}

// What an attached database must not be, before any statement of a data set runs on it: the
// program's own; for a local file the program does not vouch for, an offline package; for one no
// alias names either, a file holding code a read could run (a procedure may reach another server
// with EXECUTE STATEMENT ON EXTERNAL), whatever the file is called.
void CheckAttached(const TDbTarget& target, const platform::FbConnectParams& params, const QSqlDatabase& db)
{
    if (platform::IsProgramDatabase(db))
        throw EConnectionRefused(OwnDatabaseRefusal(target.database));
    if (platform::Firebird::isServerName(params.databaseName) || platform::IsTrustedPackageFile(params.databaseName))
        return;
    if (platform::HoldsEngineUsers(db))
        throw EConnectionRefused(platform::SecurityDatabaseRefusal(params.databaseName));
    if (platform::HoldsPackageTables(db))
        throw EConnectionRefused(PackageRefusal(target.database));
    if (platform::FirebirdNamed(params.databaseName))
        return;
    QStringList code;
    try {
        code = platform::FirebirdCodeObjects(db);
    } catch (const std::runtime_error& e) {
        throw EConnectionRefused(QStringLiteral("Nie można odczytać opisu bazy %1: %2")
                                     .arg(target.database, QString::fromStdString(e.what())));
    }
    if (code.isEmpty())
        return;
    constexpr int kShown = 10;
    const bool more = code.size() > kShown;
    code = code.mid(0, kShown);
    throw EConnectionRefused(
        QStringLiteral("Plik %1 zawiera obiekty, które mogą uruchomić polecenia poza nim (%2%3), "
                       "i ze względów bezpieczeństwa program go nie otwiera.")
            .arg(target.database, code.join(QStringLiteral(", ")), more ? QStringLiteral(", …") : QString()));
}

} // namespace

std::shared_ptr<TDbConnection> TDbConnection::Acquire(const TDbTarget& target)
{
    const QString key = target.Key();
    if (auto existing = Pool().value(key).lock()) {
        if (!existing->Lost())
            return existing;
        existing->Forget();
    }

    static int counter = 0;
    const QString name = QStringLiteral("tolvidar-data-%1").arg(++counter);
    void* sqlite = nullptr;
    if (target.kind == TDbTarget::Firebird) {
        const platform::FbConnectParams params = FirebirdParams(target);
        QSqlDatabase db;
        try {
            db = platform::Firebird::open(name, params);
        } catch (const platform::FbError& e) {
            // The program's own texts (a missing file, a file in use) stand as they are.
            if (e.serverMessage().isEmpty())
                throw EDatabaseError(e.message());
            throw EDatabaseError(ClassifyFirebird(e.code(), e.serverMessage()), e.serverMessage());
        }
        try {
            CheckAttached(target, params, db);
        } catch (const EDatabaseError&) {
            db = QSqlDatabase();
            platform::Firebird::close(name);
            throw;
        }
    } else {
        // A missing SQLite database is an error naming it, never a new empty file.
        const QString odbc = WithApplicationName(WithStreamingSwitch(WithoutCreatingDatabase(target.odbc)),
                                                 target.family, target.bare);
        const TQodbcOpen open = QodbcOpen(odbc);
        platform::GuardSqliteOpens();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
            db.setDatabaseName(open.name);
            db.setUserName(open.user);
            db.setPassword(open.password);
            // A server that takes the connection and never answers holds no window for long.
            db.setConnectOptions(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY;SQL_ATTR_LOGIN_TIMEOUT=%1")
                                     .arg(kLoginTimeoutSeconds));
            std::optional<EDatabaseError> failure;
            const platform::TSqliteOpenWatch opens;
            const bool opened = db.open();
            sqlite = opens.Opened();
            if (!opened) {
                const QSqlError error = db.lastError();
                const QString detail = DriverMessage(error);
                const TDbFailure kind = ClassifyOdbcError(error.nativeErrorCode(), detail);
                // Whatever the driver says, a connect that failed reached no database.
                failure.emplace(kind == TDbFailure::Other ? TDbFailure::NoConnection : kind, detail);
            } else {
                try {
                    MakeSessionReadOnly(db);
                } catch (const EDatabaseError& e) {
                    failure = e;
                    db.close();
                }
            }
            if (failure) {
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(name);
                throw *failure;
            }
        }
    }
    auto connection = std::make_shared<TDbConnection>(name, target);
    connection->FSqlite = sqlite;
    // The SQLite driver reads another statement's open result to its end before it runs a statement
    // (an endless one never ends): each of its data sets has a connection of its own.
    if (!sqlite)
        Pool().insert(key, connection);
    return connection;
}

TDbConnection::TDbConnection(QString connectionName, TDbTarget target)
    : FConnectionName(std::move(connectionName)), FTarget(std::move(target))
{
}

TDbConnection::~TDbConnection()
{
    // The pool may already hold a newer connection of the same target.
    const auto entry = Pool().constFind(FTarget.Key());
    if (entry != Pool().cend() && entry->expired())
        Pool().remove(FTarget.Key());
    if (IsFirebird()) {
        platform::Firebird::close(FConnectionName);
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(FConnectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(FConnectionName);
}

std::shared_ptr<const TOdbcConnectionInfo> TDbConnection::OdbcInfo() const
{
    if (!FOdbcInfo) {
        auto info = std::make_shared<TOdbcConnectionInfo>(*TOdbcConnectionInfo::Read(Database()));
        info->sqlite = FSqlite;
        FOdbcInfo = std::move(info);
    }
    return FOdbcInfo;
}

bool TDbConnection::StopReachesEveryStatement() const
{
    return !IsFirebird() && OdbcInfo()->dbmsName.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
}

bool TDbConnection::Lost() const
{
    if (IsFirebird())
        return !platform::Firebird::ping(Database());
    return OdbcConnectionDead(Database());
}

void TDbConnection::Forget()
{
    if (Pool().value(FTarget.Key()).lock().get() == this)
        Pool().remove(FTarget.Key());
}

QSqlDatabase TDbConnection::Database() const
{
    return QSqlDatabase::database(FConnectionName, false);
}

QChar TDbConnection::QuoteChar() const
{
    const QSqlDatabase db = Database();
    const QString probe = db.driver() ? db.driver()->escapeIdentifier(QStringLiteral("a"), QSqlDriver::TableName)
                                      : QString();
    if (probe.size() == 3 && probe.at(0) == probe.at(2) && !probe.at(0).isLetterOrNumber())
        return probe.at(0);
    return u'"';
}

QString TDbConnection::QuoteName(const QString& name) const
{
    const QChar q = QuoteChar();
    QStringList parts;
    for (QString part : name.split(u'.')) {
        part = part.trimmed();
        if (part.size() >= 2
            && ((part.front() == q && part.back() == q) || (part.front() == u'[' && part.back() == u']')))
            part = part.mid(1, part.size() - 2);
        part.replace(q, QString(q) + q);
        parts << QString(q) + part + q;
    }
    return parts.join(u'.');
}
