#include "engine/output/pdf/QRTrueTypeFont.h"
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
                  kHaveTwoByTwo = 0x0080;

} // namespace

bool TQRTrueTypeFont::Load(const std::function<QByteArray(const char* tag)>& table)
{
    FHead = table("head");
    FHhea = table("hhea");
    FMaxp = table("maxp");
    FHmtx = table("hmtx");
    FLoca = table("loca");
    FGlyf = table("glyf");
    if (FHead.size() < 54 || FHhea.size() < 36 || FMaxp.size() < 6 || FLoca.isEmpty() || FGlyf.isEmpty())
        return false;
    FCvt = table("cvt ");
    FFpgm = table("fpgm");
    FPrep = table("prep");
    FOs2 = table("OS/2");
    FPost = table("post");
    FName = table("name");
    FUnitsPerEm = U16(FHead, 18);
    FGlyphCount = U16(FMaxp, 4);
    FMetrics = U16(FHhea, 34);
    FLongLoca = S16(FHead, 50) == 1;
    if (FUnitsPerEm < 16 || FGlyphCount == 0 || FMetrics == 0 || FMetrics > FGlyphCount
        || FHmtx.size() < qsizetype(FMetrics) * 4 || FLoca.size() < qsizetype(FGlyphCount + 1) * (FLongLoca ? 4 : 2))
        return false;
    for (int i = 0; i < 4; ++i)
        FBox[i] = S16(FHead, 36 + 2 * i);
    FAscent = S16(FHhea, 4);
    FDescent = S16(FHhea, 6);
    FCapHeight = FOs2.size() >= 90 && U16(FOs2, 0) >= 2 ? S16(FOs2, 88) : FAscent;
    if (FPost.size() >= 16) {
        FItalicAngle = double(qint32(U32(FPost, 4))) / 65536.0;
        FFixedPitch = U32(FPost, 12) != 0;
    }
    return true;
}

int TQRTrueTypeFont::Advance(quint32 glyph) const
{
    if (glyph >= quint32(FGlyphCount))
        return 0;
    return U16(FHmtx, 4 * qsizetype(std::min<quint32>(glyph, quint32(FMetrics - 1))));
}

QString TQRTrueTypeFont::PostScriptName(const QString& fallback) const
{
    QString name;
    const int count = U16(FName, 2);
    const int strings = U16(FName, 4);
    for (int i = 0; i < count && name.isEmpty(); ++i) {
        const qsizetype rec = 6 + 12 * qsizetype(i);
        if (U16(FName, rec + 6) != 6)
            continue;
        const int platform = U16(FName, rec);
        const qsizetype length = U16(FName, rec + 8), at = strings + U16(FName, rec + 10);
        if (at + length > FName.size())
            continue;
        if (platform == 1)
            name = QString::fromLatin1(FName.constData() + at, length);
        else if (platform == 3 || platform == 0)
            for (qsizetype k = 0; k + 1 < length; k += 2)
                name += QChar(U16(FName, at + k));
    }
    if (name.isEmpty())
        name = fallback;
    QString clean;
    for (const QChar c : name)
        if (c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('-')))
            clean += c;
    return clean.isEmpty() ? QStringLiteral("Font") : clean;
}

QByteArray TQRTrueTypeFont::GlyphData(quint32 glyph) const
{
    if (glyph >= quint32(FGlyphCount))
        return {};
    const qsizetype at = FLongLoca ? U32(FLoca, 4 * qsizetype(glyph)) : 2 * qsizetype(U16(FLoca, 2 * qsizetype(glyph)));
    const qsizetype end = FLongLoca ? U32(FLoca, 4 * qsizetype(glyph + 1))
                                    : 2 * qsizetype(U16(FLoca, 2 * qsizetype(glyph + 1)));
    if (end <= at || end > FGlyf.size())
        return {};
    return FGlyf.mid(at, end - at);
}

QByteArray TQRTrueTypeFont::Subset(const std::vector<bool>& used) const
{
    // The glyphs wanted, with the parts of composite glyphs (a part of a part too).
    std::vector<bool> keep(size_t(FGlyphCount), false);
    std::vector<quint32> pending{0};
    for (size_t g = 0; g < used.size() && g < keep.size(); ++g)
        if (used[g])
            pending.push_back(quint32(g));
    while (!pending.empty()) {
        const quint32 g = pending.back();
        pending.pop_back();
        if (g >= keep.size() || keep[g])
            continue;
        keep[g] = true;
        const QByteArray data = GlyphData(g);
        if (data.size() < 10 || S16(data, 0) >= 0)
            continue;
        qsizetype at = 10;
        for (;;) {
            const quint16 flags = U16(data, at);
            pending.push_back(U16(data, at + 2));
            at += 4 + ((flags & kArgsAreWords) ? 4 : 2);
            at += (flags & kHaveTwoByTwo) ? 8 : (flags & kHaveXYScale) ? 4 : (flags & kHaveScale) ? 2 : 0;
            if (!(flags & kMoreComponents) || at + 4 > data.size())
                break;
        }
    }

    QByteArray glyf, loca, hmtx = FHmtx;
    for (int g = 0; g < FGlyphCount; ++g) {
        Append32(loca, quint32(glyf.size()));
        if (keep[size_t(g)]) {
            glyf += GlyphData(quint32(g));
            while (glyf.size() % 4)
                glyf.append('\0');
        } else if (g < FMetrics) {
            Put32(hmtx, 4 * qsizetype(g), 0); // an unused glyph's metrics squeeze to nothing
        } else if (4 * qsizetype(FMetrics) + 2 * qsizetype(g - FMetrics) + 2 <= hmtx.size()) {
            Put16(hmtx, 4 * qsizetype(FMetrics) + 2 * qsizetype(g - FMetrics), 0);
        }
    }
    Append32(loca, quint32(glyf.size()));
    QByteArray head = FHead;
    Put32(head, 8, 0);  // checkSumAdjustment, set below
    Put16(head, 50, 1); // long offsets in loca
    QByteArray post;
    if (FPost.size() >= 32) {
        post = FPost.left(32);
        Put32(post, 0, 0x00030000); // no glyph names
    }

    std::map<QByteArray, QByteArray> tables{{"head", head}, {"hhea", FHhea}, {"maxp", FMaxp},
                                            {"hmtx", hmtx}, {"loca", loca},  {"glyf", glyf}};
    const std::pair<const char*, const QByteArray*> optional[] = {
        {"cvt ", &FCvt}, {"fpgm", &FFpgm}, {"prep", &FPrep}, {"OS/2", &FOs2}};
    for (const auto& [tag, bytes] : optional)
        if (!bytes->isEmpty())
            tables[tag] = *bytes;
    if (!post.isEmpty())
        tables["post"] = post;

    const auto count = quint16(tables.size());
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
    Put32(font, headAt + 8, 0xB1B0AFBA - CheckSum(font));
    return font;
}
