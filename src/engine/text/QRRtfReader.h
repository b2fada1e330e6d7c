// Reads RTF text into a rich-text document: paragraphs with their alignment, fonts, sizes,
// bold, italic, underline and strike-out, text and background colours, tables of plain cells,
// and characters given as \'hh (in the document's or the font's code page) or \uN. Control
// words it does not know and destinations it does not show are skipped, never shown as text.
// One pass over the text; groups nest at most kMaxRtfDepth deep, deeper ones are skipped whole.
#pragma once
#include <Qt>
#include <functional>

class QString;
class QTextCharFormat;
class QTextDocument;

inline constexpr int kMaxRtfDepth = 100;

// True when the text is RTF: "{\rtf" after leading white space.
bool IsRtfText(const QString& text);

// Appends the RTF's content to the document. `base` gives what the RTF leaves unset (font
// family, size and colour); paragraphs take `alignment` until the RTF sets their own. `poll` is
// called every few thousand characters read, however they are read; it may throw to stop.
void ReadRtf(const QString& rtf, QTextDocument& document, const QTextCharFormat& base, Qt::Alignment alignment,
             const std::function<void()>& poll = {});
