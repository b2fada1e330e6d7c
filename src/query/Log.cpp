/*
 * Defines the lcQuery logging category that query/Log.h declares for query code.
 */
#include "query/Log.h"

Q_LOGGING_CATEGORY(lcQuery, "tolvidar.query")
