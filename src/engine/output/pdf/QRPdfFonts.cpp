#include "engine/output/pdf/QRPdfFonts.h"
#include "engine/output/pdf/QRPdfFile.h"
#include "engine/output/pdf/QRPdfSyntax.h"
#include <QCryptographicHash>
#include <QRawFont>
#include <algorithm>

void TQRPdfGlyphLog::Merge(const TQRPdfGlyphLog& other)
{
    for (const auto& [face, theirs] : other.FUse) {
        Use& mine = FUse[face];
        if (mine.glyphs.size() < theirs.glyphs.size())
            mine.glyphs.resize(theirs.glyphs.size());
        for (size_t g = 0; g < theirs.glyphs.size(); ++g)
            if (theirs.glyphs[g] && !mine.glyphs[g]) {
                mine.glyphs[g] = true;
                mine.text.insert(quint32(g), theirs.text.value(quint32(g)));
            }
    }
}

const TQRPdfFace* TQRPdfFontTable::Face(const QRawFont& raw)
{
    const QString key =
        QStringLiteral("%1|%2|%3|%4").arg(raw.familyName(), raw.styleName()).arg(raw.weight()).arg(int(raw.style()));
    std::lock_guard lock(FLock);
    auto found = FFaces.find(key);
    if (found == FFaces.end()) {
        auto face = std::make_unique<TQRPdfFace>();
        face->key = key;
        face->resource = "F" + QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5).toHex().left(8);
        if (!face->font.Load([&](const char* tag) { return raw.fontTable(tag); }))
            face.reset();
        found = FFaces.emplace(key, std::move(face)).first;
    }
    return found->second.get();
}

namespace {

QByteArray Scaled(const TQRTrueTypeFont& font, int units)
{
    QByteArray out;
    pdf::AppendNumber(out, units * 1000.0 / font.UnitsPerEm());
    return out;
}

// "[first [w w w] first [w] ...]": the advances of the used glyphs, in thousandths of the size.
QByteArray Widths(const TQRTrueTypeFont& font, const std::vector<bool>& used)
{
    QByteArray w = "[";
    for (size_t g = 0; g < used.size();) {
        if (!used[g]) {
            ++g;
            continue;
        }
        pdf::AppendInt(w, qint64(g));
        w += "[";
        for (; g < used.size() && used[g]; ++g) {
            w += Scaled(font, font.Advance(quint32(g)));
            w += ' ';
        }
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

// The text each glyph stands for, so that a reader can copy and search it.
QByteArray ToUnicode(const QHash<quint32, QString>& text)
{
    std::vector<std::pair<quint32, QString>> map;
    for (auto it = text.begin(); it != text.end(); ++it)
        if (!it.value().isEmpty())
            map.emplace_back(it.key(), it.value());
    std::sort(map.begin(), map.end());
    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    for (size_t i = 0; i < map.size(); i += 100) {
        const size_t n = std::min<size_t>(100, map.size() - i);
        pdf::AppendInt(cmap, qint64(n));
        cmap += " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k) {
            cmap += '<';
            pdf::AppendGlyph(cmap, map[k].first);
            cmap += "> <" + UnicodeHex(map[k].second) + ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return cmap;
}

// Six capital letters that tell this subset from other subsets of the font.
QByteArray SubsetTag(const TQRPdfFace& face, const std::vector<bool>& used)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(face.key.toUtf8());
    for (size_t g = 0; g < used.size(); ++g)
        if (used[g])
            hash.addData(QByteArray::number(qulonglong(g)) + ',');
    const QByteArray digest = hash.result();
    QByteArray tag;
    for (int i = 0; i < 6; ++i)
        tag += char('A' + quint8(digest[i]) % 26);
    return tag;
}

} // namespace

QByteArray TQRPdfFontTable::Write(TQRPdfFile& file, const TQRPdfGlyphLog& log) const
{
    std::vector<std::pair<const TQRPdfFace*, const TQRPdfGlyphLog::Use*>> faces;
    for (const auto& [face, use] : log.Faces())
        faces.emplace_back(face, &use);
    std::sort(faces.begin(), faces.end(),
              [](const auto& a, const auto& b) { return a.first->resource < b.first->resource; });
    QByteArray entries;
    for (const auto& [face, use] : faces) {
        const TQRTrueTypeFont& font = face->font;
        const QByteArray name = SubsetTag(*face, use->glyphs) + '+' + font.PostScriptName(face->key).toLatin1();
        const QByteArray program = font.Subset(use->glyphs);
        const int programObj = file.Reserve(), descriptor = file.Reserve(), cid = file.Reserve(),
                  unicode = file.Reserve(), type0 = file.Reserve();
        QByteArray length1 = "/Filter/FlateDecode/Length1 ";
        pdf::AppendInt(length1, program.size());
        file.Stream(programObj, length1, pdf::Deflate(program));
        const int* box = font.BoundingBox();
        const int flags = (font.FixedPitch() ? 1 : 0) | 4 | (font.ItalicAngle() != 0 ? 64 : 0);
        QByteArray d = "<</Type/FontDescriptor/FontName/" + name + "/Flags " + QByteArray::number(flags) + "/FontBBox["
                       + Scaled(font, box[0]) + ' ' + Scaled(font, box[1]) + ' ' + Scaled(font, box[2]) + ' '
                       + Scaled(font, box[3]) + "]/ItalicAngle ";
        pdf::AppendNumber(d, font.ItalicAngle());
        d += "/Ascent " + Scaled(font, font.Ascent()) + "/Descent " + Scaled(font, font.Descent()) + "/CapHeight "
             + Scaled(font, font.CapHeight()) + "/StemV 80/FontFile2 " + QByteArray::number(programObj) + " 0 R>>";
        file.Object(descriptor, d);
        file.Object(cid, "<</Type/Font/Subtype/CIDFontType2/BaseFont/" + name
                             + "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor "
                             + QByteArray::number(descriptor) + " 0 R/CIDToGIDMap/Identity/W "
                             + Widths(font, use->glyphs) + ">>");
        file.Stream(unicode, "/Filter/FlateDecode", pdf::Deflate(ToUnicode(use->text)));
        file.Object(type0, "<</Type/Font/Subtype/Type0/BaseFont/" + name + "/Encoding/Identity-H/DescendantFonts["
                               + QByteArray::number(cid) + " 0 R]/ToUnicode " + QByteArray::number(unicode) + " 0 R>>");
        entries += '/' + face->resource + ' ' + QByteArray::number(type0) + " 0 R";
    }
    return entries;
}
