// One statement of a data set in a transaction that is read-only by its own start: PostgreSQL and
// MariaDB get START TRANSACTION READ ONLY before each execution and ROLLBACK after it, so that no
// session setting an earlier statement changed (default_transaction_read_only, the session's access
// mode) can make a later one writable. The drivers hand over the whole result at execution (the
// program never asks them for server-side cursors), so the transaction ends with the execution. SQLite
// has no read-only transaction: its session's query_only is set again before each statement. After the
// transaction the session lets go of every lock the statement may have taken for the session
// (PostgreSQL's advisory locks, MariaDB's named locks), which a rollback leaves held.
#pragma once
#include <memory>

struct TOdbcConnectionInfo;

class TReadOnlyStatement {
public:
    // Starts the transaction; throws EDatabaseError (EConnectionLost when the server dropped the
    // connection) and nothing runs then.
    explicit TReadOnlyStatement(std::shared_ptr<const TOdbcConnectionInfo> connection);
    // Ends it, whatever the statement did; a failure here changes nothing (the transaction wrote nothing).
    ~TReadOnlyStatement();
    TReadOnlyStatement(const TReadOnlyStatement&) = delete;
    TReadOnlyStatement& operator=(const TReadOnlyStatement&) = delete;

private:
    std::shared_ptr<const TOdbcConnectionInfo> FConnection;
    const char* FEnd = nullptr;
    const char* FUnlock = nullptr;
};
