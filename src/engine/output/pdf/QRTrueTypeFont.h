// A TrueType font's tables as a PDF needs them: glyph advances, the figures of its font
// descriptor, and a font program cut down to the glyphs a document uses (each glyph keeps its
// number, so the document's glyph codes stand as they are).
#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

class TQRTrueTypeFont {
public:
    // Reads the tables through `table` (a tag such as "glyf" to the table's bytes, empty when
    // the font has none). False for a font without TrueType outlines or with damaged tables.
    bool Load(const std::function<QByteArray(const char* tag)>& table);

    int UnitsPerEm() const { return FUnitsPerEm; }
    int GlyphCount() const { return FGlyphCount; }
    // The glyph's advance in font units (0 for a glyph the font has not).
    int Advance(quint32 glyph) const;
    // The name the font goes by in PostScript (letters and digits only), never empty.
    QString PostScriptName(const QString& fallback) const;
    int Ascent() const { return FAscent; }
    int Descent() const { return FDescent; }
    int CapHeight() const { return FCapHeight; }
    double ItalicAngle() const { return FItalicAngle; }
    bool FixedPitch() const { return FFixedPitch; }
    // xMin, yMin, xMax, yMax in font units.
    const int* BoundingBox() const { return FBox; }

    // A font program with the glyphs marked in `used` (and the parts of composite glyphs) and
    // glyph 0; the other glyphs are empty.
    QByteArray Subset(const std::vector<bool>& used) const;

private:
    QByteArray GlyphData(quint32 glyph) const;

    QByteArray FHead, FHhea, FMaxp, FHmtx, FLoca, FGlyf, FCvt, FFpgm, FPrep, FOs2, FPost, FName;
    int FUnitsPerEm = 1000, FGlyphCount = 0, FMetrics = 0;
    bool FLongLoca = false;
    int FAscent = 0, FDescent = 0, FCapHeight = 0;
    double FItalicAngle = 0;
    bool FFixedPitch = false;
    int FBox[4] = {0, 0, 0, 0};
};
