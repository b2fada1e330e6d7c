// The query builder's logging category ("tolvidar.query"); platform::LogDropped
// (platform/Log.h) writes what a catch block drops to it.
#pragma once
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcQuery)
