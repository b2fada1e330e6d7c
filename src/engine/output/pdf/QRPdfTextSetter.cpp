#include "engine/output/pdf/QRPdfTextSetter.h"
#include "engine/output/QRPreparedReport.h"
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

namespace {

constexpr quint32 kUnknown = 0xFFFFFFFF;
constexpr char16_t kLatin = 0x250;
constexpr double kPt = 0.75; // points per report pixel
constexpr float kUnasked = std::numeric_limits<float>::infinity();
// A glyph whose place by the font's advances strays further than this (points) from where Qt's
// layout put it is moved there.
constexpr double kDrift = 0.04;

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
    // The size in whole pixels of the report's resolution, as the designer and the preview have it.
    QFont font = spec.ToQFont();
    font.setPixelSize(std::max(1, qRound(spec.pointSize * 96.0 / 72.0)));
    // A damaged font file (glyphs sharing their bytes) is not embedded: its texts take another font.
    if (const QRawFont asked = QRawFont::fromFont(font); asked.isValid() && FFonts.Damaged(asked)) {
        font.setFamily(QStringLiteral("Sans Serif"));
        // the report's warnings are the one list an output adds to while it reads the report
        const_cast<TQRPreparedReport&>(report).AddWarning(
            QStringLiteral("Czcionka %1 jest uszkodzona: jej teksty w pliku PDF mają czcionkę %2.")
                .arg(asked.familyName(), QRawFont::fromFont(font).familyName()));
    }
    const QFontMetricsF fm(font);
    f.ascent = fm.ascent() * kPt;
    f.underline = spec.underline;
    f.strikeOut = spec.strikeOut;
    f.underlinePos = fm.underlinePos() * kPt;
    f.strikeOutPos = -fm.ascent() / 3 * kPt;
    f.lineWidth = fm.lineWidth() * kPt;
    font.setUnderline(false);
    font.setStrikeOut(false);
    slot->layoutFont = font;
    slot->metrics.emplace(font);
    slot->raw = QRawFont::fromFont(font);
    slot->wantBold = spec.bold;
    slot->wantItalic = spec.italic;
    if (!slot->raw.isValid())
        return f;
    slot->primary = FaceOf(*slot, slot->raw);
    slot->latin.assign(kLatin, Char{0, kUnknown, 0});
    f.usable = slot->primary.face != nullptr;
    return f;
}

TQRPdfTextSetter::Face TQRPdfTextSetter::FaceOf(const Slot& slot, const QRawFont& raw)
{
    Face f;
    f.face = FFonts.Face(raw);
    if (!f.face)
        return f;
    f.size = raw.pixelSize() * kPt;
    const TQRTrueTypeFont& file = f.face->font;
    // Qt makes up a bold for a file lighter than bold, but not for a monospaced or a large one,
    // and an italic for a file that is upright.
    f.bold = slot.wantBold && !file.Bold() && !file.FixedPitch() && file.HasWeightClass() && file.WeightClass() < 700
             && raw.pixelSize() < 64;
    f.italic = slot.wantItalic && !file.Italic();
    return f;
}

TQRPdfTextSetter::Char TQRPdfTextSetter::CharOf(Slot& slot, char16_t c)
{
    Char* known = c < kLatin ? &slot.latin[c] : nullptr;
    if (known && known->glyph != kUnknown)
        return *known;
    if (!known) {
        const auto found = slot.chars.constFind(c);
        if (found != slot.chars.cend())
            return *found;
    }
    Char ch;
    const QString one(QChar{c});
    const QList<quint32> glyphs = slot.raw.glyphIndexesForString(one);
    ch.glyph = glyphs.size() == 1 ? glyphs.front() : 0;
    if (ch.glyph != 0) {
        ch.advance = slot.metrics->horizontalAdvance(one);
        ch.code = slot.primary.face->Code(ch.glyph, one);
    }
    if (known)
        *known = ch;
    else
        slot.chars.insert(c, ch);
    return ch;
}

double TQRPdfTextSetter::Pair(Slot& slot, char16_t a, char16_t b)
{
    const quint32 key = (quint32(a) << 16) | b;
    float* known = nullptr;
    if (a < 128 && b < 128) {
        if (slot.asciiPairs.empty())
            slot.asciiPairs.assign(128 * 128, kUnasked);
        known = &slot.asciiPairs[size_t(a) * 128 + b];
        if (*known != kUnasked)
            return *known;
    } else if (const auto found = slot.pairs.constFind(key); found != slot.pairs.cend()) {
        return *found;
    }
    // The two characters as Qt lays them out: kerning, or something else (a ligature) that
    // only Qt's own layout gets right.
    QTextLayout layout(QString(QChar(a)) + QChar(b), slot.layoutFont);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    double kerning = std::numeric_limits<double>::quiet_NaN();
    if (runs.size() == 1) {
        const QList<quint32> glyphs = runs.front().glyphIndexes();
        const QList<QPointF> positions = runs.front().positions();
        const Char first = CharOf(slot, a), second = CharOf(slot, b);
        if (glyphs.size() == 2 && positions.size() == 2 && glyphs[0] == first.glyph && glyphs[1] == second.glyph
            && positions[0].y() == positions[1].y() && FFonts.Face(runs.front().rawFont()) == slot.primary.face)
            kerning = positions[1].x() - positions[0].x() - first.advance;
    }
    if (known)
        *known = float(kerning);
    else
        slot.pairs.insert(key, kerning);
    return known ? double(*known) : kerning;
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
            return SetByQt(slot, text, out);
    if (text.isEmpty()) {
        out.runs.clear();
        return true;
    }
    // One run of the primary face, as Runs() makes it; the run's memory serves the next text.
    out.runs.resize(1);
    TQRPdfGlyphRun& run = out.runs.front();
    const TQRTrueTypeFont& font = slot.primary.face->font;
    run.face = slot.primary.face;
    run.size = slot.primary.size;
    run.bold = slot.primary.bold;
    run.italic = slot.primary.italic;
    run.x = run.y = 0;
    run.codes.clear();
    run.adjust.clear();
    run.actualText.clear();
    run.closesSpan = false;
    double x = 0, pen = 0; // report pixels where Qt puts the glyph; points where the advances do
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const Char ch = CharOf(slot, c);
        if (ch.glyph == 0)
            return SetByQt(slot, text, out);
        if (i > 0) {
            const double kerning = Pair(slot, text[i - 1].unicode(), c);
            if (std::isnan(kerning))
                return SetByQt(slot, text, out);
            x += kerning;
        }
        if (const double at = x * kPt; std::abs(at - pen) > kDrift) {
            if (run.adjust.empty())
                run.adjust.assign(run.codes.size(), 0.0);
            run.adjust.push_back(-(at - pen) * 1000.0 / run.size);
            pen = at;
        } else if (!run.adjust.empty()) {
            run.adjust.push_back(0.0);
        }
        run.codes.push_back(ch.code);
        pen += font.Advance(ch.glyph) * run.size / font.UnitsPerEm();
        x += ch.advance;
    }
    out.width = x * kPt;
    return true;
}

bool TQRPdfTextSetter::SetByQt(Slot& slot, const QString& text, TQRPdfSetText& out)
{
    out.runs.clear();
    QTextLayout layout(text, slot.layoutFont);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight); // as QPainter draws a line of text
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return false;
    const double baseline = line.ascent();

    // Every glyph where Qt put it.
    struct Entry {
        Placed placed;
        bool rightToLeft = false;
    };
    std::vector<Entry> entries;
    using Key = std::tuple<const TQRPdfFace*, quint32, qint64, qint64>;
    std::map<Key, std::vector<size_t>> where;
    const auto keyOf = [](const TQRPdfFace* face, quint32 glyph, QPointF p) {
        return Key(face, glyph, std::llround(p.x() * 64), std::llround(p.y() * 64));
    };
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const Face face = FaceOf(slot, run.rawFont());
        if (!face.face)
            return false;
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        if (glyphs.size() != positions.size())
            return false;
        for (qsizetype g = 0; g < glyphs.size(); ++g) {
            where[keyOf(face.face, glyphs[g], positions[g])].push_back(entries.size());
            entries.push_back(
                {{face, 0, glyphs[g], positions[g].x(), positions[g].y() - baseline}, run.isRightToLeft()});
        }
    }
    if (entries.empty())
        return false;

    // Clusters: characters and the glyphs that show them, joined wherever a glyph shows two
    // characters or a character takes two glyphs, then widened to whole runs of the text.
    const qsizetype chars = text.size();
    std::vector<size_t> parent(size_t(chars) + entries.size());
    for (size_t i = 0; i < parent.size(); ++i)
        parent[i] = i;
    const auto find = [&](size_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    const auto join = [&](size_t a, size_t b) { parent[find(a)] = find(b); };
    // The two halves of a character beyond the basic plane are one character.
    for (qsizetype i = 1; i < chars; ++i)
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            join(size_t(i), size_t(i - 1));
    std::vector<bool> shown(size_t(chars), false), matched(entries.size(), false);
    for (qsizetype i = 0; i < chars; ++i) {
        for (const QGlyphRun& run : layout.glyphRuns(int(i), 1)) {
            const TQRPdfFace* face = FFonts.Face(run.rawFont());
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g) {
                const auto found = where.find(keyOf(face, glyphs[g], positions[g]));
                if (found == where.end())
                    continue;
                for (const size_t e : found->second) {
                    join(size_t(chars) + e, size_t(i));
                    matched[e] = true;
                    shown[size_t(i)] = true;
                }
            }
        }
    }
    // A character that no glyph shows (a joiner, a soft hyphen) goes with the one before it; a
    // glyph no character claims, with the glyph before it.
    for (qsizetype i = 0; i < chars; ++i)
        if (!shown[size_t(i)] && chars > 1)
            join(size_t(i), size_t(i > 0 ? i - 1 : 1));
    for (size_t e = 0; e < entries.size(); ++e)
        if (!matched[e] && entries.size() > 1)
            join(size_t(chars) + e, size_t(chars) + (e > 0 ? e - 1 : 1));
    std::vector<qsizetype> reach(parent.size(), -1);
    for (qsizetype i = 0; i < chars; ++i)
        reach[find(size_t(i))] = i;
    for (qsizetype i = 0, end = -1; i < chars; ++i) {
        if (i <= end)
            join(size_t(i), size_t(i - 1));
        end = std::max(end, reach[find(size_t(i))]);
    }
    // Each cluster's characters, from its first; its glyphs.
    std::map<qsizetype, std::pair<qsizetype, std::vector<size_t>>> clusters; // first: last, glyphs
    std::vector<qsizetype> firstOf(parent.size(), -1);
    for (qsizetype i = 0; i < chars; ++i) {
        qsizetype& first = firstOf[find(size_t(i))];
        if (first < 0)
            first = i;
        clusters[first].first = i;
    }
    for (size_t e = 0; e < entries.size(); ++e) {
        const qsizetype first = firstOf[find(size_t(chars) + e)];
        if (first < 0)
            return false; // a text without characters to show
        clusters[first].second.push_back(e);
    }

    // In reading order, each cluster's text once: its glyphs from where reading starts (the left,
    // or the right of a right-to-left text) each take the next of its characters (whole, never
    // half of a pair of surrogates), the first glyph as many more as the cluster has characters
    // beyond its glyphs.
    FPlaced.clear();
    FSpans.clear();
    std::vector<qsizetype> starts; // where each of a cluster's characters starts, and its end
    for (auto& [first, cluster] : clusters) {
        auto& [last, glyphs] = cluster;
        if (glyphs.empty())
            continue; // only characters no glyph shows
        const qsizetype count = last - first + 1;
        starts.clear();
        for (qsizetype i = first; i <= last; ++i)
            if (i == first || !text[i].isLowSurrogate() || !text[i - 1].isHighSurrogate())
                starts.push_back(i);
        starts.push_back(last + 1);
        const qsizetype characters = qsizetype(starts.size()) - 1;
        if (qsizetype(glyphs.size()) > characters)
            return false; // glyphs without characters of their own: Qt's writer draws the text
        std::stable_sort(glyphs.begin(), glyphs.end(), [&](size_t a, size_t b) {
            return entries[a].rightToLeft ? entries[a].placed.x > entries[b].placed.x
                                          : entries[a].placed.x < entries[b].placed.x;
        });
        int span = -1;
        if (glyphs.size() > 1) {
            span = int(FSpans.size());
            FSpans.push_back(text.mid(first, count));
        }
        qsizetype at = 0;
        for (size_t k = 0; k < glyphs.size(); ++k) {
            Entry& entry = entries[glyphs[k]];
            const qsizetype take = k == 0 ? characters - qsizetype(glyphs.size()) + 1 : 1;
            const qsizetype from = starts[size_t(at)], to = starts[size_t(at + take)];
            entry.placed.code = entry.placed.face.face->Code(entry.placed.glyph,
                                                             QStringView(text).mid(from, to - from));
            at += take;
            entry.placed.span = span;
            FPlaced.push_back(entry.placed);
        }
    }
    Runs(FPlaced, FSpans, out);
    out.width = slot.metrics->horizontalAdvance(text) * kPt;
    return true;
}

void TQRPdfTextSetter::Runs(const std::vector<Placed>& glyphs, const std::vector<QString>& spans, TQRPdfSetText& out)
{
    out.runs.clear();
    double pen = 0; // where the font's advances put the next glyph, in points
    int span = -1;
    for (const Placed& g : glyphs) {
        const double x = g.x * kPt, y = -g.y * kPt;
        TQRPdfGlyphRun* run = out.runs.empty() ? nullptr : &out.runs.back();
        const bool spanChanges = g.span != span;
        if (spanChanges && span >= 0)
            run->closesSpan = true;
        span = g.span;
        if (!run || spanChanges || run->face != g.face.face || run->size != g.face.size || run->bold != g.face.bold
            || run->italic != g.face.italic || run->y != y) {
            run = &out.runs.emplace_back();
            run->face = g.face.face;
            run->size = g.face.size;
            run->bold = g.face.bold;
            run->italic = g.face.italic;
            run->x = pen = x;
            run->y = y;
            if (spanChanges && span >= 0)
                run->actualText = spans[size_t(span)];
        } else if (std::abs(x - pen) > kDrift) {
            if (run->adjust.empty())
                run->adjust.assign(run->codes.size(), 0.0);
            run->adjust.push_back(-(x - pen) * 1000.0 / run->size);
            pen = x;
        } else if (!run->adjust.empty()) {
            run->adjust.push_back(0.0);
        }
        run->codes.push_back(g.code);
        pen += g.face.face->font.Advance(g.glyph) * run->size / g.face.face->font.UnitsPerEm();
    }
    if (span >= 0)
        out.runs.back().closesSpan = true;
}
