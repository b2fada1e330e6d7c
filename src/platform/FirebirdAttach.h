// Attaching a Firebird database without running its own database triggers (ON CONNECT and the
// like), for files that come from elsewhere. Qt's Firebird driver has no option for it, so the
// program carries its own isc_attach_database (exported from every executable, see CMakeLists.txt)
// that the driver binds to: it passes each attach on to the client library, adding the
// no-triggers item while a NoDbTriggers guard lives on the calling thread. An attach to a server
// offers only the current login methods (never the old password hash) and gives the program's name.
#pragma once

namespace platform {

class NoDbTriggers {
public:
    NoDbTriggers();
    ~NoDbTriggers();
    NoDbTriggers(const NoDbTriggers&) = delete;
    NoDbTriggers& operator=(const NoDbTriggers&) = delete;

    // Whether an attach went through the program's own call with the item added since the guard
    // was made (false when the driver reached the client library some other way).
    bool applied() const;
};

} // namespace platform
