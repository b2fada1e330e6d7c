// A TrueType font's tables as a PDF needs them: glyph advances, the figures of its font
// descriptor, the styles the file itself has, the character each glyph shows, and a font program
// cut down to the glyphs a document uses, without hinting (each glyph keeps its number).
#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

class TQRTrueTypeFont {
public:
    // Reads the tables through `table` (a tag such as "glyf" to the table's bytes, empty when
    // the font has none). False for a font without TrueType outlines or with damaged tables:
    // among them glyph offsets that go back, so that glyphs would share their bytes.
    bool Load(const std::function<QByteArray(const char* tag)>& table);
    // After Load failed: the font has outlines but its glyph offsets go back (Qt and FreeType take
    // such a font; the PDF must not).
    bool Damaged() const { return FDamaged; }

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
    // The styles the file has (as FreeType reads them: the OS/2 selection flags, else the
    // header's style bits) and its weight class (400 without an OS/2 table).
    bool Bold() const { return FBold; }
    bool Italic() const { return FItalic; }
    int WeightClass() const { return FWeightClass; }
    bool HasWeightClass() const { return FOs2.size() >= 6; }
    // Tells one font file from another: a digest of its header and names.
    const QByteArray& Identity() const { return FIdentity; }

    // The character the font's character map gives the glyph (the lowest of several), empty
    // for a glyph it gives none (a ligature, a form used in one place of a word).
    QString TextOf(quint32 glyph) const;
    // The glyph's bounds (xMin, yMin, xMax, yMax in font units; all 0 for a glyph without
    // outlines); false for a glyph the font has not.
    bool GlyphBox(quint32 glyph, int box[4]) const;

    // A font program with the glyphs marked in `used` (and the parts of composite glyphs) and
    // glyph 0, without hinting; each glyph keeps its number, the others are empty. Its glyph table
    // holds no more than the kept glyphs take in the font's, each rounded up to an even size.
    QByteArray Subset(const std::vector<bool>& used) const;

private:
    qsizetype LocaOffset(int glyph) const;
    QByteArray GlyphData(quint32 glyph) const;
    void ReadCharacterMap(const QByteArray& cmap);

    QByteArray FHead, FHhea, FMaxp, FHmtx, FLoca, FGlyf, FOs2, FPost, FIdentity;
    int FUnitsPerEm = 1000, FGlyphCount = 0, FMetrics = 0;
    bool FLongLoca = false;
    bool FDamaged = false;
    int FAscent = 0, FDescent = 0, FCapHeight = 0;
    double FItalicAngle = 0;
    bool FFixedPitch = false, FBold = false, FItalic = false;
    int FWeightClass = 400;
    int FBox[4] = {0, 0, 0, 0};
    QString FPostScriptName;
    std::vector<char32_t> FCharacter; // by glyph, 0 for none
};
