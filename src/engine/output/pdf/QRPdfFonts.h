// The fonts of one PDF document, shared by the threads that draw its pages: each font file once,
// under a name that depends on the font alone (so a page's content is the same whichever
// thread drew it), and, at the end, one font program with the glyphs that all of them used.
#pragma once
#include "engine/output/pdf/QRTrueTypeFont.h"
#include <QByteArray>
#include <QHash>
#include <QString>
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class QRawFont;
class TQRPdfFile;

struct TQRPdfFace {
    QString key;         // family, style and weight of the font file
    QByteArray resource; // its name in the pages' resources
    TQRTrueTypeFont font;
};

// The glyphs one thread drew in each face, and the text each glyph stands for.
class TQRPdfGlyphLog {
public:
    struct Use {
        std::vector<bool> glyphs;
        QHash<quint32, QString> text;
    };
    // The record of one face, which stays where it is while the log lives.
    Use& For(const TQRPdfFace* face) { return FUse[face]; }
    // Notes the glyph; `text` is kept for a glyph not seen before.
    static void Note(Use& use, const TQRPdfFace* face, quint32 glyph, QStringView text)
    {
        if (use.glyphs.size() <= glyph)
            use.glyphs.resize(std::max<size_t>(size_t(face->font.GlyphCount()), size_t(glyph) + 1));
        if (!use.glyphs[glyph]) {
            use.glyphs[glyph] = true;
            use.text.insert(glyph, text.toString());
        }
    }
    void Merge(const TQRPdfGlyphLog& other);
    const std::unordered_map<const TQRPdfFace*, Use>& Faces() const { return FUse; }

private:
    std::unordered_map<const TQRPdfFace*, Use> FUse;
};

class TQRPdfFontTable {
public:
    // The face of the font file, read at its first use; null for a font without TrueType
    // outlines, which the PDF cannot take as it is.
    const TQRPdfFace* Face(const QRawFont& raw);
    // Writes every face that `log` used (font, descendant, descriptor, program, text map) and
    // returns the entries of the resources' font dictionary ("/Fxx 12 0 R...").
    QByteArray Write(TQRPdfFile& file, const TQRPdfGlyphLog& log) const;

private:
    mutable std::mutex FLock;
    std::map<QString, std::unique_ptr<TQRPdfFace>> FFaces; // by key
};
