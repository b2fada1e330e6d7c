// Sets the report's texts in glyphs for a PDF page where the designer and the preview put them:
// Qt's layout of the text at the report's own resolution (96 dots an inch), glyph by glyph, each
// glyph a code of its face that stands for the characters it shows. The common case goes without
// Qt's text layout: each character's glyph and advance and each pair's kerning are asked of Qt
// once and kept, so a page of texts costs lookups. Other texts are laid out by Qt, and each glyph
// takes the characters of its cluster; only fonts the PDF cannot take as they are are left to
// Qt's own PDF writer.
#pragma once
#include "engine/output/pdf/QRPdfFonts.h"
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <memory>
#include <optional>
#include <vector>

class TQRPreparedReport;

// Glyphs of one face at one size from one point: the adjustments (kerning, and where Qt's
// layout departs from the font's advances) come before glyph i, in thousandths of the size, as
// a PDF's TJ takes them.
struct TQRPdfGlyphRun {
    TQRPdfFace* face = nullptr;
    double size = 0;     // points
    double x = 0, y = 0; // from the text's start on its baseline, in points, y upwards
    bool bold = false;   // a bold the font file lacks: stroked as well as filled
    bool italic = false; // an italic the font file lacks: slanted
    std::vector<quint16> codes;
    std::vector<double> adjust; // empty, or one per glyph (the first 0)
    // A cluster whose glyphs stand apart from its characters' order (marks stacked or placed
    // before their letter): its text read as a whole, from the run that opens it to the run that
    // closes it, for readers that line glyphs up by where they stand.
    QString actualText; // not empty: this run opens such a span
    bool closesSpan = false;
};

struct TQRPdfSetText {
    std::vector<TQRPdfGlyphRun> runs;
    double width = 0; // points
};

// A report font as the PDF draws it.
struct TQRPdfFont {
    bool usable = false; // false: Qt draws this font's texts
    double ascent = 0;   // points
    bool underline = false, strikeOut = false;
    double underlinePos = 0, strikeOutPos = 0, lineWidth = 0; // points below the baseline
};

class TQRPdfTextSetter {
public:
    explicit TQRPdfTextSetter(TQRPdfFontTable& fonts) : FFonts(fonts) {}
    // The report's font `index`, looked up once.
    const TQRPdfFont& Font(int index, const TQRPreparedReport& report);
    // The text in font `index` (Font() asked before); false when Qt has to draw it.
    bool Set(int index, const QString& text, TQRPdfSetText& out);

    // How much a stroke thickens a bold the font file lacks, and how far an italic it lacks
    // leans, as Qt draws them on the screen.
    static double BoldStroke(double size) { return size / 24; }
    static constexpr double kSlant = 0x366A / 65536.0;

private:
    struct Char {
        quint16 code = 0;
        quint32 glyph = 0;  // 0: the font lacks it
        double advance = 0; // report pixels
    };
    struct Face {
        TQRPdfFace* face = nullptr;
        double size = 0;
        bool bold = false, italic = false;
    };
    struct Slot {
        TQRPdfFont font;
        QFont layoutFont; // at the report's resolution
        std::optional<QFontMetricsF> metrics;
        QRawFont raw; // the same
        Face primary;
        bool wantBold = false, wantItalic = false;
        std::vector<Char> latin; // characters below kLatin, glyph kUnknown until asked
        QHash<char16_t, Char> chars;
        QHash<quint32, double> pairs;  // kerning of two characters in report pixels, or NaN
        std::vector<float> asciiPairs; // the same for two characters below 128, kUnasked until asked
    };
    // A glyph where Qt's layout puts it, with the characters it shows.
    struct Placed {
        Face face;
        quint16 code = 0;
        quint32 glyph = 0;
        double x = 0, y = 0; // report pixels from the start, on the baseline, y downwards
        int span = -1;       // the cluster's text in FSpans, when it is read as a whole
    };
    Char CharOf(Slot& slot, char16_t c);
    double Pair(Slot& slot, char16_t a, char16_t b);
    Face FaceOf(const Slot& slot, const QRawFont& raw);
    bool SetByQt(Slot& slot, const QString& text, TQRPdfSetText& out);
    // The glyphs in the order given as runs of the PDF.
    static void Runs(const std::vector<Placed>& glyphs, const std::vector<QString>& spans, TQRPdfSetText& out);

    TQRPdfFontTable& FFonts;
    std::vector<std::unique_ptr<Slot>> FSlots;
    std::vector<Placed> FPlaced;
    std::vector<QString> FSpans;
};
