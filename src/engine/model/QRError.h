// A failure of report generation or output; the text names the control and the cause
// and is meant for the user.
#pragma once
#include "platform/Abort.h"
#include <QString>
#include <stdexcept>

class EQRError : public std::runtime_error {
public:
    explicit EQRError(const QString& message) : std::runtime_error(message.toStdString()), FMessage(message) {}
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};

// Generation stopped at the user's request: a silent abort, no failure to report.
class EQRCancelled : public EAbort {
public:
    const char* what() const noexcept override { return "Report generation cancelled"; }
};
