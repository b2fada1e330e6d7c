// SQL over named in-memory tables: each statement runs in a private SQLite database in memory
// (tables copied in, statement run, changed tables copied back).
#pragma once
#include "platform/MemTable.h"
#include <QVariantMap>
#include <memory>

namespace platform {

// How values turn into text and text into values when they cross between the engine and the tables.
struct LocalSqlFormats {
    QChar decimalSeparator = '.';
    QChar thousandSeparator = ' ';
    QChar listSeparator = '.';
    QChar dateSeparator = '-';
    QChar timeSeparator = ':';
    QString currencyString = QStringLiteral("zł");
};

// A statement that failed; the message carries the engine's own text.
class LocalSqlError : public std::runtime_error {
public:
    using runtime_error::runtime_error;
    explicit LocalSqlError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

class LocalSql {
public:
    LocalSql();
    ~LocalSql();
    LocalSql(const LocalSql&) = delete;
    LocalSql& operator=(const LocalSql&) = delete;

    void setFormats(const LocalSqlFormats& f) { m_formats = f; }
    const LocalSqlFormats& formats() const { return m_formats; }

    // The table (not owned) is known to statements under `alias`; an alias given again replaces the table.
    void addTable(const QString& alias, MemTable* table);
    void clearTables() { m_tables.clear(); }

    // Runs one statement with its :name parameters bound from `params` (a missing one is NULL).
    // Tables the statement writes are copied back (field types kept, cursor on the first row).
    // Returns the rows of a statement that yields rows, else nullptr. Only queries, INSERT, UPDATE and
    // DELETE over the given tables, calling SQLite's own functions over values, are run; anything
    // else (VACUUM, ATTACH, PRAGMA, schema changes, transactions, a function that reaches a file or
    // a library) is refused with LocalSqlError, and so is a value longer than the program holds
    // (1,000,000 characters) or more than maxRows() rows returned or added. On the screen's thread
    // the whole work (tables copied in, statement, rows copied out) runs on a worker over a copy of
    // the tables and after a moment the wait shows progress with "Anuluj", which stops it within
    // moments (ECommandCancelled), as does the time-out (ECommandTimeout); the tables stay as they were.
    std::unique_ptr<MemTable> exec(const QString& sql, const QVariantMap& params = {});

    static constexpr int DefaultMaxRows = 1'000'000;
    int maxRows() const { return m_maxRows; }
    void setMaxRows(int rows) { m_maxRows = rows; }
    // Seconds a statement run from the screen's thread may take; 0 waits without limit.
    void setTimeout(int seconds) { m_timeout = seconds; }

private:
    struct Table {
        QString alias;
        MemTable* table;
    };
    LocalSqlFormats m_formats;
    QVector<Table> m_tables;
    int m_maxRows = DefaultMaxRows;
    int m_timeout = 0;
};

} // namespace platform
