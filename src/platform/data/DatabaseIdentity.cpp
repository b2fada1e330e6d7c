#include "platform/data/DatabaseIdentity.h"
#include "platform/Firebird.h"
#include "platform/data/ConnectionPolicy.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/DataSet.h"
#include "platform/data/OdbcDrivers.h"
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// A file's one name: the real path when it exists, else the clean absolute path. (A value without a
// folder, a server's database name or a file of the working folder, stays as written.)
QString FileKey(const QString& file)
{
    const QFileInfo info(file);
    const QString real = info.canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : real;
}

// Where a Firebird database is: "host:path" with the host in lower case, or a local file.
QString FirebirdKey(const QString& database)
{
    if (!platform::Firebird::isServerName(database))
        return FileKey(database);
    const qsizetype colon = database.indexOf(u':');
    return database.left(colon).toLower() + database.mid(colon);
}

// The items that say where a database is, by the names the Debian drivers give them.
const char* const kFileItems[] = {"DATABASE", "DBNAME", "DBQ"};
const char* const kPlaceItems[] = {"SERVER", "SERVERNAME", "HOST", "PORT", "SOCKET", "DB"};

} // namespace

QString DatabaseIdentity(const QString& connectionString, bool followDataLink)
{
    const TConnectionItems ado = TConnectionItems::Parse(connectionString);
    const QString dataLink = ado.Value(QStringLiteral("File Name"));
    if (!dataLink.isEmpty() && !followDataLink)
        return QStringLiteral("udl\n") + FileKey(dataLink);
    TDbTarget target;
    try {
        target = TranslateConnectionString(connectionString);
    } catch (const EDatabaseError&) {
        return {};
    }
    if (target.kind == TDbTarget::Firebird)
        return QStringLiteral("fb\n") + FirebirdKey(target.database);

    const TConnectionItems items = TConnectionItems::Parse(target.odbc);
    const TOdbcDriverRef driver = FindOdbcDriver(target.odbc);
    if (driver.name.isEmpty() && driver.library.isEmpty())
        return {};
    const QString library = driver.library.contains(u'/') ? FileKey(driver.library) : driver.library.trimmed();
    QStringList parts{QStringLiteral("odbc"), library.isEmpty() ? driver.name.trimmed().toLower() : library};
    const auto value = [&](const char* name) {
        const QString key = QLatin1String(name);
        return items.Has(key) ? items.Value(key).trimmed() : DataSourceValue(driver.dsn, key);
    };
    for (const char* name : kFileItems) {
        const QString v = value(name);
        parts << QLatin1String(name) + u'=' + (v.contains(u'/') ? FileKey(v) : v);
    }
    for (const char* name : kPlaceItems)
        parts << QLatin1String(name) + u'=' + value(name).toLower();
    return parts.join(u'\n');
}

QString DatabaseDescription(const QString& connectionString)
{
    TDbTarget target;
    try {
        target = TranslateConnectionString(connectionString);
    } catch (const EDatabaseError&) {
        return StripCredentials(connectionString).left(300);
    }
    if (target.kind == TDbTarget::Firebird)
        return target.database;
    const TOdbcItems items = ReadOdbcItems(target.odbc);
    QString source;
    QString server, port, database;
    for (const auto& [name, value] : items) {
        if (SameName(name, u"DRIVER") || SameName(name, u"DSN"))
            source = value;
        else if (SameName(name, u"Servername") || SameName(name, u"SERVER"))
            server = value;
        else if (SameName(name, u"Port"))
            port = value;
        else if (SameName(name, u"Database"))
            database = value;
    }
    QString place = server;
    if (!port.isEmpty())
        place += u':' + port;
    if (!database.isEmpty())
        place += place.isEmpty() ? database : u'/' + database;
    return place.isEmpty() ? source : QStringLiteral("%1 (%2)").arg(place, source);
}
