/*
 * Reads an ODBC connection string's key=value items, and where they fall short the odbc.ini and
 * odbcinst.ini profiles, to find which driver a string leads to and to rewrite the string for
 * particular drivers. FindOdbcDriver is the base the other functions build on: it gives the driver
 * name, library and data source name they match against. The rewriting functions return the string
 * untouched when nothing applies. Otherwise they either append one pair or rebuild the whole
 * string from its parsed items with Joined, so a removed item and the added pair come out in one
 * form.
 */
#include "platform/data/OdbcDrivers.h"
#include "platform/data/OdbcCatalog.h"
#include "platform/data/ConnectionPolicy.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/DataSet.h"
#include <QFileInfo>
#include <odbcinst.h>

namespace {

QString ProfileValue(const QString& section, const QString& key, const char* file)
{
    return OdbcProfileValue(section, key, file);
}

// One row per driver family: the key and value to add when the driver's name or library contains
// family, compared without regard to case.
struct StreamingSwitch {
    const char* family; // a part of the driver's name or library
    const char* key;
    const char* value;
};

// The SQLite driver reads a whole result into memory unless told to step through it.
constexpr StreamingSwitch kSwitches[] = {{"sqlite", "StepAPI", "1"}};

bool IsSqliteDriver(const TOdbcDriverRef& driver)
{
    const QLatin1String family("sqlite");
    return driver.name.contains(family, Qt::CaseInsensitive) || driver.library.contains(family, Qt::CaseInsensitive);
}

// The first item whose name matches by SameName wins. An absent item and an item with an empty
// value both give an empty string, so callers use HasItem where that difference matters.
QString ItemValue(const TOdbcItems& items, const QString& name)
{
    for (const auto& item : items)
        if (SameName(item.first, name))
            return item.second;
    return {};
}

bool HasItem(const TOdbcItems& items, const QString& name)
{
    for (const auto& item : items)
        if (SameName(item.first, name))
            return true;
    return false;
}

// Rebuilds a connection string in item order, each value passed through OdbcValue, joined with ';'
// and with no trailing separator.
QString Joined(const TOdbcItems& items)
{
    QStringList pairs;
    for (const auto& [name, value] : items)
        pairs << name + u'=' + OdbcValue(value);
    return pairs.join(u';');
}

} // namespace

TOdbcDriverRef FindOdbcDriver(const QString& odbc)
{
    const TOdbcItems items = ReadOdbcItems(odbc);
    TOdbcDriverRef ref;
    ref.name = ItemValue(items, QStringLiteral("DRIVER"));
    // A DRIVER= item takes precedence; only without one is the DSN looked up, and the name becomes
    // the Driver value of that data source's section in ODBC.INI.
    if (ref.name.isEmpty()) {
        ref.dsn = ItemValue(items, QStringLiteral("DSN"));
        ref.name = ProfileValue(ref.dsn, QStringLiteral("Driver"), "ODBC.INI");
    }
    // A name with a slash or ending in ".so" is taken as the library path itself, e.g.
    // DRIVER=/usr/lib/libx.so gives that path as library; any other name is looked up as a section
    // of ODBCINST.INI.
    if (ref.name.contains(u'/') || ref.name.endsWith(QLatin1String(".so")))
        ref.library = ref.name;
    else
        ref.library = ProfileValue(ref.name, QStringLiteral("Driver"), "ODBCINST.INI");
    return ref;
}

QString WithStreamingSwitch(const QString& odbc)
{
    const TOdbcDriverRef driver = FindOdbcDriver(odbc);
    for (const StreamingSwitch& s : kSwitches) {
        const QLatin1String family(s.family);
        if (!driver.name.contains(family, Qt::CaseInsensitive) && !driver.library.contains(family, Qt::CaseInsensitive))
            continue;
        const QString key = QLatin1String(s.key);
        // A StepAPI item in the string, whatever its value, or a non-empty one in the data source,
        // leaves the string as it is.
        if (HasItem(ReadOdbcItems(odbc), key) || !ProfileValue(driver.dsn, key, "ODBC.INI").isEmpty())
            return odbc;
        QString result = odbc;
        // Example: "DSN=x" becomes "DSN=x;StepAPI=1", "DSN=x;" gets no second ';', and an empty
        // string becomes "StepAPI=1".
        if (!result.trimmed().isEmpty() && !result.trimmed().endsWith(u';'))
            result += u';';
        return result + key + u'=' + QLatin1String(s.value);
    }
    return odbc;
}

QString DataSourceValue(const QString& dsn, const QString& key)
{
    return ProfileValue(dsn, key, "ODBC.INI");
}

QString WithoutCreatingDatabase(const QString& odbc)
{
    const TOdbcDriverRef driver = FindOdbcDriver(odbc);
    if (!IsSqliteDriver(driver))
        return odbc;
    TOdbcItems items = ReadOdbcItems(odbc);
    QString file = ItemValue(items, QStringLiteral("Database"));
    // A Database item in the string counts even when empty; only without one does the data
    // source's value apply, and an empty name skips the existence check.
    if (!HasItem(items, QStringLiteral("Database")))
        file = ProfileValue(driver.dsn, QStringLiteral("Database"), "ODBC.INI");
    if (!file.isEmpty() && !QFileInfo(file).isFile())
        throw EDatabaseError(QStringLiteral("Nie znaleziono pliku bazy danych: %1").arg(file));
    // Any NoCreat the string had, in any case and with any value, is dropped, so exactly one
    // NoCreat=1 ends the string.
    items.removeIf([](const QPair<QString, QString>& item) { return SameName(item.first, u"NoCreat"); });
    items.append({QStringLiteral("NoCreat"), QStringLiteral("1")});
    return Joined(items);
}

QString WithApplicationName(const QString& odbc, TDriverFamily family, bool bare)
{
    // Only PostgreSQL strings, and MariaDB strings in bare mode, are rewritten; every other
    // combination returns unchanged.
    if (family != TDriverFamily::PostgreSql && !(bare && family == TDriverFamily::MariaDb))
        return odbc;
    TOdbcItems items = ReadOdbcItems(odbc);
    // "UID=" with an empty value counts as no user; the data source is then checked under three
    // key spellings, and the program's name goes in only when none of them is set.
    if (bare && ItemValue(items, QStringLiteral("UID")).isEmpty()) {
        const TOdbcDriverRef driver = FindOdbcDriver(odbc);
        if (DataSourceValue(driver.dsn, QStringLiteral("UID")).isEmpty()
            && DataSourceValue(driver.dsn, QStringLiteral("Username")).isEmpty()
            && DataSourceValue(driver.dsn, QStringLiteral("USER")).isEmpty()) {
            items.removeIf([](const QPair<QString, QString>& item) { return SameName(item.first, u"UID"); });
            items.append({QStringLiteral("UID"), ProgramName()});
        }
    }
    if (family == TDriverFamily::PostgreSql) {
        // A pqopt the string carried is removed entirely, so its own options do not survive next
        // to the added ones.
        items.removeIf([](const QPair<QString, QString>& item) { return SameName(item.first, u"pqopt"); });
        // psqlODBC hands pqopt to libpq as connection parameters; a path under a file is no file.
        QString pqopt = QStringLiteral("application_name=") + ProgramName();
        if (bare)
            pqopt += QStringLiteral(" passfile=/dev/null/pgpass");
        items.append({QStringLiteral("pqopt"), pqopt});
    }
    return Joined(items);
}
