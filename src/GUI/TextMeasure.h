// Text measurement for button layout, behind a small interface so that layout can be computed
// with any font metrics.
#pragma once
#include <QFont>
#include <QFontMetrics>
#include <QString>

namespace gui {

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Width of the text in pixels.
    virtual int width(const QString& text) const = 0;
    // Height of a line of text ("WXYZ").
    virtual int lineHeight() const = 0;
    // Point size of the font measured.
    virtual int fontSize() const = 0;
};

// Measures with a font on the screen.
class FontMeasurer : public TextMeasurer {
public:
    explicit FontMeasurer(const QFont& font) : m_font(font), m_metrics(font) {}
    int width(const QString& text) const override { return m_metrics.horizontalAdvance(text); }
    int lineHeight() const override { return m_metrics.height(); }
    int fontSize() const override { return m_font.pointSize(); }

private:
    QFont m_font;
    QFontMetrics m_metrics;
};

// nearest(numerator / denominator) with halves going to the even neighbour; exact for integers.
int RoundHalfEven(long long numerator, long long denominator);

} // namespace gui
