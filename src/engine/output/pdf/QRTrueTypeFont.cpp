/*
 * Reads a TrueType font's tables through a lookup callback, checks their sizes and glyph offsets,
 * and keeps its metrics, style flags, PostScript name, a map from glyph to the lowest character it
 * shows, and an MD5 of its header tables. The other members read the tables that Load stores, so
 * Load has to succeed first. Subset builds a new font file that holds only the glyphs asked for,
 * glyph 0 and the parts of composites; it keeps glyph numbers, strips hinting and rebuilds the
 * table directory and checksums. Every read goes through U16/U32, which give 0 outside the table,
 * so short tables yield zeros instead of reads out of range.
 */
#include "engine/output/pdf/QRTrueTypeFont.h"
#include <QCryptographicHash>
#include <QtEndian>
#include <algorithm>
#include <map>

namespace {

quint16 U16(const QByteArray& t, qsizetype at)
{
    return at >= 0 && at + 2 <= t.size() ? qFromBigEndian<quint16>(t.constData() + at) : 0;
}

qint16 S16(const QByteArray& t, qsizetype at)
{
    return qint16(U16(t, at));
}

quint32 U32(const QByteArray& t, qsizetype at)
{
    return at >= 0 && at + 4 <= t.size() ? qFromBigEndian<quint32>(t.constData() + at) : 0;
}

// Put16 and Put32 do no bounds check, so the caller must have room at `at`.
void Put16(QByteArray& t, qsizetype at, quint16 v)
{
    qToBigEndian(v, t.data() + at);
}

void Put32(QByteArray& t, qsizetype at, quint32 v)
{
    qToBigEndian(v, t.data() + at);
}

void Append16(QByteArray& t, quint16 v)
{
    char b[2];
    qToBigEndian(v, b);
    t.append(b, 2);
}

void Append32(QByteArray& t, quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    t.append(b, 4);
}

// Adds big-endian 32-bit words modulo 2^32, padding the last word with zeros: a 5-byte table's
// second word is its last byte shifted left by 24.
quint32 CheckSum(const QByteArray& t)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < t.size(); i += 4) {
        quint32 word = 0;
        for (int k = 0; k < 4; ++k)
            word = (word << 8) | quint8(i + k < t.size() ? t[i + k] : 0);
        sum += word;
    }
    return sum;
}

// Composite glyph flags.
constexpr quint16 kArgsAreWords = 0x0001, kHaveScale = 0x0008, kMoreComponents = 0x0020, kHaveXYScale = 0x0040,
                  kHaveTwoByTwo = 0x0080, kHaveInstructions = 0x0100;

// The name record 6 (PostScript) of a "name" table, empty when it has none.
QString PostScriptNameIn(const QByteArray& names)
{
    // The name table header gives the record count at offset 2 and the string storage offset at 4.
    // The 12-byte records start at 6, with the name ID at +6, the length at +8 and the string
    // offset at +10.
    const int count = U16(names, 2);
    const int strings = U16(names, 4);
    for (int i = 0; i < count; ++i) {
        const qsizetype rec = 6 + 12 * qsizetype(i);
        if (U16(names, rec + 6) != 6)
            continue;
        const int platform = U16(names, rec);
        const qsizetype length = U16(names, rec + 8), at = strings + U16(names, rec + 10);
        if (at + length > names.size())
            continue;
        QString name;
        // Platform 1 strings are single bytes. Platforms 0 and 3 are UTF-16 big-endian, read two
        // bytes at a time, and an odd trailing byte is dropped.
        if (platform == 1)
            name = QString::fromLatin1(names.constData() + at, length);
        else if (platform == 3 || platform == 0)
            for (qsizetype k = 0; k + 1 < length; k += 2)
                name += QChar(U16(names, at + k));
        if (!name.isEmpty())
            return name;
    }
    return {};
}

} // namespace

bool TQRTrueTypeFont::Load(const std::function<QByteArray(const char* tag)>& table)
{
    FDamaged = false;
    FHead = table("head");
    FHhea = table("hhea");
    FMaxp = table("maxp");
    FHmtx = table("hmtx");
    FLoca = table("loca");
    FGlyf = table("glyf");
    // The minimum sizes reach the last field read from each table: indexToLocFormat at 50 in head,
    // numberOfHMetrics at 34 in hhea, and numGlyphs at 4 in maxp.
    if (FHead.size() < 54 || FHhea.size() < 36 || FMaxp.size() < 6 || FLoca.isEmpty() || FGlyf.isEmpty())
        return false;
    FOs2 = table("OS/2");
    FPost = table("post");
    const QByteArray names = table("name");
    FUnitsPerEm = U16(FHead, 18);
    FGlyphCount = U16(FMaxp, 4);
    FMetrics = U16(FHhea, 34);
    FLongLoca = S16(FHead, 50) == 1;
    // hmtx must hold FMetrics four-byte entries, and loca must hold one more offset than there are
    // glyphs, in 4 or 2 bytes each.
    if (FUnitsPerEm < 16 || FGlyphCount == 0 || FMetrics == 0 || FMetrics > FGlyphCount
        || FHmtx.size() < qsizetype(FMetrics) * 4 || FLoca.size() < qsizetype(FGlyphCount + 1) * (FLongLoca ? 4 : 2))
        return false;
    // Each glyph's bytes follow the one before: offsets that go back let glyphs share bytes, and a
    // subset would hold the shared range once per glyph.
    qsizetype previous = 0;
    for (int g = 0; g <= FGlyphCount; ++g) {
        const qsizetype at = LocaOffset(g);
        // FDamaged is set only here, so a caller can tell this failure apart from a missing or
        // short table.
        if (at < previous) {
            FDamaged = true;
            return false;
        }
        previous = at;
    }
    for (int i = 0; i < 4; ++i)
        FBox[i] = S16(FHead, 36 + 2 * i);
    FAscent = S16(FHhea, 4);
    FDescent = S16(FHhea, 6);
    // sCapHeight exists at offset 88 only from OS/2 version 2 on; older or short tables fall back
    // to the ascent.
    FCapHeight = FOs2.size() >= 90 && U16(FOs2, 0) >= 2 ? S16(FOs2, 88) : FAscent;
    if (FPost.size() >= 16) {
        // The italic angle is 16.16 fixed point: 0xFFF40000 gives -12.0.
        FItalicAngle = double(qint32(U32(FPost, 4))) / 65536.0;
        FFixedPitch = U32(FPost, 12) != 0;
    }
    if (FOs2.size() >= 64) {
        const quint16 selection = U16(FOs2, 62);
        // fsSelection bit 5 means bold, and bit 0 (italic) or bit 9 (oblique) means italic;
        // without OS/2, macStyle bits 0 and 1 are used.
        FBold = selection & 32;
        FItalic = selection & (1 | 512);
    } else {
        const quint16 macStyle = U16(FHead, 44);
        FBold = macStyle & 1;
        FItalic = macStyle & 2;
    }
    if (FOs2.size() >= 6)
        FWeightClass = U16(FOs2, 4);
    FPostScriptName = PostScriptNameIn(names);
    ReadCharacterMap(table("cmap"));
    // The header holds the file's checksum and dates; with the names it tells fonts apart.
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(FHead);
    hash.addData(FHhea);
    hash.addData(FMaxp);
    hash.addData(names);
    // Only head, hhea, maxp and name are hashed, so fonts that differ only in other tables get the
    // same identity.
    FIdentity = hash.result();
    return true;
}

void TQRTrueTypeFont::ReadCharacterMap(const QByteArray& cmap)
{
    // Indexed by glyph; 0 means that no character is known for that glyph.
    FCharacter.assign(size_t(FGlyphCount), 0);
    // The Unicode subtables: the full one (format 12) when there is one, else the basic one (4).
    qsizetype basic = -1, full = -1;
    const int count = U16(cmap, 2);
    for (int i = 0; i < count; ++i) {
        const qsizetype rec = 4 + 8 * qsizetype(i);
        const int platform = U16(cmap, rec), encoding = U16(cmap, rec + 2);
        const qsizetype at = U32(cmap, rec + 4);
        const int format = U16(cmap, at);
        // Platform 0 counts as Unicode in any encoding, and platform 3 counts in encodings 1 and
        // 10. If several subtables share a format, the last one listed wins.
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (unicode && format == 4)
            basic = at;
        else if (unicode && format == 12)
            full = at;
    }
    // The lowest character that shows each glyph.
    const auto note = [&](char32_t c, quint32 glyph) {
        // Keeps the lowest code point: a glyph mapped from both 0x41 and 0x391 keeps 0x41.
        if (glyph != 0 && glyph < FCharacter.size() && (FCharacter[glyph] == 0 || c < FCharacter[glyph]))
            FCharacter[glyph] = c;
    };
    if (full >= 0) {
        const quint32 groups = U32(cmap, full + 12);
        // Caps the characters noted over all groups at 4,194,304, so overlapping or huge groups
        // cannot run for long.
        qint64 budget = qint64(1) << 22; // a damaged table's overlapping groups end somewhere
        for (quint32 g = 0; g < groups && full + 16 + 12 * qsizetype(g + 1) <= cmap.size() && budget > 0; ++g) {
            const qsizetype at = full + 16 + 12 * qsizetype(g);
            const quint32 first = U32(cmap, at), last = std::min<quint32>(U32(cmap, at + 4), 0x10FFFF);
            const quint32 glyph = U32(cmap, at + 8);
            // `c >= first` stops the loop if c wraps around, and the glyph check stops it once
            // glyph numbers pass the font's count.
            for (quint32 c = first; c <= last && c >= first && glyph + (c - first) < FCharacter.size(); ++c, --budget)
                note(char32_t(c), glyph + (c - first));
        }
    } else if (basic >= 0) {
        // Format 4 stores segCountX2 at 6 and endCode from 14, then a 2-byte pad, then the
        // startCode, idDelta and idRangeOffset arrays in turn.
        const int segments = U16(cmap, basic + 6) / 2;
        const qsizetype ends = basic + 14, starts = ends + 2 * qsizetype(segments) + 2,
                        deltas = starts + 2 * qsizetype(segments), ranges = deltas + 2 * qsizetype(segments);
        for (int s = 0; s < segments; ++s) {
            const quint32 start = U16(cmap, starts + 2 * s), end = U16(cmap, ends + 2 * s);
            const quint16 delta = U16(cmap, deltas + 2 * s);
            const qsizetype rangeAt = ranges + 2 * qsizetype(s);
            const quint16 range = U16(cmap, rangeAt);
            // Stopping below 0xFFFF leaves out the terminating segment's character.
            for (quint32 c = start; c <= end && c < 0xFFFF; ++c) {
                quint32 glyph = 0;
                // Wraps modulo 65536: c = 0x41 with delta 0xFFE3 (-29) gives glyph 0x24.
                if (range == 0) {
                    glyph = quint16(c + delta);
                } else {
                    // idRangeOffset counts from its own position, so the glyph ID sits at rangeAt
                    // + range + 2 × (c - start).
                    glyph = U16(cmap, rangeAt + range + 2 * qsizetype(c - start));
                    if (glyph != 0)
                        glyph = quint16(glyph + delta);
                }
                note(char32_t(c), glyph);
            }
        }
    }
}

QString TQRTrueTypeFont::TextOf(quint32 glyph) const
{
    if (glyph >= FCharacter.size() || FCharacter[glyph] == 0)
        return {};
    const char32_t c = FCharacter[glyph];
    return QString::fromUcs4(&c, 1);
}

bool TQRTrueTypeFont::GlyphBox(quint32 glyph, int box[4]) const
{
    // A glyph with no outline data, such as a space, gets a zero box but still returns true.
    if (glyph >= quint32(FGlyphCount))
        return false;
    const QByteArray data = GlyphData(glyph);
    for (int i = 0; i < 4; ++i)
        box[i] = data.size() >= 10 ? S16(data, 2 + 2 * i) : 0;
    return true;
}

int TQRTrueTypeFont::Advance(quint32 glyph) const
{
    if (glyph >= quint32(FGlyphCount))
        return 0;
    // Glyphs past the last long entry share its advance: with FMetrics = 3, glyph 7 reads entry 2
    // at byte 8.
    return U16(FHmtx, 4 * qsizetype(std::min<quint32>(glyph, quint32(FMetrics - 1))));
}

QString TQRTrueTypeFont::PostScriptName(const QString& fallback) const
{
    const QString name = FPostScriptName.isEmpty() ? fallback : FPostScriptName;
    QString clean;
    // Keeps only ASCII letters, digits and hyphens: "My Font Bold" becomes "MyFontBold", and a
    // name with nothing left becomes "Font".
    for (const QChar c : name)
        if (c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('-')))
            clean += c;
    return clean.isEmpty() ? QStringLiteral("Font") : clean;
}

qsizetype TQRTrueTypeFont::LocaOffset(int glyph) const
{
    // Short offsets are stored halved, hence the doubling.
    return FLongLoca ? qsizetype(U32(FLoca, 4 * qsizetype(glyph))) : 2 * qsizetype(U16(FLoca, 2 * qsizetype(glyph)));
}

QByteArray TQRTrueTypeFont::GlyphData(quint32 glyph) const
{
    if (glyph >= quint32(FGlyphCount))
        return {};
    const qsizetype at = LocaOffset(int(glyph));
    const qsizetype end = LocaOffset(int(glyph) + 1);
    // Equal offsets mean a glyph without outline data, which comes back empty.
    if (end <= at || end > FGlyf.size())
        return {};
    return FGlyf.mid(at, end - at);
}

namespace {

// The offset of each component's glyph number in a composite glyph, and where its
// instructions begin (the data's size when it has none).
std::vector<qsizetype> Components(const QByteArray& data, qsizetype& instructions)
{
    std::vector<qsizetype> at;
    instructions = data.size();
    // Components follow the 10-byte header. Each has flags, a 2-byte glyph number, arguments of 2
    // or 4 bytes, and 0, 2, 4 or 8 bytes of transform.
    qsizetype i = 10;
    bool more = true, hinted = false;
    while (more && i + 4 <= data.size()) {
        const quint16 flags = U16(data, i);
        at.push_back(i + 2);
        i += 4 + ((flags & kArgsAreWords) ? 4 : 2);
        i += (flags & kHaveTwoByTwo) ? 8 : (flags & kHaveXYScale) ? 4 : (flags & kHaveScale) ? 2 : 0;
        more = flags & kMoreComponents;
        hinted = flags & kHaveInstructions;
    }
    // Instructions are taken to follow only when the last component's flags ask for them; if the
    // data ran out while more components were flagged, the whole data is kept.
    if (hinted && !more)
        instructions = std::min(i, data.size());
    return at;
}

// The glyph without its hinting instructions.
QByteArray Unhinted(QByteArray data)
{
    if (data.size() < 10)
        return {};
    const qint16 contours = S16(data, 0);
    if (contours >= 0) {
        // A simple glyph's instruction length follows its end-point array of one 16-bit entry per
        // contour.
        const qsizetype length = 10 + 2 * qsizetype(contours);
        const quint16 instructions = U16(data, length);
        if (length + 2 + instructions > data.size())
            return {};
        data.remove(length + 2, instructions);
        Put16(data, length, 0);
        return data;
    }
    qsizetype instructions = 0;
    const std::vector<qsizetype> components = Components(data, instructions);
    if (components.empty())
        return {};
    // The last component's flags sit two bytes before its glyph number.
    const qsizetype last = components.back() - 2;
    Put16(data, last, U16(data, last) & ~kHaveInstructions);
    data.truncate(instructions);
    return data;
}

} // namespace

QByteArray TQRTrueTypeFont::Subset(const std::vector<bool>& used) const
{
    // The glyphs wanted, with the parts of composite glyphs (a part of a part too).
    std::vector<bool> keep(size_t(FGlyphCount), false);
    // Glyph 0 is always kept.
    std::vector<quint32> pending{0};
    for (size_t g = 0; g < used.size() && g < keep.size(); ++g)
        if (used[g])
            pending.push_back(quint32(g));
    while (!pending.empty()) {
        const quint32 g = pending.back();
        pending.pop_back();
        // The keep check also stops composites that refer to each other from looping.
        if (g >= keep.size() || keep[g])
            continue;
        keep[g] = true;
        const QByteArray data = GlyphData(g);
        // Only composite glyphs, with a negative contour count, add parts.
        if (data.size() < 10 || S16(data, 0) >= 0)
            continue;
        qsizetype instructions = 0;
        for (const qsizetype at : Components(data, instructions))
            pending.push_back(U16(data, at));
    }

    // Each glyph keeps its number; the others are empty, their metrics nothing.
    QByteArray glyf, loca, hmtx;
    std::vector<quint32> offsets;
    offsets.reserve(size_t(FGlyphCount) + 1);
    for (int g = 0; g < FGlyphCount; ++g) {
        offsets.push_back(quint32(glyf.size()));
        if (keep[size_t(g)]) {
            // even, as the short offsets need: never more than the glyph took in the font
            glyf += Unhinted(GlyphData(quint32(g)));
            if (glyf.size() % 2)
                glyf.append('\0');
        }
    }
    offsets.push_back(quint32(glyf.size()));
    // Short loca entries hold the offset divided by 2 in 16 bits, so they reach at most 0x1FFFE
    // bytes.
    const bool longLoca = glyf.size() > 0x1FFFE;
    for (const quint32 offset : offsets)
        longLoca ? Append32(loca, offset) : Append16(loca, quint16(offset / 2));
    // Metrics up to the last glyph kept; the ones after take its advance, as the font says.
    int metrics = 1;
    // One past the highest glyph kept; it is at least 1 because glyph 0 is kept.
    for (int g = 0; g < FGlyphCount; ++g)
        if (keep[size_t(g)])
            metrics = g + 1;
    for (int g = 0; g < metrics; ++g) {
        const bool kept = keep[size_t(g)];
        // Beyond the long entries, hmtx holds only 2-byte left side bearings, hence the different
        // offset.
        const qsizetype lsb = g < FMetrics ? 4 * qsizetype(g) + 2
                                           : 4 * qsizetype(FMetrics) + 2 * qsizetype(g - FMetrics);
        Append16(hmtx, kept ? quint16(Advance(quint32(g))) : 0);
        Append16(hmtx, kept ? U16(FHmtx, lsb) : 0);
    }
    // Each glyph after the last long entry still needs a 2-byte left side bearing, here zero.
    hmtx.append(2 * qsizetype(FGlyphCount - metrics), '\0');

    QByteArray hhea = FHhea;
    Put16(hhea, 34, quint16(metrics));
    QByteArray head = FHead;
    Put32(head, 8, 0); // checkSumAdjustment, set below
    Put16(head, 50, longLoca ? 1 : 0);
    QByteArray post;
    // Writes the 32-byte header as version 3.0, which carries no glyph names.
    if (FPost.size() >= 32) {
        post = FPost.left(32);
        Put32(post, 0, 0x00030000); // no glyph names
    }

    // std::map orders the tags bytewise, which gives the ascending directory order: glyf, head,
    // hhea, hmtx, loca, maxp, post.
    std::map<QByteArray, QByteArray> tables{{"head", head}, {"hhea", hhea}, {"maxp", FMaxp},
                                            {"hmtx", hmtx}, {"loca", loca}, {"glyf", glyf}};
    if (!post.isEmpty())
        tables["post"] = post;
    const auto count = quint16(tables.size());
    // Finds the largest power of two not above the count: 7 tables give power 4 and log 2, so
    // searchRange is 64 and rangeShift 48.
    quint16 power = 1, log = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    QByteArray font;
    Append32(font, 0x00010000);
    Append16(font, count);
    Append16(font, quint16(power * 16));
    Append16(font, log);
    Append16(font, quint16(count * 16 - power * 16));
    // Tables start after the 12-byte header and the 16-byte directory entries, each padded to a
    // 4-byte boundary.
    qsizetype offset = 12 + 16 * qsizetype(count);
    for (const auto& [tag, bytes] : tables) {
        font.append(tag.constData(), 4);
        Append32(font, CheckSum(bytes));
        Append32(font, quint32(offset));
        Append32(font, quint32(bytes.size()));
        offset += (bytes.size() + 3) / 4 * 4;
    }
    qsizetype headAt = 0;
    for (const auto& [tag, bytes] : tables) {
        if (tag == "head")
            headAt = font.size();
        font += bytes;
        while (font.size() % 4)
            font.append('\0');
    }
    // The sum is taken over the whole file with checkSumAdjustment still zero from above, as the
    // stored value requires.
    Put32(font, headAt + 8, 0xB1B0AFBA - CheckSum(font));
    return font;
}
