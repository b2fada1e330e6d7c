// Every SQLite database this process opens, the SQLite ODBC driver's among them (it uses the process's
// libsqlite3), loads no extension: a hook that SQLite runs at each open switches extension loading
// off through the C interface and puts a refusing load_extension() in place of SQL's own, so that
// neither a driver option nor a data set's SQL can load a library. The hook also notes the handle
// each open makes on the calling thread, for whoever connected there and needs it (an interrupt).
#pragma once

struct sqlite3;

namespace platform {

// Registers the hook once per process; before the first connection of a data set.
void GuardSqliteOpens();

// Notes the SQLite handles opened on this thread while it lives (one connect through a driver).
class TSqliteOpenWatch {
public:
    TSqliteOpenWatch();
    ~TSqliteOpenWatch();
    TSqliteOpenWatch(const TSqliteOpenWatch&) = delete;
    TSqliteOpenWatch& operator=(const TSqliteOpenWatch&) = delete;

    // The last handle opened since the watch began; nullptr when none was.
    sqlite3* Opened() const;

private:
    sqlite3** FOuter;
    sqlite3* FOpened = nullptr;
};

} // namespace platform
