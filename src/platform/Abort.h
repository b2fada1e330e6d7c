// The silent abort: stops an operation without any message; the exception reporter
// stays quiet for it. Plain C++ and header-only, so that the SQL parser raises the same
// class without linking the platform layer.
#pragma once
#include <exception>

class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};
