// What the ODBC drivers say when the server dropped the connection, read as a lost connection; their
// other failures are not.
#include "platform/data/OdbcSession.h"
#include <gtest/gtest.h>

namespace {

struct Diagnostic {
    const char* state;
    const char* message;
    bool lost;
};

TEST(OdbcLostConnection, TheDriversLostConnectionDiagnosticsAreRecognised)
{
    const Diagnostic cases[] = {
        // psqlODBC, the first use after a PostgreSQL restart, then every later one
        {"57P01", "FATAL: terminating connection due to administrator command;\nThe connection has been lost", true},
        {"08S01", "SQLExecute unable due to the connection lost", true},
        {"HY000", "SQLPrepareW unable due to the connection lost", true},
        {"HY000", "server closed the connection unexpectedly", true},
        // MariaDB Connector/ODBC
        {"08S01", "[ma-3.1.15][10.11.19-MariaDB-0+deb12u1]Lost connection to server during query", true},
        {"HY000", "[ma-3.1.15]MySQL server has gone away", true},
        {"HY000", "[ma-3.1.15]Server has gone away", true},
        {"08001", "could not connect to server", true},
        // failures of the statement itself
        {"42P01", "ERROR: relation \"brak\" does not exist", false},
        {"25006", "ERROR: cannot execute nextval() in a read-only transaction", false},
        {"42S02", "[ma-3.1.15]Table 'firma.BRAK' doesn't exist", false},
        {"HY000", "[SQLite]no such table: BRAK", false},
        {"", "", false},
    };
    for (const Diagnostic& c : cases)
        EXPECT_EQ(OdbcLostConnection(QString::fromLatin1(c.state), QString::fromUtf8(c.message)), c.lost)
            << c.state << ' ' << c.message;
}

} // namespace
