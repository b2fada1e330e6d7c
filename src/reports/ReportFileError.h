// Failures of reading and writing report files.
#pragma once
#include "platform/stream/StreamError.h"

// A report file that cannot be opened, read or written.
class EReportFileError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// The report file cannot be created. Carries the message the program shows for it
// (title, text, message kind and button set of the message dialog).
class EReportFileCreateError : public EReportFileError {
public:
    explicit EReportFileCreateError(const QString& text) : EReportFileError(text) {}
    QString Title() const { return QStringLiteral("TOLVIDAR"); }
    QString Kind() const { return QStringLiteral("I"); }
    int Buttons() const { return 1; }
};
