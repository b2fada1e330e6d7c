/*
 * Reduces a connection string to a key that can be compared. The string is translated first. A
 * Firebird target becomes "fb" plus its normalised location. An ODBC target becomes the driver's
 * library or lower-cased name, followed by one name=value line per place option of its family,
 * filled from the string or else from the data source. SameDatabase compares these keys, while
 * DatabaseDescription reads the same string into a label for the user.
 */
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
    // canonicalFilePath is empty when the file does not exist, so the fallback still makes
    // relative paths absolute and removes . and .. parts.
    return real.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : real;
}

// Where a Firebird database is: "host:path" with the host in lower case, or a local file.
QString FirebirdKey(const QString& database)
{
    if (!platform::Firebird::isServerName(database))
        return FileKey(database);
    const qsizetype colon = database.indexOf(u':');
    // Only the host part is lower-cased: "DBHost:/data/x.fdb" becomes "dbhost:/data/x.fdb" and the
    // path keeps its case.
    return database.left(colon).toLower() + database.mid(colon);
}

} // namespace

QString DatabaseIdentity(const QString& connectionString)
{
    TDbTarget target;
    try {
        target = TranslateConnectionString(connectionString);
    } catch (const EDatabaseError&) {
        // An untranslatable string has an empty identity, which SameDatabase never treats as a
        // match.
        return {};
    }
    if (target.kind == TDbTarget::Firebird)
        return QStringLiteral("fb\n") + FirebirdKey(target.database);

    // The rebuilt string: each option once, by its one name.
    const TOdbcItems items = ReadOdbcItems(target.odbc);
    const TOdbcDriverRef driver = FindOdbcDriver(target.odbc);
    if (driver.name.isEmpty() && driver.library.isEmpty())
        return {};
    const QString library = driver.library.contains(u'/') ? FileKey(driver.library) : driver.library.trimmed();
    QStringList parts{QStringLiteral("odbc"), library.isEmpty() ? driver.name.trimmed().toLower() : library};
    for (const QStringList& names : PlaceOptions(target.family)) {
        const QString& name = names.first();
        QString v;
        bool given = false;
        // No break: when an option appears twice, the last occurrence wins.
        for (const auto& item : items)
            if (SameName(item.first, name)) {
                v = item.second.trimmed();
                given = true;
            }
        // A data source's own value, under any name the driver reads it by.
        for (qsizetype i = 0; !given && i < names.size() && v.isEmpty(); ++i)
            v = DataSourceValue(driver.dsn, names.at(i));
        if (IsFileOption(target.family, name)) {
            if (v.contains(u'/'))
                v = FileKey(v);
        } else if (IsHostOption(target.family, name) || name.contains(QLatin1String("SSL"), Qt::CaseInsensitive)
                   || name.contains(QLatin1String("TLS"), Qt::CaseInsensitive)) {
            v = v.toLower();
        }
        // Every place option is written even when empty, so two keys line up option by option in
        // PlaceOptions order.
        parts << name + u'=' + v;
    }
    return parts.join(u'\n');
}

QString DatabaseIdentity(const QString& connectionString, bool)
{
    return DatabaseIdentity(connectionString);
}

bool SameDatabase(const QString& one, const QString& other)
{
    const QString a = DatabaseIdentity(one);
    return !a.isEmpty() && a == DatabaseIdentity(other);
}

QString DatabaseDescription(const QString& connectionString)
{
    TDbTarget target;
    try {
        target = TranslateConnectionString(connectionString);
    } catch (const EDatabaseError&) {
        // Credentials are stripped and the text is capped at 300 characters.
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
    // Example: SERVER=db1, Port=5432, Database=sales and DRIVER=X give "db1:5432/sales (X)"; with
    // no server, port or database only X is shown.
    return place.isEmpty() ? source : QStringLiteral("%1 (%2)").arg(place, source);
}
