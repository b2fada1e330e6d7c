// The shell's logging category ("tolvidar.shell"); platform::LogDropped
// (platform/Log.h) writes what a catch block drops to it.
#pragma once
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcShell)
