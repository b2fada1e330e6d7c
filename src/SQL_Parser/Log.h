// The SQL parser's logging category ("tolvidar.sqlparser").
#pragma once
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSQLParser)
