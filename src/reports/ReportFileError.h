// Failures of reading and writing report files.
#pragma once
#include "platform/stream/StreamError.h"

// A report file that cannot be opened, read or written.
class EReportFileError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
