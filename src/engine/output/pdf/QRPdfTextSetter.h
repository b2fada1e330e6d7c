// Sets the report's texts in glyphs for a PDF page as Qt sets them on the screen, without Qt's
// text layout for the common case: each character's glyph and each pair's kerning are asked of
// Qt once and kept, so a page of texts costs lookups. Texts of other scripts, and fonts the PDF
// cannot take as they are, are left to Qt's own PDF writer.
#pragma once
#include "engine/output/pdf/QRPdfFonts.h"
#include <QFont>
#include <QHash>
#include <QRawFont>
#include <memory>
#include <vector>

class TQRPreparedReport;

// Glyphs of one face from one point: the adjustments (kerning) come before glyph i, in
// thousandths of the size, as a PDF's TJ takes them.
struct TQRPdfGlyphRun {
    const TQRPdfFace* face = nullptr;
    double x = 0, y = 0; // from the text's start on its baseline, in points, y upwards
    std::vector<quint32> glyphs;
    std::vector<double> adjust; // empty, or one per glyph (the first 0)
};

struct TQRPdfSetText {
    std::vector<TQRPdfGlyphRun> runs;
    double width = 0; // points
};

// A report font as the PDF draws it.
struct TQRPdfFont {
    bool usable = false; // false: Qt draws this font's texts
    const TQRPdfFace* face = nullptr;
    double size = 0;   // points
    double ascent = 0; // points, as Qt's PDF writer measured it
    bool underline = false, strikeOut = false;
    double underlinePos = 0, strikeOutPos = 0, lineWidth = 0; // points below the baseline
};

class TQRPdfTextSetter {
public:
    TQRPdfTextSetter(TQRPdfFontTable& fonts, TQRPdfGlyphLog& log) : FFonts(fonts), FLog(log) {}
    // The report's font `index`, looked up once.
    const TQRPdfFont& Font(int index, const TQRPreparedReport& report);
    // The text in font `index` (Font() asked before); false when Qt has to draw it.
    bool Set(int index, const QString& text, TQRPdfSetText& out);

private:
    struct Slot {
        TQRPdfFont font;
        QFont layoutFont; // at a pixel per font unit
        QRawFont raw;     // the same
        TQRPdfGlyphLog::Use* use = nullptr;
        std::vector<quint32> latin; // glyphs of characters below kLatin, kUnknown until asked
        QHash<char16_t, quint32> glyphs;
        QHash<quint32, qint32> pairs; // kerning of two characters in font units, or kUnsafe
    };
    quint32 Glyph(Slot& slot, char16_t c);
    qint32 Pair(Slot& slot, char16_t a, char16_t b);
    bool SetByQt(Slot& slot, const QString& text, TQRPdfSetText& out);

    TQRPdfFontTable& FFonts;
    TQRPdfGlyphLog& FLog;
    std::vector<std::unique_ptr<Slot>> FSlots;
};
