/*
 * Works on the ODBC connection handle under a Qt SQL database: Handle takes it from the QODBC
 * driver, DriverName identifies the driver from SQL_DRIVER_NAME, and the public functions use both
 * to set a read-only session or ask whether the connection is dead. OdbcLostConnection needs no
 * handle and judges a diagnostic by its SQLSTATE and text.
 */
#include "platform/data/OdbcSession.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/DataSet.h"
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <sql.h>
#include <sqlext.h>

namespace {

SQLHDBC Handle(const QSqlDatabase& db)
{
    // A closed database, or a driver whose handle is not a void*, gives null, and callers then do
    // nothing or fall back to Qt's state.
    const QVariant handle = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    return handle.typeId() == QMetaType::VoidStar ? handle.value<void*>() : nullptr;
}

QString DriverName(SQLHDBC dbc)
{
    // One byte is held back and the buffer is zeroed, so the name stays terminated even when
    // truncated; it is lowercased so the checks below match any case.
    SQLCHAR name[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_DRIVER_NAME, name, sizeof name - 1, &length)))
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(name)).toLower();
}

} // namespace

void MakeSessionReadOnly(const QSqlDatabase& db)
{
    const SQLHDBC dbc = Handle(db);
    if (!dbc)
        return;
    const QString driver = DriverName(dbc);
    QString statement;
    // Drivers are matched by substrings of the driver's library name; one that matches none gets
    // no statement and the function returns without error.
    if (driver.contains(QLatin1String("psqlodbc")))
        statement = QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY");
    else if (driver.contains(QLatin1String("maodbc")) || driver.contains(QLatin1String("myodbc")))
        statement = QStringLiteral("SET SESSION TRANSACTION READ ONLY");
    else if (driver.contains(QLatin1String("sqlite")))
        statement = QStringLiteral("PRAGMA query_only = 1"); // the driver takes no notice of the access mode
    if (statement.isEmpty())
        return;
    // The statement runs through Qt on the same connection, so it applies to this session.
    QSqlQuery q(db);
    if (!q.exec(statement))
        throw EDatabaseError(QStringLiteral("Nie można ustawić połączenia tylko do odczytu: %1")
                                 .arg(q.lastError().databaseText().trimmed()));
}

bool OdbcConnectionDead(const QSqlDatabase& db)
{
    const SQLHDBC dbc = Handle(db);
    // Without an ODBC handle, only Qt's own open state is reported.
    if (!dbc)
        return !db.isOpen();
    SQLUINTEGER dead = SQL_CD_FALSE;
    // A failing SQLGetConnectAttr counts as alive; only an explicit SQL_CD_TRUE means dead.
    return SQL_SUCCEEDED(SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_TRUE;
}

bool OdbcLostConnection(const QString& state, const QString& message)
{
    // 57P01..57P03: the server shut down or is starting; 08xxx: the connection failed.
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P0")))
        return true;
    // Static, so it is built once; it matches anywhere in the message, ignoring case.
    static const QRegularExpression lost(
        QStringLiteral("connection has been lost|unable due to the connection lost|connection dead|"
                       "server closed the connection unexpectedly|no connection to the server|"
                       "terminating connection due to administrator command|"
                       "server has gone away|lost connection to|connection was killed"),
        QRegularExpression::CaseInsensitiveOption);
    return lost.match(message).hasMatch();
}
