// The platform layer's logging category, and how a catch block that goes on without the
// failure leaves a trace of it in the log.
#pragma once
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

namespace platform {

// The exception being handled (call inside a catch block) as one line: its message, with
// the password of any connection string in it masked.
QString CurrentExceptionText();
// Masks the values of password items ("Password=...", "PWD=...") in the text.
QString MaskCredentials(const QString& text);
// Writes "<what>: <exception>" to the category as a warning (call inside a catch block);
// nothing for EAbort, which is no failure.
using LogCategory = const QLoggingCategory& (*)();
void LogDropped(LogCategory category, const char* what);

} // namespace platform
