/*
 * Font subsetting for PDF output. A TQRPdfFontTable maps each QRawFont to a shared TQRPdfFace,
 * caching failures as null and merging keys that load the same font file. While pages are drawn, a
 * face's Code turns a glyph and its text into a 16-bit code. A glyph drawn for its own text is
 * marked used; otherwise the pair is stored past the glyph count, all under the face's lock. Write
 * then emits, for every face that drew anything, a subset program, descriptor, CID font, ToUnicode
 * map and Type0 font.
 */
#include "engine/output/pdf/QRPdfFonts.h"
#include "engine/output/pdf/QRPdfFile.h"
#include "engine/output/pdf/QRPdfSyntax.h"
#include <QCryptographicHash>
#include <QRawFont>
#include <QtEndian>
#include <algorithm>
#include <map>

namespace {

// Codes of other texts go in this many places past the glyphs' numbers.
constexpr quint32 kOtherCodes = 8192;

} // namespace

// A glyph out of range falls back to glyph 0. A glyph drawn for its own text keeps its number as
// its code, as does every glyph of a font with 0xFFFF or more glyphs, which leaves no room.
quint16 TQRPdfFace::Code(quint32 glyph, QStringView text)
{
    const quint32 glyphs = quint32(font.GlyphCount());
    if (glyph >= glyphs)
        glyph = 0;
    const bool own = text == font.TextOf(glyph);
    std::lock_guard lock(FLock);
    if (own || glyphs >= 0xFFFF) {
        if (FUsed.empty())
            FUsed.resize(glyphs, false);
        FUsed[glyph] = true;
        return quint16(glyph);
    }
    // A place chosen by the glyph and the text, the next free one when it is taken.
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(QByteArray::number(glyph) + ':');
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(text.data()), text.size() * 2));
    const QByteArray digest = hash.result();
    // Example: a font of 1,000 glyphs has min(8192, 64535) = 8192 starting places, and a digest
    // giving 300 modulo 8192 yields code 1300. A taken code is reused when it holds the same glyph
    // and text; otherwise the search steps on, wrapping over all 64,535 places.
    const quint32 places = std::min<quint32>(kOtherCodes, 0xFFFF - glyphs);
    quint32 at = qFromBigEndian<quint32>(digest.constData()) % places;
    for (quint32 tried = 0; tried < 0xFFFF - glyphs; ++tried, at = (at + 1) % (0xFFFF - glyphs)) {
        const auto code = quint16(glyphs + at);
        const auto [found, added] = FOthers.try_emplace(code);
        if (added) {
            found->second = {glyph, text.toString()};
            return code;
        }
        if (found->second.glyph == glyph && found->second.text == text)
            return code;
    }
    return quint16(glyph); // every place taken: the glyph's own text
}

int TQRPdfFace::Program(TQRPdfFile& file)
{
    // Reserve never returns 0, so 0 means none yet and the first call fixes the number for later
    // calls.
    if (FProgram == 0)
        FProgram = file.Reserve();
    return FProgram;
}

quint32 TQRPdfFace::GlyphOf(char32_t c)
{
    // Built on the first call, walking from the last glyph down to 1. When several glyphs' texts
    // begin with the same character, the lowest number wins; glyph 0 is what an unknown character
    // gets.
    if (FGlyphs.empty())
        for (int g = font.GlyphCount() - 1; g > 0; --g)
            if (const QString text = font.TextOf(quint32(g)); !text.isEmpty())
                FGlyphs[text.toUcs4().front()] = quint32(g);
    const auto found = FGlyphs.find(c);
    return found == FGlyphs.end() ? 0 : found->second;
}

namespace {

QString FontKey(const QRawFont& raw)
{
    return QStringLiteral("%1|%2|%3|%4").arg(raw.familyName(), raw.styleName()).arg(raw.weight()).arg(int(raw.style()));
}

} // namespace

bool TQRPdfFontTable::Damaged(const QRawFont& raw)
{
    // A font that loads is never damaged; otherwise the flag from its failed load is returned,
    // false for a key never recorded.
    if (Face(raw))
        return false;
    std::lock_guard lock(FLock);
    return FDamaged.value(FontKey(raw));
}

TQRPdfFace* TQRPdfFontTable::Face(const QRawFont& raw)
{
    const QString key = FontKey(raw);
    std::lock_guard lock(FLock);
    const auto known = FByFont.constFind(key);
    // Failed loads are cached too, as null, so a bad font is tried once per key.
    if (known != FByFont.cend())
        return *known;
    auto face = std::make_unique<TQRPdfFace>();
    TQRPdfFace* found = nullptr;
    if (face->font.Load([&](const char* tag) { return raw.fontTable(tag); })) {
        // A style the file lacks is made up from the same file: one face for both.
        auto& slot = FFaces[face->font.Identity()];
        // When another key already loaded the same file, the new face is dropped and the existing
        // one shared.
        if (!slot) {
            face->resource = "F" + face->font.Identity().toHex().left(8);
            slot = std::move(face);
        }
        found = slot.get();
    } else {
        FDamaged.insert(key, face->font.Damaged());
    }
    FByFont.insert(key, found);
    return found;
}

namespace {

QByteArray Scaled(const TQRTrueTypeFont& font, int units)
{
    QByteArray out;
    // Font units to thousandths of the text size: 1024 units at 2048 per em give 500.
    pdf::AppendNumber(out, units * 1000.0 / font.UnitsPerEm());
    return out;
}

using Codes = std::vector<std::pair<quint16, TQRPdfFace::Use>>;

// "[first [w w w] first [w] ...]": the advances of the codes' glyphs, in thousandths of the size.
QByteArray Widths(const TQRTrueTypeFont& font, const Codes& codes)
{
    QByteArray w = "[";
    // Consecutive codes share one run: codes 3, 4, 5 and 9 give "[3[w w w] 9[w]]"; no codes give
    // "[]".
    for (size_t i = 0; i < codes.size(); ++i) {
        if (i == 0 || codes[i].first != codes[i - 1].first + 1) {
            if (i > 0) {
                w.chop(1);
                w += "]";
            }
            pdf::AppendInt(w, codes[i].first);
            w += "[";
        }
        w += Scaled(font, font.Advance(codes[i].second.glyph));
        w += ' ';
    }
    if (!codes.empty()) {
        w.chop(1);
        w += "]";
    }
    return w + "]";
}

QByteArray UnicodeHex(const QString& text)
{
    QByteArray out;
    for (const QChar c : text)
        pdf::AppendGlyph(out, c.unicode());
    return out;
}

// The text each code stands for, so that a reader can copy and search it.
QByteArray ToUnicode(const Codes& codes)
{
    std::vector<const std::pair<quint16, TQRPdfFace::Use>*> mapped;
    for (const auto& code : codes)
        if (!code.second.text.isEmpty())
            mapped.push_back(&code);
    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // Entries go in blocks of at most 100: 250 mapped codes give blocks of 100, 100 and 50.
    for (size_t i = 0; i < mapped.size(); i += 100) {
        const size_t n = std::min<size_t>(100, mapped.size() - i);
        pdf::AppendInt(cmap, qint64(n));
        cmap += " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k) {
            cmap += '<';
            pdf::AppendGlyph(cmap, mapped[k]->first);
            cmap += "> <" + UnicodeHex(mapped[k]->second.text) + ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return cmap;
}

// Six capital letters that tell this subset from other subsets of the font.
QByteArray SubsetTag(const TQRPdfFace& face, const std::vector<bool>& glyphs)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(face.font.Identity());
    for (size_t g = 0; g < glyphs.size(); ++g)
        if (glyphs[g])
            hash.addData(QByteArray::number(qulonglong(g)) + ',');
    const QByteArray digest = hash.result();
    QByteArray tag;
    // Each of the first six digest bytes modulo 26 picks a letter, so the same glyph set of the
    // same font always gets the same tag.
    for (int i = 0; i < 6; ++i)
        tag += char('A' + quint8(digest[i]) % 26);
    return tag;
}

} // namespace

TQRPdfFace* TQRPdfFontTable::Drawn(const QString& name)
{
    std::lock_guard lock(FLock);
    for (const auto& [identity, face] : FFaces)
        if ((!face->Used().empty() || !face->Others().empty()) && face->font.PostScriptName(QString()) == name)
            return face.get();
    return nullptr;
}

QByteArray TQRPdfFontTable::Write(TQRPdfFile& file) const
{
    std::vector<const TQRPdfFace*> faces;
    for (const auto& [identity, face] : FFaces)
        if (!face->Used().empty() || !face->Others().empty())
            faces.push_back(face.get());
    // Sorted by resource name so the fonts come out in one order on every run.
    std::sort(faces.begin(), faces.end(), [](const auto* a, const auto* b) { return a->resource < b->resource; });
    QByteArray entries;
    for (const TQRPdfFace* face : faces) {
        const TQRTrueTypeFont& font = face->font;
        // Every code drawn with its glyph and text, by code.
        std::vector<std::pair<quint16, TQRPdfFace::Use>> codes;
        // The glyph set starts from the used glyphs, sized to the whole font, then gains the
        // glyphs behind other codes and the kept ones. codes holds the used glyphs as their own
        // codes plus the other codes, sorted for the widths and maps.
        std::vector<bool> glyphs = face->Used();
        glyphs.resize(size_t(font.GlyphCount()), false);
        for (size_t g = 0; g < face->Used().size(); ++g)
            if (face->Used()[g])
                codes.push_back({quint16(g), {quint32(g), font.TextOf(quint32(g))}});
        for (const auto& [code, use] : face->Others()) {
            codes.push_back({code, use});
            glyphs[use.glyph] = true;
        }
        for (const quint32 g : face->Kept())
            if (g < glyphs.size())
                glyphs[g] = true;
        std::sort(codes.begin(), codes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        const QByteArray name = SubsetTag(*face, glyphs) + '+' + font.PostScriptName(QStringLiteral("Font")).toLatin1();
        const QByteArray program = font.Subset(glyphs);
        // A program number reserved earlier through Program is reused, so references made before
        // now still reach it.
        const int programObj = face->ProgramObject() ? face->ProgramObject() : file.Reserve(),
                  descriptor = file.Reserve(), cid = file.Reserve(), unicode = file.Reserve(), type0 = file.Reserve();
        QByteArray length1 = "/Filter/FlateDecode/Length1 ";
        pdf::AppendInt(length1, program.size());
        file.Stream(programObj, length1, pdf::Deflate(program));
        const int* box = font.BoundingBox();
        // PDF font flags: 1 FixedPitch, 4 Symbolic (always set), 64 Italic when the angle is not
        // 0.
        const int flags = (font.FixedPitch() ? 1 : 0) | 4 | (font.ItalicAngle() != 0 ? 64 : 0);
        QByteArray d = "<</Type/FontDescriptor/FontName/" + name + "/Flags " + QByteArray::number(flags) + "/FontBBox["
                       + Scaled(font, box[0]) + ' ' + Scaled(font, box[1]) + ' ' + Scaled(font, box[2]) + ' '
                       + Scaled(font, box[3]) + "]/ItalicAngle ";
        pdf::AppendNumber(d, font.ItalicAngle());
        d += "/Ascent " + Scaled(font, font.Ascent()) + "/Descent " + Scaled(font, font.Descent()) + "/CapHeight "
             + Scaled(font, font.CapHeight()) + "/StemV 80/FontFile2 " + QByteArray::number(programObj) + " 0 R>>";
        file.Object(descriptor, d);
        QByteArray map = "/Identity";
        if (!face->Others().empty()) {
            // The codes of other texts name their glyphs; every other code is its glyph.
            const int mapObj = file.Reserve();
            // Two bytes per code up to the highest: code 1300 for glyph 37 puts 37 big-endian at
            // bytes 2600 and 2601; codes not listed stay 0.
            QByteArray bytes(2 * (qsizetype(codes.back().first) + 1), '\0');
            for (const auto& [code, use] : codes)
                qToBigEndian(quint16(use.glyph), bytes.data() + 2 * qsizetype(code));
            file.Stream(mapObj, "/Filter/FlateDecode", pdf::Deflate(bytes));
            map = ' ' + QByteArray::number(mapObj) + " 0 R";
        }
        file.Object(cid, "<</Type/Font/Subtype/CIDFontType2/BaseFont/" + name
                             + "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor "
                             + QByteArray::number(descriptor) + " 0 R/CIDToGIDMap" + map + "/W " + Widths(font, codes)
                             + ">>");
        file.Stream(unicode, "/Filter/FlateDecode", pdf::Deflate(ToUnicode(codes)));
        file.Object(type0, "<</Type/Font/Subtype/Type0/BaseFont/" + name + "/Encoding/Identity-H/DescendantFonts["
                               + QByteArray::number(cid) + " 0 R]/ToUnicode " + QByteArray::number(unicode) + " 0 R>>");
        entries += '/' + face->resource + ' ' + QByteArray::number(type0) + " 0 R";
    }
    return entries;
}
