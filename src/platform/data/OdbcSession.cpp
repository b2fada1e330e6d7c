#include "platform/data/OdbcSession.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/DataSet.h"
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <sql.h>
#include <sqlext.h>

namespace {

SQLHDBC Handle(const QSqlDatabase& db)
{
    const QVariant handle = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    return handle.typeId() == QMetaType::VoidStar ? handle.value<void*>() : nullptr;
}

QString DriverName(SQLHDBC dbc)
{
    SQLCHAR name[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_DRIVER_NAME, name, sizeof name - 1, &length)))
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(name)).toLower();
}

} // namespace

QString WithoutConnectStatements(const QString& odbc)
{
    TConnectionItems items = TConnectionItems::Parse(odbc);
    bool changed = false;
    for (const char* name : {"ConnSettings", "pqopt", "InitStmt"}) {
        while (items.Has(QLatin1String(name))) {
            items.Remove(QLatin1String(name));
            changed = true;
        }
    }
    return changed ? items.ToPairs().join(u';') : odbc;
}

void MakeSessionReadOnly(const QSqlDatabase& db)
{
    const SQLHDBC dbc = Handle(db);
    if (!dbc)
        return;
    const QString driver = DriverName(dbc);
    QString statement;
    if (driver.contains(QLatin1String("psqlodbc")))
        statement = QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY");
    else if (driver.contains(QLatin1String("maodbc")) || driver.contains(QLatin1String("myodbc")))
        statement = QStringLiteral("SET SESSION TRANSACTION READ ONLY");
    if (statement.isEmpty())
        return;
    QSqlQuery q(db);
    if (!q.exec(statement))
        throw EDatabaseError(QStringLiteral("Nie można ustawić połączenia tylko do odczytu: %1")
                                 .arg(q.lastError().databaseText().trimmed()));
}

bool OdbcConnectionDead(const QSqlDatabase& db)
{
    const SQLHDBC dbc = Handle(db);
    if (!dbc)
        return !db.isOpen();
    SQLUINTEGER dead = SQL_CD_FALSE;
    return SQL_SUCCEEDED(SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_TRUE;
}
