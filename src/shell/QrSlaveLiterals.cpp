/*
 * Turn numbers, dates and flags into the literal text that statements and messages take, and
 * compare or trim short texts.
 */
#include "shell/QrSlave.h"
#include <algorithm>

namespace shell {

QString FloatToSQL(double value, int decimals)
{
    // Negative decimals count as zero, so FloatToSQL(2.567, -1) gives "3" and FloatToSQL(2.5, 2)
    // gives "2.50".
    return QString::number(value, 'f', std::max(0, decimals)).replace(QLatin1Char(','), QLatin1Char('.'));
}

QString DateToSQL(const QDate& date)
{
    // Year first, then the month and day padded to two digits, so month 3 and day 5 end in
    // "-03-05".
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString BoolText(int value)
{
    if (value == 0)
        return QStringLiteral("NIE");
    if (value == 1)
        return QStringLiteral("TAK");
    // Any value other than 0 or 1 gives an empty text.
    return {};
}

int TriState(int value, int fallback)
{
    return value == 0 || value == 1 ? value : fallback;
}

bool InList(const QString& text, const QStringList& items)
{
    return items.contains(text, Qt::CaseInsensitive);
}

bool SameTextUpper(const QString& a, const QString& b)
{
    return a.toUpper() == b.toUpper();
}

QString TrimRightSpaces(const QString& text)
{
    qsizetype n = text.size();
    // n > 1 keeps the first character, so " " stays " " while "ab  " gives "ab".
    while (n > 1 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n);
}

} // namespace shell
