#include "platform/data/OdbcDrivers.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/DataSet.h"
#include <QFileInfo>
#include <odbcinst.h>

namespace {

// A value of odbc.ini or odbcinst.ini, as unixODBC finds it (user and system files).
QString ProfileValue(const QString& section, const QString& key, const char* file)
{
    if (section.isEmpty())
        return {};
    char buffer[1024] = {};
    SQLGetPrivateProfileString(section.toUtf8().constData(), key.toUtf8().constData(), "", buffer, sizeof buffer, file);
    return QString::fromUtf8(buffer).trimmed();
}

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

} // namespace

TOdbcDriverRef FindOdbcDriver(const QString& odbc)
{
    const TConnectionItems items = TConnectionItems::Parse(odbc);
    TOdbcDriverRef ref;
    ref.name = items.Value(QStringLiteral("DRIVER"));
    if (ref.name.isEmpty()) {
        ref.dsn = items.Value(QStringLiteral("DSN"));
        ref.name = ProfileValue(ref.dsn, QStringLiteral("Driver"), "ODBC.INI");
    }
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
        if (TConnectionItems::Parse(odbc).Has(key) || !ProfileValue(driver.dsn, key, "ODBC.INI").isEmpty())
            return odbc;
        QString result = odbc;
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
    TConnectionItems items = TConnectionItems::Parse(odbc);
    QString file = items.Value(QStringLiteral("Database"));
    if (!items.Has(QStringLiteral("Database")))
        file = ProfileValue(driver.dsn, QStringLiteral("Database"), "ODBC.INI");
    if (!file.isEmpty() && !QFileInfo(file).isFile())
        throw EDatabaseError(QStringLiteral("Nie znaleziono pliku bazy danych: %1").arg(file));
    items.Remove(QStringLiteral("NoCreat"));
    items.Set(QStringLiteral("NoCreat"), QStringLiteral("1"));
    return items.ToPairs().join(u';');
}
