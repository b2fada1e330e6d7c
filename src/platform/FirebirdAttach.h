// The program's own entry points of the Firebird client that Qt's Firebird driver binds to (they
// are exported from every executable, see CMakeLists.txt) and that pass each call on to the client
// library:
// - isc_attach_database adds the no-triggers item while a NoDbTriggers guard lives on the calling
//   thread, for files that come from elsewhere (Qt's driver has no option for it); an attach to a
//   server offers only the current login methods (never the old password hash) and gives the
//   program's name;
// - isc_start_transaction gives the transactions the driver starts with the client's defaults
//   (concurrency, wait) on a database named with UseReadCommittedNoWait the parameters
//   read_committed, rec_version and nowait (Qt's driver has no option for them either).
#pragma once
#include <QString>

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

// Every later attach of the database of that name (as the driver passes it) starts its default
// transactions read committed, reading the newest committed version of a row, and without waiting:
// a write that meets another connection's uncommitted change fails at once.
void UseReadCommittedNoWait(const QString& databaseName);

} // namespace platform
