#include "platform/data/DatabaseTrust.h"
#include "platform/Firebird.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/DataSet.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QMutex& Lock()
{
    static QMutex lock;
    return lock;
}

QStringList& Trusted()
{
    static QStringList files;
    return files;
}

std::function<bool(const QString&)>& ServerRule()
{
    static std::function<bool(const QString&)> rule;
    return rule;
}

QSet<QString>& Agreed()
{
    static QSet<QString> places;
    return places;
}

QStringList& Chosen()
{
    static QStringList places;
    return places;
}

// The program's own database: its name, its file's device and inode (a local file), and what its
// engine says of it.
struct TProgramDatabase {
    QString Name;
    dev_t Device = 0;
    ino_t Inode = 0;
    QString EngineFile;
    QString Created;
};

std::optional<TProgramDatabase>& Own()
{
    static std::optional<TProgramDatabase> own;
    return own;
}

bool SameFile(const QString& path, dev_t device, ino_t inode)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_dev == device && st.st_ino == inode;
}

// The file as the engine resolved it and the database's creation time; empty when not readable.
QPair<QString, QString> EngineIdentity(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select rdb$get_context('SYSTEM', 'DB_NAME'), mon$creation_date from mon$database"))
        || !q.next())
        return {};
    return {q.value(0).toString().trimmed(), q.value(1).toDateTime().toString(Qt::ISODateWithMs)};
}

} // namespace

QString RealPath(const QString& path)
{
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : real;
}

TTrustedPackageFile::TTrustedPackageFile(QString path) : FPath(RealPath(path))
{
    const QMutexLocker locked(&Lock());
    Trusted() << FPath;
}

TTrustedPackageFile::~TTrustedPackageFile()
{
    const QMutexLocker locked(&Lock());
    Trusted().removeOne(FPath);
}

bool IsTrustedPackageFile(const QString& path)
{
    const QString real = RealPath(path);
    const QMutexLocker locked(&Lock());
    return Trusted().contains(real);
}

bool IsPackageFileName(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("olp"), Qt::CaseInsensitive) == 0;
}

void SetFirebirdRule(std::function<bool(const QString&)> rule)
{
    const QMutexLocker locked(&Lock());
    ServerRule() = std::move(rule);
}

bool FirebirdNamed(const QString& databaseName)
{
    std::function<bool(const QString&)> rule;
    {
        const QMutexLocker locked(&Lock());
        rule = ServerRule();
    }
    return rule && rule(databaseName);
}

bool FirebirdPlaceAllowed(const QString& databaseName)
{
    if (FirebirdNamed(databaseName))
        return true;
    const QString place = FirebirdPlaceOf(databaseName);
    const QMutexLocker locked(&Lock());
    return !place.isEmpty() && (Agreed().contains(place) || Chosen().contains(place));
}

void AgreeFirebirdPlace(const QString& databaseName)
{
    const QString place = FirebirdPlaceOf(databaseName);
    if (place.isEmpty())
        return;
    const QMutexLocker locked(&Lock());
    Agreed().insert(place);
}

TChosenFirebirdPlace::TChosenFirebirdPlace(const QString& databaseName) : FPlace(FirebirdPlaceOf(databaseName))
{
    const QMutexLocker locked(&Lock());
    Chosen() << FPlace;
}

TChosenFirebirdPlace::~TChosenFirebirdPlace()
{
    const QMutexLocker locked(&Lock());
    Chosen().removeOne(FPlace);
}

std::unique_ptr<TChosenFirebirdPlace> ChooseFirebirdPlace(const QString& connectionString)
{
    try {
        const TDbTarget target = TranslateConnectionString(connectionString);
        if (target.kind == TDbTarget::Firebird && Firebird::isServerName(target.database))
            return std::make_unique<TChosenFirebirdPlace>(target.database);
    } catch (const EDatabaseError&) {
        // leads nowhere: the connect says why
    }
    return nullptr;
}

QString FirebirdPlaceOf(const QString& databaseName)
{
    const QString server = FirebirdServerOf(databaseName);
    if (server.isEmpty())
        return {};
    return server + u'\n' + QDir::cleanPath(FirebirdPathOf(databaseName).trimmed());
}

void SetProgramDatabase(const QSqlDatabase& db)
{
    TProgramDatabase own;
    own.Name = db.databaseName();
    if (!Firebird::isServerName(own.Name)) {
        struct stat st {};
        if (::stat(QFile::encodeName(own.Name).constData(), &st) == 0) {
            own.Device = st.st_dev;
            own.Inode = st.st_ino;
        }
    }
    std::tie(own.EngineFile, own.Created) = EngineIdentity(db);
    const QMutexLocker locked(&Lock());
    Own() = std::move(own);
}

void ForgetProgramDatabase()
{
    const QMutexLocker locked(&Lock());
    Own().reset();
}

bool IsProgramDatabaseName(const QString& databaseName)
{
    std::optional<TProgramDatabase> own;
    {
        const QMutexLocker locked(&Lock());
        own = Own();
    }
    if (!own || databaseName.trimmed().isEmpty())
        return false;
    const bool server = Firebird::isServerName(databaseName);
    if (server != Firebird::isServerName(own->Name))
        return false;
    if (!server)
        return RealPath(databaseName) == RealPath(own->Name)
               || (own->Inode != 0 && SameFile(databaseName, own->Device, own->Inode));
    return FirebirdServerOf(databaseName) == FirebirdServerOf(own->Name)
           && QDir::cleanPath(FirebirdPathOf(databaseName))
                      .compare(QDir::cleanPath(FirebirdPathOf(own->Name)), Qt::CaseInsensitive)
                  == 0;
}

bool IsProgramDatabase(const QSqlDatabase& attached)
{
    std::optional<TProgramDatabase> own;
    {
        const QMutexLocker locked(&Lock());
        own = Own();
    }
    if (!own || own->EngineFile.isEmpty())
        return false;
    const auto [file, created] = EngineIdentity(attached);
    return file == own->EngineFile && created == own->Created;
}

namespace {

// The folder of the engine's lock and shared-memory files (fb_init, fb_lock_*, ...).
QString EngineLockFolder()
{
    const QString set = qEnvironmentVariable("FIREBIRD_LOCK");
    return RealPath(set.isEmpty() ? QStringLiteral("/tmp/firebird") : set);
}

bool Inside(const QString& path, const QString& folder)
{
    return !folder.isEmpty() && path.startsWith(folder + u'/');
}

// The engine's security databases: the system one and the one of the engine's root folder.
bool IsSecurityDatabase(const QString& path)
{
    QStringList known{QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb")};
    if (const QString root = qEnvironmentVariable("FIREBIRD"); !root.isEmpty())
        known << root + QStringLiteral("/security3.fdb");
    for (const QString& k : known)
        if (RealPath(k) == path)
            return true;
    return false;
}

// Whether the first page is a Firebird database's header page: its page type, a page size the
// engine writes, an on-disk structure version marked as Firebird's, and a file holding the page.
bool FirebirdHeader(const QByteArray& page, qint64 fileSize)
{
    if (page.size() < 20 || static_cast<unsigned char>(page.at(0)) != 1)
        return false;
    const auto word = [&page](int at) {
        return static_cast<quint16>(static_cast<unsigned char>(page.at(at))
                                    | (static_cast<unsigned char>(page.at(at + 1)) << 8));
    };
    const quint16 pageSize = word(16);
    const quint16 ods = word(18);
    const bool size = pageSize == 1024 || pageSize == 2048 || pageSize == 4096 || pageSize == 8192 || pageSize == 16384
                      || pageSize == 32768;
    return size && (ods & 0x8000) != 0 && (ods & 0x7fff) >= 10 && fileSize >= pageSize;
}

} // namespace

QString FirebirdFileRefusal(const QString& path)
{
    const QString real = RealPath(path);
    if (Inside(real, EngineLockFolder()))
        return QStringLiteral("Plik %1 jest plikiem blokad silnika Firebird, nie bazą danych: program go nie otwiera.")
            .arg(real);
    if (IsSecurityDatabase(real))
        return SecurityDatabaseRefusal(real);
    const QString notDatabase =
        QStringLiteral("Plik %1 nie jest bazą danych Firebird, więc program go nie otwiera.").arg(real);
    // Without waiting: a pipe or a device would hold the reader.
    const int fd = ::open(QFile::encodeName(real).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {}; // missing or unreadable: the open says so
    struct stat st {};
    QByteArray page(32, '\0');
    ssize_t got = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        got = ::pread(fd, page.data(), page.size(), 0);
    ::close(fd);
    if (got < 0 || !FirebirdHeader(page.left(got), st.st_size))
        return notDatabase;
    return {};
}

QString SecurityDatabaseRefusal(const QString& path)
{
    return QStringLiteral("Plik %1 to baza bezpieczeństwa silnika Firebird (jego użytkownicy i hasła): nie jest "
                          "źródłem danych żadnego raportu.")
        .arg(path);
}

bool HoldsEngineUsers(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    return q.exec(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'PLG$USERS'"))
           && q.next() && q.value(0).toInt() > 0;
}

QStringList FirebirdCodeObjects(const QSqlDatabase& db)
{
    // Only what the database's author made (system flag 0): the engine's own objects run nothing foreign.
    // Triggers are not among them: database triggers are off for such a file, a table's fire only on
    // writes, which a data set's read-only transaction never makes; a view runs code only through
    // these.
    static const struct {
        const char* sql;
        const char* kind;
    } probes[] = {
        {"select trim(rdb$procedure_name) from rdb$procedures where coalesce(rdb$system_flag, 0) = 0", "procedura"},
        {"select trim(rdb$function_name) from rdb$functions where coalesce(rdb$system_flag, 0) = 0", "funkcja"},
        {"select trim(rdb$package_name) from rdb$packages where coalesce(rdb$system_flag, 0) = 0", "pakiet PSQL"},
        {"select trim(rdb$function_name) from rdb$filters where coalesce(rdb$system_flag, 0) = 0", "filtr BLOB"},
        {"select trim(rdb$relation_name) from rdb$relations where rdb$external_file is not null", "tabela zewnętrzna"},
    };
    QStringList found;
    for (const auto& probe : probes) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QString::fromLatin1(probe.sql)))
            throw std::runtime_error(q.lastError().text().toStdString());
        while (q.next())
            found << QString::fromUtf8(probe.kind) + u' ' + q.value(0).toString();
    }
    return found;
}

bool HoldsPackageTables(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    return q.exec(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name in ('TREPTEMPLATE', "
                                 "'TDATASET')"))
           && q.next() && q.value(0).toInt() > 0;
}

QString FirebirdServerOf(const QString& databaseName)
{
    if (!Firebird::isServerName(databaseName))
        return {};
    const qsizetype scheme = databaseName.indexOf(QLatin1String("://"));
    if (scheme > 0 && scheme == databaseName.indexOf(u':')) { // inet://host[:port]/path and the like
        const QString rest = databaseName.mid(scheme + 3);
        QString host = rest.left(rest.indexOf(u'/')).toLower();
        const qsizetype colon = host.lastIndexOf(u':');
        if (colon > 0 && !host.endsWith(u']'))
            return host.left(colon) + u'/' + host.mid(colon + 1);
        return host + QStringLiteral("/3050");
    }
    QString server = databaseName.left(databaseName.indexOf(u':')).toLower();
    if (!server.contains(u'/'))
        server += QStringLiteral("/3050");
    return server;
}

QString FirebirdPathOf(const QString& databaseName)
{
    const qsizetype scheme = databaseName.indexOf(QLatin1String("://"));
    if (scheme > 0 && scheme == databaseName.indexOf(u':')) {
        const QString rest = databaseName.mid(scheme + 3);
        return rest.mid(rest.indexOf(u'/') + 1);
    }
    return databaseName.mid(databaseName.indexOf(u':') + 1);
}

} // namespace platform
