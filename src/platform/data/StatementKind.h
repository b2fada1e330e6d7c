// What a data set's statement text does: whether it only reads. The text is read the way each
// engine the data sets reach reads it (Firebird, PostgreSQL, MySQL and MariaDB, SQLite, SQL
// Server: their quotes, strings and comments); it reads only when every one of those readings finds
// one SELECT (or WITH ... SELECT) that writes nothing, locks no rows, takes no lock the session keeps,
// loads no library and moves no generator or sequence. What one of them cannot read with certainty does not read.
#pragma once
#include <QString>

struct TStatementKind {
    enum TReason {
        srReads,
        srNotSelect,     // the first word is not SELECT or WITH (Word: that word; empty text: "")
        srWrites,        // a word of a writing statement (INSERT, DELETE, INTO, EXECUTE ...)
        srMovesSequence, // GEN_ID(, NEXTVAL(, SETVAL( or NEXT VALUE FOR
        srLocks,         // FOR UPDATE, FOR SHARE, WITH LOCK, LOCK IN SHARE MODE, lock hints, GET_LOCK( and
                         // PostgreSQL's session advisory locks
        srLoads,         // LOAD_EXTENSION(
        srSeveral,       // a second statement after ";"
        srUnclear        // an unclosed quote or comment, or a construct the engines read apart
    };
    bool Reading = false;
    TReason Reason = srNotSelect;
    QString Word; // what decided: SELECT or WITH when reading, else the word or construct
};

// Linear in the text's length; nested comments deeper than a limit are unclear.
TStatementKind ClassifyStatement(const QString& sql);

// The message for a statement that does not read; dataSetName may be empty.
QString StatementRefusal(const TStatementKind& kind, const QString& dataSetName);
