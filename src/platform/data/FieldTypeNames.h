// The framework's field type names for columns that a driver reports.
#pragma once
#include <QString>

class QSqlField;

// From an ODBC SQL type code (SQL_VARCHAR, SQL_INTEGER ...), its precision and scale.
QString OdbcFieldTypeName(int sqlType, int precision, int scale);
// From a field of a query: the ODBC type code when the driver is ODBC, else its value type.
QString FieldTypeName(const QSqlField& field, bool odbc);
