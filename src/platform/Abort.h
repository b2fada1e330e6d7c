// The silent abort: stops an operation without any message; the exception reporter
// stays quiet for it. Plain C++ and header-only; the SQL parser, above the platform layer,
// raises the same class.
#pragma once
#include <exception>

class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};
