// The fonts of one PDF document, shared by the threads that draw its pages: each font file once,
// whatever style was asked of it, under a name that depends on the file alone, and the codes its
// texts are drawn with. A glyph showing the character the font's character map gives it is drawn
// with its own number; a glyph showing another text (a no-break space that shares the space's
// glyph, a ligature, a cluster of a script) gets a code of its own for that text, placed past
// the glyphs by the text alone, so that a page's content is the same whichever thread drew it.
// At the end, one font program per file with the glyphs the codes use.
#pragma once
#include "engine/output/pdf/QRTrueTypeFont.h"
#include <QByteArray>
#include <QHash>
#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class QRawFont;
class TQRPdfFile;

class TQRPdfFace {
public:
    QByteArray resource; // its name in the pages' resources
    TQRTrueTypeFont font;

    // The code of `glyph` showing `text`, the same for the whole document; any thread.
    quint16 Code(quint32 glyph, QStringView text);
    struct Use {
        quint32 glyph = 0;
        QString text;
    };
    // What the document drew, read once the threads are done: the glyphs drawn by their own
    // numbers, and the codes of other texts.
    const std::vector<bool>& Used() const { return FUsed; }
    const std::map<quint16, Use>& Others() const { return FOthers; }

    // The font program's object, the same for Qt's fonts of this file that take it (see
    // TQRPdfQtPages); 0 until asked. Once the threads are done.
    int Program(TQRPdfFile& file);
    int ProgramObject() const { return FProgram; }
    // Glyphs Qt's texts draw with this face's program.
    void Keep(quint32 glyph) { FKept.push_back(glyph); }
    const std::vector<quint32>& Kept() const { return FKept; }
    // The glyph the font's character map gives `c` (the glyph's lowest character), 0 for none.
    quint32 GlyphOf(char32_t c);

private:
    std::mutex FLock;
    std::vector<bool> FUsed;
    std::map<quint16, Use> FOthers;
    int FProgram = 0;
    std::vector<quint32> FKept;
    std::map<char32_t, quint32> FGlyphs; // filled at the first GlyphOf
};

class TQRPdfFontTable {
public:
    // The face of the font file, read at its first use; null for a font without TrueType
    // outlines, which the PDF cannot take as it is, and for a damaged one.
    TQRPdfFace* Face(const QRawFont& raw);
    // The font file has outlines but the reader refused it (glyphs sharing their bytes).
    bool Damaged(const QRawFont& raw);
    // The face of the file whose PostScript name is `name` that texts of ours drew, or null.
    TQRPdfFace* Drawn(const QString& name);
    // Writes every face that drew a text (font, descendant, descriptor, program, text map) and
    // returns the entries of the resources' font dictionary ("/Fxx 12 0 R...").
    QByteArray Write(TQRPdfFile& file) const;

private:
    mutable std::mutex FLock;
    std::map<QByteArray, std::unique_ptr<TQRPdfFace>> FFaces; // by the file's identity
    QHash<QString, TQRPdfFace*> FByFont;                      // by family, style and weight
    QHash<QString, bool> FDamaged;                            // the same keys
};
