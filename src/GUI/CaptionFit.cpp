/*
 * Turns a button caption into rich text that fits a width, measuring every candidate with a
 * TextMeasurer. Captions above or below the picture split at the first blank into two lines, each
 * centred with non-breaking blanks. Captions beside the picture split where the width is reached.
 * RoundHalfEven gives the layout code its banker's rounding, and CaptionAreaHeight gives the
 * caption area's height.
 */
#include "GUI/CaptionFit.h"
#include "GUI/TextMeasure.h"

namespace gui {

namespace {
const QString kNbsp = QStringLiteral("&nbsp;");

QString nonBreaking(QString text)
{
    // Blanks become the &nbsp; entity, so the rich text neither wraps nor collapses them.
    return text.replace(QLatin1Char(' '), kNbsp);
}

// Centres a line in the width with non-breaking blanks on both sides.
QString centred(const TextMeasurer& m, int width, const QString& line)
{
    // With width 60, a line of 40 and a blank of 4, free is 20 and n = 20 / 4 / 2 = 2 blanks on
    // each side. A zero-width blank gives no filler.
    const int free = width - m.width(line);
    if (free <= 0)
        return line;
    const int blank = m.width(QStringLiteral(" "));
    const int n = blank > 0 ? free / blank / 2 : 0;
    const QString filler = kNbsp.repeated(n);
    return filler + nonBreaking(line) + filler;
}

// The first count characters followed by the mark; nothing when fewer than none remain.
QString cut(const QString& text, int count, const QString& mark)
{
    // A negative count yields an empty string, not a bare mark.
    return count >= 0 ? text.left(count) + mark : QString();
}
} // namespace

int RoundHalfEven(long long numerator, long long denominator)
{
    // A zero denominator yields 0.
    if (denominator == 0)
        return 0;
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    // C++ division truncates toward zero, so a negative remainder is moved into range: -7 / 2
    // gives q = -3, r = -1, which becomes q = -4, r = 1.
    long long q = numerator / denominator;
    long long r = numerator % denominator;
    if (r < 0) {
        --q;
        r += denominator;
    }
    // Ties go to the even quotient: 5 / 2 stays 2, 7 / 2 becomes 4, and -7 / 2 stays -4.
    if (2 * r > denominator || (2 * r == denominator && q % 2 != 0))
        ++q;
    return int(q);
}

int CharsThatFit(const TextMeasurer& m, int width, const QString& text)
{
    // The returned count includes the character that reaches the width. Empty text gives 0.
    for (int i = 1; i <= text.size(); ++i)
        if (m.width(text.left(i)) >= width)
            return i;
    return int(text.size());
}

CaptionLines SplitCaption(const TextMeasurer& m, int width, const QString& caption)
{
    auto fits = [&](const QString& t) { return m.width(t) < width; };
    CaptionLines lines;
    const qsizetype blank = caption.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        // A single word too wide is cut two characters before the one that reaches the width: k =
        // 8 keeps 6 characters and a "-". When k is below 2, the line is empty.
        lines.first = fits(caption) ? caption : cut(caption, CharsThatFit(m, width, caption) - 2, QStringLiteral("-"));
        return lines;
    }
    const QString head = caption.left(blank);
    // A first word too wide leaves both lines empty.
    if (!fits(head))
        return lines;
    lines.first = head;
    // The second line is everything after the first blank, capped at 300 characters; a line too
    // wide keeps k - 5 characters and "...".
    lines.second = caption.mid(blank + 1, 300);
    const int k = CharsThatFit(m, width, lines.second);
    if (k < lines.second.size())
        lines.second = cut(lines.second, k - 5, QStringLiteral("..."));
    return lines;
}

CaptionLines SplitSideCaption(const TextMeasurer& m, int width, const QString& caption)
{
    if (m.width(caption) < width)
        return {nonBreaking(caption), {}};
    const int k = CharsThatFit(m, width, caption);
    // The second line is at most the next k characters, and any text beyond 2k is dropped.
    return {nonBreaking(caption.left(k)), nonBreaking(caption.mid(k, k))};
}

QString FitCaptionText(const TextMeasurer& m, int alignCode, int width, const QString& caption)
{
    switch (alignCode) {
    case 1:
    case 2: {
        const CaptionLines lines = SplitCaption(m, width, caption);
        // The first line is wrapped in a paragraph, and the second follows it unwrapped.
        return QStringLiteral("<p>") + centred(m, width, lines.first) + QStringLiteral("</p>")
               + centred(m, width, lines.second);
    }
    case 3:
    case 4: {
        const CaptionLines lines = SplitSideCaption(m, width, caption);
        // A closing paragraph tag separates the lines only when there is a second one.
        return lines.second.isEmpty() ? lines.first : lines.first + QStringLiteral("</p>") + lines.second;
    }
    default: return {};
    }
}

int CaptionAreaHeight(const TextMeasurer& m, int pictureAlignCode)
{
    switch (pictureAlignCode) {
    case 0:
    case 3:
    // Codes 0, 3 and 4 get one line height. Codes 1, 2, 5 and 6 scale it by the factor, so a line
    // height of 16 at size 9 gives 16 * 275 / 100 = 44. Font sizes outside 6 to 12 give 0.
    case 4: return m.lineHeight();
    case 1:
    case 2:
    case 5:
    case 6: {
        // factor in hundredths by font size
        int factor = 0;
        switch (m.fontSize()) {
        case 6: factor = 295; break;
        case 7: factor = 285; break;
        case 8:
        case 9:
        case 10: factor = 275; break;
        case 11: factor = 270; break;
        case 12: factor = 265; break;
        default: factor = 0;
        }
        return RoundHalfEven(static_cast<long long>(m.lineHeight()) * factor, 100);
    }
    default: return 0;
    }
}

} // namespace gui
