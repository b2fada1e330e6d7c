/*
 * Rewrites ":name" parameters to "?" markers in one pass from left to right, copying quoted text
 * and comments unchanged so that colons inside them are never taken as parameters. SqlQuotedEnd
 * finds where a quoted run ends, for this scan and its other callers, and DistinctParameterNames
 * folds the collected names for binding.
 */
#include "platform/data/SqlParameters.h"

namespace {

// Letters and digits by Unicode, plus "_"; any other character, "$" or "." among them, ends a
// name.
bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

qsizetype SqlQuotedEnd(const QString& text, qsizetype open)
{
    const QChar quote = text.at(open);
    const qsizetype n = text.size();
    // In "'it''s' x" opened at 0, the quotes at 3 and 4 form a doubled pair and are skipped, and
    // the quote at 6 closes, so 7 is returned.
    qsizetype j = open + 1;
    while (j < n) {
        if (text.at(j) == quote) {
            if (j + 1 < n && text.at(j + 1) == quote) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    // An unclosed quote runs to the end of the text, so the scanner copies the rest of it
    // unchanged.
    return n;
}

TSqlParameterScan ScanSqlParameters(const QString& text)
{
    TSqlParameterScan scan;
    QString& out = scan.sql;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'\'' || c == u'"') { // literal or quoted name: copy to the closing quote
            const qsizetype end = SqlQuotedEnd(text, i);
            out += text.mid(i, end - i);
            i = end;
        } else if (c == u'-' && i + 1 < n && text.at(i + 1) == u'-') {
            const qsizetype end = text.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? n : end;
            out += text.mid(i, stop - i);
            i = stop;
        } else if (c == u'/' && i + 1 < n && text.at(i + 1) == u'*') {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            out += text.mid(i, stop - i);
            i = stop;
        } else if (c == u':' && i + 1 < n && text.at(i + 1) == u':') {
            out += QLatin1String("::");
            i += 2;
        } else if (c == u':' && i + 1 < n && IsNameChar(text.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < n && IsNameChar(text.at(j)))
                ++j;
            // "a = :p1 or b = :p1" gives names ["p1", "p1"] and the text "a = ? or b = ?".
            scan.names << text.mid(i + 1, j - i - 1);
            out += u'?';
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return scan;
}

QStringList DistinctParameterNames(const QStringList& names)
{
    QStringList distinct;
    // The first spelling wins: ["Id", "ID", "x"] gives ["Id", "x"].
    for (const QString& name : names)
        if (!distinct.contains(name, Qt::CaseInsensitive))
            distinct << name;
    return distinct;
}
