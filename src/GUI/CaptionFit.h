// Fitting a button caption into its width: at most two lines, centred with non-breaking blanks,
// long words cut with "-" and long second lines with "...".
#pragma once
#include <QString>

namespace gui {

class TextMeasurer;

struct CaptionLines {
    QString first;
    QString second;
    bool operator==(const CaptionLines&) const = default;
};

// Length of the first prefix whose width reaches the width; the whole length when none does.
int CharsThatFit(const TextMeasurer& m, int width, const QString& text);
// The two lines of a caption above or below the picture (alignment codes 1 and 2), not yet centred.
CaptionLines SplitCaption(const TextMeasurer& m, int width, const QString& caption);
// The two lines of a caption beside the picture (codes 3 and 4), blanks already non-breaking.
CaptionLines SplitSideCaption(const TextMeasurer& m, int width, const QString& caption);
// The caption as rich text for a button of the caption alignment code; empty for codes other than 1 to 4.
QString FitCaptionText(const TextMeasurer& m, int alignCode, int width, const QString& caption);
// Height of the caption area for a picture alignment code, from the font's line height and size.
int CaptionAreaHeight(const TextMeasurer& m, int pictureAlignCode);

} // namespace gui
