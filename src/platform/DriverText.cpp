/*
 * Reduces a driver's message chain to its first non-blank line, strips the bracketed tags before
 * it, stops where the next tagged diagnostic begins on that line, and shortens what remains to 200
 * characters.
 */
#include "platform/DriverText.h"
#include <QRegularExpression>

namespace platform {

QString FirstDiagnostic(const QString& text)
{
    constexpr qsizetype kLongest = 200;
    QString first;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        first = line.trimmed();
        if (!first.isEmpty())
            break;
    }
    static const QRegularExpression tags(QStringLiteral("^(\\[[^\\]\\n]{1,80}\\]\\s*)+"));
    const QString untagged = QString(first).remove(tags).trimmed();
    // A line of nothing but tags keeps them rather than becoming empty.
    if (!untagged.isEmpty())
        first = untagged;
    // Diagnostics joined on one line: the next begins with its own tags.
    static const QRegularExpression next(QStringLiteral("\\s\\[[^\\]\\n]{1,80}\\]"));
    if (const QRegularExpressionMatch m = next.match(first); m.hasMatch() && m.capturedStart() > 0)
        first = first.left(m.capturedStart()).trimmed();
    if (first.size() <= kLongest)
        return first;
    qsizetype cut = first.lastIndexOf(QLatin1Char(' '), kLongest - 1);
    // No blank in the second half of the limit: cut hard at 199, leaving room for the ellipsis.
    if (cut < kLongest / 2)
        cut = kLongest - 1;
    return first.left(cut).trimmed() + QChar(0x2026);
}

} // namespace platform
