// Text measurement with every character 6 pixels wide and lines 13 pixels high, for exact layouts.
#pragma once
#include "GUI/TextMeasure.h"

namespace testsupport {

class FixedMeasurer : public gui::TextMeasurer {
public:
    explicit FixedMeasurer(int fontSize = 8, int lineHeight = 13) : m_size(fontSize), m_line(lineHeight) {}
    int width(const QString& text) const override { return 6 * int(text.size()); }
    int lineHeight() const override { return m_line; }
    int fontSize() const override { return m_size; }

private:
    int m_size;
    int m_line;
};

} // namespace testsupport
