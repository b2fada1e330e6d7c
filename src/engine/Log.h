// The report engine's logging category ("tolvidar.engine"); platform::LogDropped
// (platform/Log.h) writes what a catch block drops to it.
#pragma once
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcEngine)
