/*
 * Turns database names into SQL text and back. SQLName and SQLQualifiedName put a part in double
 * quotes, doubling any quote inside, unless it is a plain identifier that is no key word and, when
 * caseSensitive, has no lower-case letter. NameParts splits written names at dots outside quotes;
 * PlainName unquotes each part, and NameKey builds the key SameName compares: quoted parts keep
 * their case behind one leading quote, plain parts are upper-cased.
 */
#include "query/SQLNames.h"
#include <QSet>

namespace query {

namespace {

// ASCII letters or underscore anywhere, digits and $ only after the first character: a1$ is plain;
// 1a, na me and names with non-ASCII letters are not.
bool IsPlainIdentifier(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = (c >= u'0' && c <= u'9') || c == u'$';
        if (!(letter || (i > 0 && digit)))
            return false;
    }
    return true;
}

// Words that cannot stand as plain names in the statements the builder writes.
bool IsKeyWord(const QString& name)
{
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w :
             {"ALL",     "AND",      "ANY",     "AS",         "ASC",       "AVG",    "BETWEEN", "BY",      "CASE",
              "CAST",    "CHECK",    "COLLATE", "COLUMN",     "COUNT",     "CREATE", "CROSS",   "CURRENT", "DATE",
              "DEFAULT", "DELETE",   "DESC",    "DISTINCT",   "DROP",      "ELSE",   "END",     "ESCAPE",  "EXISTS",
              "FIRST",   "FOR",      "FOREIGN", "FROM",       "FULL",      "GROUP",  "HAVING",  "IN",      "INDEX",
              "INNER",   "INSERT",   "INTO",    "IS",         "JOIN",      "KEY",    "LAST",    "LEFT",    "LIKE",
              "MAX",     "MIN",      "NATURAL", "NOT",        "NULL",      "NULLS",  "ON",      "OR",      "ORDER",
              "OUTER",   "POSITION", "PRIMARY", "REFERENCES", "RIGHT",     "ROWS",   "SELECT",  "SET",     "SOME",
              "SUM",     "TABLE",    "THEN",    "TIME",       "TIMESTAMP", "TO",     "UNION",   "UNIQUE",  "UPDATE",
              "USER",    "USING",    "VALUE",   "VALUES",     "VIEW",      "WHEN",   "WHERE",   "WITH"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words.contains(name.toUpper());
}

bool HasLowerCase(const QString& name)
{
    for (const QChar c : name)
        if (c.isLower())
            return true;
    return false;
}

QString Unquote(const QString& part)
{
    // Only a part quoted at both ends is unquoted: "a""b" gives a"b, and a part of just two quotes
    // gives an empty name.
    if (part.size() >= 2 && part.front() == u'"' && part.back() == u'"') {
        QString inner = part.mid(1, part.size() - 2);
        inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
        return inner;
    }
    return part;
}

} // namespace

// Examples: SQLName("ORDERS", true) stays ORDERS, SQLName("Orders", true) becomes "Orders",
// SQLName("Orders") stays Orders, and SQLName("Order") becomes "Order" as a key word.
QString SQLName(const QString& name, bool caseSensitive)
{
    if (IsPlainIdentifier(name) && !IsKeyWord(name) && !(caseSensitive && HasLowerCase(name)))
        return name;
    QString inner = name;
    inner.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

QString SQLQualifiedName(const QString& name, bool caseSensitive)
{
    // Splits at every dot before quoting: dbo.My Table gives dbo."My Table".
    QStringList parts = name.split(u'.');
    for (QString& p : parts)
        p = SQLName(p, caseSensitive);
    return parts.join(u'.');
}

QStringList NameParts(const QString& sqlName)
{
    QStringList parts;
    QString current;
    bool quoted = false;
    for (const QChar c : sqlName) {
        // A doubled quote inside a quoted part toggles twice and so stays inside: "a.b".c gives
        // "a.b" and c, each part trimmed.
        if (c == u'"')
            quoted = !quoted;
        if (c == u'.' && !quoted) {
            parts << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current.trimmed();
    return parts;
}

QString PlainName(const QString& sqlName)
{
    QStringList parts = NameParts(sqlName);
    for (QString& p : parts)
        p = Unquote(p);
    return parts.join(u'.');
}

QString NameKey(const QString& sqlName)
{
    QStringList parts = NameParts(sqlName);
    // Orders, orders and ORDERS all key as ORDERS; quoted "ORDERS" keys as "ORDERS, apart from
    // plain ORDERS, and quoted "Orders" keeps its case.
    for (QString& p : parts)
        p = p.startsWith(u'"') ? u'"' + Unquote(p) : p.toUpper();
    return parts.join(u'.');
}

bool SameName(const QString& a, const QString& b)
{
    return NameKey(a) == NameKey(b);
}

} // namespace query
