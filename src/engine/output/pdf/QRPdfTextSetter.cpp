#include "engine/output/pdf/QRPdfTextSetter.h"
#include "engine/output/QRPreparedReport.h"
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QTextLayout>
#include <cmath>

namespace {

constexpr quint32 kUnknown = 0xFFFFFFFF;
constexpr qint32 kUnsafe = INT32_MIN;
constexpr char16_t kLatin = 0x250;
// Qt's PDF writer measured fonts at its resolution; the texts stand where it put them.
constexpr double kPdfDpi = 600;

// Characters of scripts that Qt sets one glyph per character from left to right: Latin,
// Greek, Cyrillic, punctuation, currency and letter-like signs.
bool IsPlain(char16_t c)
{
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD)
        return false;
    return c < kLatin || (c >= 0x370 && c <= 0x3FF) || (c >= 0x400 && c <= 0x4FF && !(c >= 0x483 && c <= 0x489))
           || (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) || (c >= 0x20A0 && c <= 0x20BF)
           || (c >= 0x2100 && c <= 0x214F);
}

// One glyph per character of a plain text, or the characters of a ligature: which part of
// `text` each glyph of a run stands for, taking the glyphs in order.
QStringList GlyphTexts(const QString& text, const QRawFont& raw, const QList<quint32>& glyphs, qsizetype& at)
{
    QStringList out;
    const auto glyphOf = [&](qsizetype i) {
        const QList<quint32> g = raw.glyphIndexesForString(text.mid(i, 1));
        return g.isEmpty() ? kUnknown : g.front();
    };
    for (qsizetype g = 0; g < glyphs.size(); ++g) {
        if (at >= text.size()) {
            out << QString();
            continue;
        }
        qsizetype end = at + 1;
        if (glyphOf(at) != glyphs[g] && g + 1 < glyphs.size()) {
            while (end < text.size() && glyphOf(end) != glyphs[g + 1])
                ++end;
        } else if (g + 1 == glyphs.size() && glyphOf(at) != glyphs[g]) {
            end = text.size();
        }
        out << text.mid(at, end - at);
        at = end;
    }
    return out;
}

} // namespace

const TQRPdfFont& TQRPdfTextSetter::Font(int index, const TQRPreparedReport& report)
{
    if (index < int(FSlots.size()) && FSlots[size_t(index)])
        return FSlots[size_t(index)]->font;
    if (index >= int(FSlots.size()))
        FSlots.resize(size_t(index) + 1);
    std::unique_ptr<Slot>& slot = FSlots[size_t(index)];
    slot = std::make_unique<Slot>();
    const TQRFontSpec spec = report.Font(index);
    TQRPdfFont& f = slot->font;
    QFont font = spec.ToQFont();
    f.size = spec.pointSize;
    QImage device(1, 1, QImage::Format_Mono);
    device.setDotsPerMeterX(qRound(kPdfDpi / 0.0254));
    device.setDotsPerMeterY(qRound(kPdfDpi / 0.0254));
    const QFontMetricsF fm(font, &device);
    const double pt = 72.0 / kPdfDpi;
    f.ascent = fm.ascent() * pt;
    f.underline = spec.underline;
    f.strikeOut = spec.strikeOut;
    f.underlinePos = fm.underlinePos() * pt;
    f.strikeOutPos = -fm.ascent() / 3 * pt;
    f.lineWidth = fm.lineWidth() * pt;
    const QRawFont raw = QRawFont::fromFont(font);
    // A style the font file lacks is drawn by Qt, which makes it up.
    const bool madeUp = (spec.bold && raw.weight() < QFont::DemiBold)
                        || (spec.italic && raw.style() == QFont::StyleNormal);
    f.face = raw.isValid() && !madeUp ? FFonts.Face(raw) : nullptr;
    if (!f.face)
        return f;
    slot->layoutFont = font;
    slot->layoutFont.setPixelSize(f.face->font.UnitsPerEm());
    slot->layoutFont.setUnderline(false);
    slot->layoutFont.setStrikeOut(false);
    slot->raw = QRawFont::fromFont(slot->layoutFont);
    slot->use = &FLog.For(f.face);
    slot->latin.assign(kLatin, kUnknown);
    f.usable = slot->raw.isValid();
    return f;
}

quint32 TQRPdfTextSetter::Glyph(Slot& slot, char16_t c)
{
    quint32* known = c < kLatin ? &slot.latin[c] : nullptr;
    if (known && *known != kUnknown)
        return *known;
    if (!known) {
        const auto found = slot.glyphs.constFind(c);
        if (found != slot.glyphs.cend())
            return *found;
    }
    const QList<quint32> glyphs = slot.raw.glyphIndexesForString(QString(QChar(c)));
    const quint32 glyph = glyphs.size() == 1 ? glyphs.front() : 0;
    if (known)
        *known = glyph;
    else
        slot.glyphs.insert(c, glyph);
    return glyph;
}

qint32 TQRPdfTextSetter::Pair(Slot& slot, char16_t a, char16_t b)
{
    const quint32 key = (quint32(a) << 16) | b;
    const auto found = slot.pairs.constFind(key);
    if (found != slot.pairs.cend())
        return *found;
    // The two characters as Qt lays them out: kerning, or something else (a ligature) that
    // only Qt's own layout gets right.
    QTextLayout layout(QString(QChar(a)) + QChar(b), slot.layoutFont);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    qint32 kerning = kUnsafe;
    if (runs.size() == 1) {
        const QList<quint32> glyphs = runs.front().glyphIndexes();
        const QList<QPointF> positions = runs.front().positions();
        if (glyphs.size() == 2 && positions.size() == 2 && glyphs[0] == Glyph(slot, a) && glyphs[1] == Glyph(slot, b)
            && positions[0].y() == positions[1].y() && FFonts.Face(runs.front().rawFont()) == slot.font.face)
            kerning = qint32(
                std::lround(positions[1].x() - positions[0].x() - slot.font.face->font.Advance(glyphs[0])));
    }
    slot.pairs.insert(key, kerning);
    return kerning;
}

bool TQRPdfTextSetter::Set(int index, const QString& text, TQRPdfSetText& out)
{
    out.runs.clear();
    out.width = 0;
    Slot& slot = *FSlots[size_t(index)];
    if (!slot.font.usable)
        return false;
    for (const QChar c : text)
        if (!IsPlain(c.unicode()))
            return false;
    const TQRPdfFace* face = slot.font.face;
    out.runs.resize(1);
    TQRPdfGlyphRun& run = out.runs.front();
    run.face = face;
    run.glyphs.reserve(size_t(text.size()));
    qint64 units = 0;
    bool kerned = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const quint32 glyph = Glyph(slot, c);
        if (glyph == 0)
            return SetByQt(slot, text, out);
        if (i > 0) {
            const qint32 kerning = Pair(slot, text[i - 1].unicode(), c);
            if (kerning == kUnsafe)
                return SetByQt(slot, text, out);
            if (kerning != 0 && !kerned) {
                run.adjust.assign(size_t(i), 0.0);
                kerned = true;
            }
            if (kerned)
                run.adjust.push_back(-kerning * 1000.0 / face->font.UnitsPerEm());
            units += kerning;
        }
        units += face->font.Advance(glyph);
        run.glyphs.push_back(glyph);
        TQRPdfGlyphLog::Note(*slot.use, face, glyph, QStringView(text).mid(i, 1));
    }
    if (kerned)
        run.adjust.resize(run.glyphs.size(), 0.0);
    out.width = double(units) * slot.font.size / face->font.UnitsPerEm();
    return true;
}

bool TQRPdfTextSetter::SetByQt(Slot& slot, const QString& text, TQRPdfSetText& out)
{
    out.runs.clear();
    QTextLayout layout(text, slot.layoutFont);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const double pixels = slot.layoutFont.pixelSize(); // a point of the PDF is size / pixels of these
    const double scale = slot.font.size / pixels;
    qsizetype at = 0;
    for (const QGlyphRun& glyphRun : layout.glyphRuns()) {
        const TQRPdfFace* face = FFonts.Face(glyphRun.rawFont());
        if (!face)
            return false;
        const QList<quint32> glyphs = glyphRun.glyphIndexes();
        const QList<QPointF> positions = glyphRun.positions();
        if (glyphs.size() != positions.size())
            return false;
        const QStringList texts = GlyphTexts(text, glyphRun.rawFont(), glyphs, at);
        TQRPdfGlyphLog::Use& use = FLog.For(face);
        const double unitsToPixels = pixels / face->font.UnitsPerEm();
        for (qsizetype g = 0; g < glyphs.size(); ++g) {
            const QPointF p = positions[g];
            TQRPdfGlyphRun* run = out.runs.empty() ? nullptr : &out.runs.back();
            double natural = 0;
            if (run && g > 0 && run->face == face && positions[g - 1].y() == p.y())
                natural = positions[g - 1].x() + face->font.Advance(glyphs[g - 1]) * unitsToPixels;
            else
                run = nullptr;
            if (!run) {
                out.runs.emplace_back();
                run = &out.runs.back();
                run->face = face;
                run->x = p.x() * scale;
                run->y = (line.ascent() - p.y()) * scale;
                natural = p.x();
            }
            run->glyphs.push_back(glyphs[g]);
            run->adjust.push_back(run->glyphs.size() == 1 ? 0.0 : -(p.x() - natural) / pixels * 1000.0);
            TQRPdfGlyphLog::Note(use, face, glyphs[g], texts.value(g));
        }
    }
    out.width = line.naturalTextWidth() * scale;
    return !out.runs.empty();
}
