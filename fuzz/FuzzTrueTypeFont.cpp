// Font files (what the PDF export embeds: any TrueType font installed on the machine): the table
// directory read, the tables loaded as the PDF writer loads them, each glyph's character and
// advance asked, and a subset cut, which loads again as a font.
#include "engine/output/pdf/QRTrueTypeFont.h"
#include <QByteArray>
#include <QtEndian>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

quint32 U32(const QByteArray& t, qsizetype at)
{
    return at >= 0 && at + 4 <= t.size() ? qFromBigEndian<quint32>(t.constData() + at) : 0;
}

// The file's tables through its directory, as QRawFont gives them.
bool Load(TQRTrueTypeFont& font, const QByteArray& file)
{
    const int tables = file.size() >= 12 ? qFromBigEndian<quint16>(file.constData() + 4) : 0;
    return font.Load([&](const char* tag) -> QByteArray {
        for (int i = 0; i < tables; ++i) {
            const qsizetype record = 12 + 16 * qsizetype(i);
            if (record + 16 > file.size())
                break;
            if (std::memcmp(file.constData() + record, tag, 4) != 0)
                continue;
            const quint32 at = U32(file, record + 8), length = U32(file, record + 12);
            if (at > quint32(file.size()) || length > quint32(file.size()) - at)
                return {};
            return QByteArray(file.constData() + at, qsizetype(length));
        }
        return {};
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    TQRTrueTypeFont font;
    if (!Load(font, file))
        return 0;
    std::vector<bool> used(size_t(font.GlyphCount()), false);
    for (int g = 0; g < font.GlyphCount(); g += 3) {
        used[size_t(g)] = true;
        (void)font.TextOf(quint32(g));
        (void)font.Advance(quint32(g));
    }
    (void)font.PostScriptName(QStringLiteral("Font"));
    TQRTrueTypeFont subset;
    (void)Load(subset, font.Subset(used));
    return 0;
}
