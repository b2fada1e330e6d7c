// Reading a result straight through the ODBC API. The columns are bound to buffers, so that one
// driver call fills a whole row, or a block of rows where the driver can hand back a long value
// of any row of the block again; QODBC asks the driver for every cell on its own. Values come out
// as QODBC gives them: the same types, the same nulls, texts as the driver delivers them.
#pragma once
#include "platform/data/RowCursor.h"
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class QSqlDatabase;

// The ODBC connection under an open QODBC database and what its driver can do, read once.
struct TOdbcConnectionInfo {
    void* dbc = nullptr;          // SQLHDBC
    bool unicode = false;         // texts read as UTF-16 (else as UTF-8), decided as QODBC decides
    bool getDataBound = false;    // SQLGetData reads bound columns too
    bool positionInBlock = false; // a value of any row of a fetched block can be read again
    // The driver fails a fetch whose bound UTF-16 buffer ends inside a character of a longer text
    // (the MariaDB driver: "Ansi to Unicode conversion error"): long texts are read unbound.
    bool wideCutFails = false;
    bool resultsAsUtf8 = false;  // result texts read as UTF-8 whatever `unicode` says
    int timestampPrecision = 19; // column size of the driver's TIMESTAMP type
    QString driverName;          // SQL_DRIVER_NAME, the driver's library
    QString dbmsName;            // SQL_DBMS_NAME, the database's kind ("SQLite", "PostgreSQL" ...)
    // The SQLite database under the SQLite driver (sqlite3*): its statements stop by its interrupt, as
    // the driver's SQLCancel frees what a call running meanwhile on another thread still reads.
    void* sqlite = nullptr;
    // Under the MariaDB driver: the server's id of the connection (CONNECTION_ID()) and what opened it,
    // to stop its statement with KILL QUERY over a connection of its own. The driver's SQLCancel does
    // not reach every statement, and when it finds the connection's lock free it closes the statement
    // under the thread running it.
    qint64 serverConnectionId = 0;
    QString openName, openUser, openPassword;

    // Throws EDatabaseError when the database is no open QODBC connection.
    static std::shared_ptr<const TOdbcConnectionInfo> Read(const QSqlDatabase& db);
};

class TOdbcCursor : public TRowCursor {
public:
    struct TColumn {
        QString name;
        int sqlType = 0; // SQL_VARCHAR, SQL_INTEGER ...
        int size = -1;   // column size, -1 when the driver gives none
        int scale = -1;  // decimal digits, -1 when none
    };

    explicit TOdbcCursor(std::shared_ptr<const TOdbcConnectionInfo> connection);
    ~TOdbcCursor() override;
    TOdbcCursor(const TOdbcCursor&) = delete;
    TOdbcCursor& operator=(const TOdbcCursor&) = delete;

    // Each throws EDatabaseError with the driver's message.
    void Prepare(const QString& sql);
    // Seconds the statement may run before the driver cancels it; 0 waits without limit. A driver's
    // time-out fails as ECommandTimeout.
    void SetTimeout(int seconds);
    void Execute(const QVariantList& values) override;
    // Columns of the result, known after the first Execute.
    const std::vector<TColumn>& Columns() const;
    bool Next(QList<QVariant>& row) override;
    // Rows the driver hands over per call.
    int BlockRows() const;
    void Close() override;
    // The driver's SQLCancel of the statement running on another thread (SQLite's interrupt under
    // the SQLite driver, KILL QUERY under the MariaDB driver).
    void Cancel() override;
    std::vector<int> TakeCutColumns() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
