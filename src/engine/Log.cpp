/*
 * Defines the lcEngine logging category that the header declares.
 */
#include "engine/Log.h"

Q_LOGGING_CATEGORY(lcEngine, "tolvidar.engine")
