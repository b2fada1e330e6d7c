/*
 * Defines the logging category that Log.h declares, so the category has exactly one definition.
 */
#include "SQL_Parser/Log.h"

Q_LOGGING_CATEGORY(lcSQLParser, "tolvidar.sqlparser")
