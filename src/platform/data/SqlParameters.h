// The ":name" parameters of a query text.
#pragma once
#include <QString>
#include <QStringList>

struct TSqlParameterScan {
    QString sql;       // the text with each parameter replaced by "?"
    QStringList names; // parameter names in order of appearance (repeats kept)
};

// The end of the quoted text ('...' or "...", a doubled quote staying inside) that opens at `open`:
// the place after its closing quote, or the text's size when it is not closed.
qsizetype SqlQuotedEnd(const QString& text, qsizetype open);
// Finds ":name" parameters, skipping string literals ('...', "..."), comments
// (-- to the end of the line, /* ... */) and "::" casts.
TSqlParameterScan ScanSqlParameters(const QString& text);
// The distinct names in order of first appearance (ignoring case).
QStringList DistinctParameterNames(const QStringList& names);
