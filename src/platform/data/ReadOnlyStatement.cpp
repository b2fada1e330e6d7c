/*
 * Wraps a statement's run in a read-only transaction chosen by driver name: the constructor starts
 * it, and the destructor rolls it back and then releases the session's locks. Each command runs
 * through Run on a statement handle it allocates and frees itself. FEnd and FUnlock stay null for
 * SQLite, which only sets query_only, and for unknown drivers, so the destructor then runs
 * nothing.
 */
#include "platform/data/ReadOnlyStatement.h"
#include "platform/data/DataSet.h"
#include "platform/data/OdbcCursor.h"
#include "platform/data/OdbcSession.h"
#include <sql.h>
#include <sqlext.h>

namespace {

// Runs one statement on a handle of its own; false with the driver's first diagnostic on failure.
bool Run(SQLHDBC dbc, const char* sql, QString* failure, bool* lost)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt))) {
        if (failure)
            *failure = QStringLiteral("Nie można przygotować polecenia sterownika ODBC.");
        return false;
    }
    const SQLRETURN r = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS);
    // SQL_NO_DATA counts as success, as a statement that returns or touches no rows may report it.
    const bool ok = SQL_SUCCEEDED(r) || r == SQL_NO_DATA;
    if (!ok && failure) {
        SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLCHAR message[SQL_MAX_MESSAGE_LENGTH + 1] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        // Only the first diagnostic record is read; the zeroed buffers keep state and message
        // terminated even if this call fails.
        SQLGetDiagRec(SQL_HANDLE_STMT, stmt, 1, state, &native, message, SQL_MAX_MESSAGE_LENGTH, &length);
        *failure = QString::fromUtf8(reinterpret_cast<const char*>(message)).trimmed();
        if (lost)
            *lost = OdbcLostConnection(QString::fromLatin1(reinterpret_cast<const char*>(state)), *failure);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return ok;
}

} // namespace

TReadOnlyStatement::TReadOnlyStatement(std::shared_ptr<const TOdbcConnectionInfo> connection)
    : FConnection(std::move(connection))
{
    const QString& driver = FConnection->driverName;
    const char* start = nullptr;
    if (driver.contains(QLatin1String("psqlodbc"), Qt::CaseInsensitive)) {
        start = "START TRANSACTION READ ONLY";
        FEnd = "ROLLBACK";
        FUnlock = "SELECT pg_advisory_unlock_all()";
    } else if (driver.contains(QLatin1String("maodbc"), Qt::CaseInsensitive)
               || driver.contains(QLatin1String("myodbc"), Qt::CaseInsensitive)) {
        start = "START TRANSACTION READ ONLY";
        FEnd = "ROLLBACK";
        FUnlock = "DO RELEASE_ALL_LOCKS()";
    } else if (driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive)) {
        start = "PRAGMA query_only = 1";
    }
    // An unrecognised driver runs nothing and leaves nothing to end or unlock.
    if (!start)
        return;
    QString failure;
    bool lost = false;
    if (Run(SQLHDBC(FConnection->dbc), start, &failure, &lost))
        return;
    FEnd = nullptr;
    FUnlock = nullptr;
    const QString message = QStringLiteral("Nie można rozpocząć transakcji tylko do odczytu: %1").arg(failure);
    // A dropped connection is thrown as EConnectionLost so callers can tell it apart from other
    // database errors.
    if (lost)
        throw EConnectionLost(message);
    throw EDatabaseError(message);
}

TReadOnlyStatement::~TReadOnlyStatement()
{
    // Failures are ignored here, as Run gets no failure output and nothing is thrown from the
    // destructor; the rollback comes before the unlock.
    if (FEnd)
        Run(SQLHDBC(FConnection->dbc), FEnd, nullptr, nullptr);
    // Session locks outlive the transaction, whatever took them (a function the statement called).
    if (FUnlock)
        Run(SQLHDBC(FConnection->dbc), FUnlock, nullptr, nullptr);
}
