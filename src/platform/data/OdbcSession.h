// What a data set's ODBC connection is allowed, and whether it is still there.
#pragma once
#include "platform/data/DataSet.h"
#include <QString>

class QSqlDatabase;

// Puts the session of a freshly opened connection into the driver's read-only mode where the
// driver has one of its own: PostgreSQL and MariaDB refuse every write in a read-only session
// (nextval, a function that inserts), which SQL_ATTR_ACCESS_MODE alone does not make them do.
// Throws EDatabaseError when the server refuses it.
void MakeSessionReadOnly(const QSqlDatabase& db);

// Whether the driver says the server dropped the connection (SQL_ATTR_CONNECTION_DEAD).
bool OdbcConnectionDead(const QSqlDatabase& db);

// Whether a driver's diagnostic tells of a connection the server dropped: SQLSTATE class 08, the
// states PostgreSQL ends sessions with on shutdown, and the texts of psqlODBC and the MariaDB
// driver, which give such failures other states (HY000, or none). Drivers find a dropped
// connection only when they next use it, and SQL_ATTR_CONNECTION_DEAD says nothing before that.
bool OdbcLostConnection(const QString& state, const QString& message);

// A statement failed because the server dropped the connection.
class EConnectionLost : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};
