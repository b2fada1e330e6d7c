// The SQL commands of a data-entry form's buttons: "[query]" placeholders filled from the form's
// tables, the :SqlCursor parameter and FOR ... TO ... BEGIN ... END loops, all run by the local
// SQL engine over the form's in-memory tables and nothing else.
#pragma once
#include "platform/LocalSql.h"
#include "platform/MemTableFields.h"
#include <QString>
#include <functional>
#include <stdexcept>

namespace platform {
class MemTable;
}

enum TSQLXQueryExpression { xqSelect, xqParameter, xqForSelect };

// A command that cannot run as written; the text is meant for the user.
class EFormCommandError : public std::runtime_error {
public:
    explicit EFormCommandError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A loop's parts as written: the two bounds and the body, or complete == false when one of the
// words TO, BEGIN or END is missing.
struct TFormLoopParts {
    QString from, to, body;
    bool complete = false;
};

// xqForSelect when the command holds the word FOR (any letter case; not inside a quoted text or a
// placeholder); otherwise xqSelect when it holds "[" outside quoted texts, xqParameter when it holds
// ":", else xqSelect.
TSQLXQueryExpression GetSQLXQueryExpression(const QString& command);
// FOR, the first TO after it, the first BEGIN after that and the last END after BEGIN, each a word of
// its own outside quoted texts and placeholders; the body may hold CASE ... END.
TFormLoopParts SplitForLoop(const QString& command);
// The text put in place of a placeholder for a value of that type: texts as they are, whole numbers
// in decimal, Boolean -1 or 0, other numbers with four decimals and a point, dates yyyy-MM-dd,
// times HH:mm:ss, date-times both; null and binary values give an empty text.
QString FieldDataValueToStr(platform::FieldType type, const QVariant& value);
// The value as an SQL text literal: in apostrophes, an apostrophe inside doubled.
QString SqlTextLiteral(const QString& value);
// The text without apostrophes, blanks, carriage returns and line feeds.
QString StripQuotesAndSpaces(QString text);

// Runs the commands of one button press; the tables are the form's, under their own names.
class TFormCommands {
public:
    static constexpr int DefaultMaxLoopSteps = 10000;

    explicit TFormCommands(int sqlCursor);
    virtual ~TFormCommands() = default;
    TFormCommands(const TFormCommands&) = delete;
    TFormCommands& operator=(const TFormCommands&) = delete;
    void AddTable(platform::MemTable* table);
    void SetMaxLoopSteps(int steps) { FMaxLoopSteps = steps; }
    // The most rows one statement may return or add.
    void SetMaxRows(int rows) { FSql.setMaxRows(rows); }
    // Seconds one statement may run (the linked data set's time-out); 0 waits without limit.
    void SetTimeout(int seconds) { FSql.setTimeout(seconds); }
    // Called inside a catch block for a failure that does not end the command (a placeholder query,
    // a loop bound); shell::ReportException unless set.
    void SetErrorReporter(std::function<void()> reporter) { FReportError = std::move(reporter); }
    // The button whose commands these are: every message names it.
    void SetButtonName(const QString& name) { FButtonName = name; }

    // One command: a loop runs its body once per step with the placeholders filled afresh and no
    // cursor parameter; any other command runs once with :SqlCursor bound. An empty text runs
    // nothing. Throws for an unclosed placeholder, too long a loop and a statement that fails or
    // that the engine refuses; "Anuluj" of a long statement ends the command (ECommandCancelled).
    void ExecuteSqlCommand(const QString& command);
    // The text with every "[query]" outside quoted texts replaced by the literal of the query's first value; values are
    // not scanned again. A query that fails is reported and gives an empty text.
    QString ParseSqlCommand(const QString& text);
    // The first column of the first row the query returns, as FieldDataValueToStr gives it.
    QString GetSQLXQueryExpressionValue(const QString& query);

protected:
    // One statement over the tables: the local SQL engine's rows, or nullptr.
    virtual std::unique_ptr<platform::MemTable> Exec(const QString& sql, const QVariantMap& params);

private:
    void Run(const QString& sql, bool withCursor);
    // The bound with its placeholders filled; false (after the report) when it is not a whole number.
    bool GetForSelectVar(const QString& text, qint64& value);
    void Report();
    void ReportMessage(const QString& text);
    // The text with the button's name before it.
    QString Named(const QString& text) const;

    platform::LocalSql FSql;
    int FSqlCursor;
    int FMaxLoopSteps = DefaultMaxLoopSteps;
    std::function<void()> FReportError;
    QString FButtonName;
};
