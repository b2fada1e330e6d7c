// A user's text quoted in a message: at most a few hundred characters, cut with "…".
#pragma once
#include <QString>

namespace platform {

inline constexpr qsizetype kQuotedTextLimit = 300;

// The text as it is when it is short enough; otherwise its beginning followed by "…".
inline QString QuotedText(const QString& text, qsizetype limit = kQuotedTextLimit)
{
    if (text.size() <= limit)
        return text;
    qsizetype cut = limit;
    // A surrogate pair is never split.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

} // namespace platform
