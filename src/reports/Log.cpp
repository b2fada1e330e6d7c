/*
 * Defines the lcReports logging category that report code logs through.
 */
#include "reports/Log.h"

Q_LOGGING_CATEGORY(lcReports, "tolvidar.reports")
