// The system's reason for a failed file or process call, in Polish.
#pragma once
#include <QString>

namespace platform {

// The reason for an error number; numbers without a Polish text give the system's own.
QString SystemReason(int error);
// A reason the system or Qt gave as text (a device's errorString()), in Polish where it is one
// of the system's reasons or Qt's unknown error; any other text stays as it is.
QString SystemReason(const QString& reason);

} // namespace platform
