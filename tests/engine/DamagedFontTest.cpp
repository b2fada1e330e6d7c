// A font whose glyphs share one range of bytes (offsets that go back) is refused by the PDF's font
// reader: the PDF stays of normal size, its texts take another font and the user is told. A sound
// font's subset is never larger than its glyph table.
#include "ReportFixture.h"
#include "engine/generation/QRGenerator.h"
#include "engine/output/QRExport.h"
#include "engine/output/QRPreparedReport.h"
#include "engine/output/pdf/QRTrueTypeFont.h"
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// DejaVu Sans is read straight from this system path; if it is absent, both tests stop at their
// first assertion on an empty file.
const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

struct TableAt {
    qsizetype at = -1, size = 0;
};

TableAt Table(const QByteArray& file, const char* tag)
{
    // In the TrueType table directory, the table count is a big-endian 16-bit value at byte 4. The
    // 16-byte table records start at byte 12, each holding a tag, checksum, offset and length.
    const int count = qFromBigEndian<quint16>(file.constData() + 4);
    for (int i = 0; i < count; ++i) {
        const char* record = file.constData() + 12 + 16 * i;
        if (std::memcmp(record, tag, 4) == 0)
            return {qsizetype(qFromBigEndian<quint32>(record + 8)), qsizetype(qFromBigEndian<quint32>(record + 12))};
    }
    // An at of -1 marks a missing table.
    return {};
}

bool Load(TQRTrueTypeFont& font, const QByteArray& file)
{
    return font.Load([&](const char* tag) {
        const TableAt t = Table(file, tag);
        // A missing table reaches the font's loader as an empty array.
        return t.at < 0 ? QByteArray() : file.mid(t.at, t.size);
    });
}

// The font with every even glyph taking the whole glyph table and every odd one nothing (its
// offsets go back), under a family name of its own.
QByteArray SharedRanges(QByteArray file)
{
    const TableAt head = Table(file, "head"), loca = Table(file, "loca"), glyf = Table(file, "glyf");
    // The head table's indexToLocFormat sits at byte 50: 1 means 32-bit loca entries, and 0 means
    // 16-bit entries that hold half the offset.
    const bool longLoca = qFromBigEndian<qint16>(file.constData() + head.at + 50) == 1;
    const qsizetype entries = loca.size / (longLoca ? 4 : 2);
    for (qsizetype g = 0; g < entries; ++g) {
        // Entries alternate between the glyf size and 0. Since glyph g spans entry g to entry g+1,
        // neighbouring glyphs either cover the whole table or run backwards.
        const quint32 offset = g % 2 ? 0 : quint32(glyf.size);
        if (longLoca)
            qToBigEndian(offset, file.data() + loca.at + 4 * g);
        else
            qToBigEndian(quint16(offset / 2), file.data() + loca.at + 2 * g);
    }
    // same length, so that nothing else moves
    file.replace(QByteArray("DejaVu Sans"), QByteArray("Zepsuta Fnt"));
    // The name table also stores names as UTF-16BE, a zero byte before each ASCII character, so
    // the family is renamed in that form too.
    const QString from = QStringLiteral("DejaVu Sans"), to = QStringLiteral("Zepsuta Fnt");
    QByteArray wideFrom, wideTo;
    for (qsizetype i = 0; i < from.size(); ++i) {
        wideFrom += '\0';
        wideFrom += char(from[i].unicode());
        wideTo += '\0';
        wideTo += char(to[i].unicode());
    }
    file.replace(wideFrom, wideTo);
    return file;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(DamagedFont, GlyphsSharingTheirBytesAreRefusedAndASoundSubsetStaysWithinItsTable)
{
    const QByteArray sound = ReadAll(kDejaVu);
    ASSERT_FALSE(sound.isEmpty());
    TQRTrueTypeFont font;
    ASSERT_TRUE(Load(font, sound));
    EXPECT_FALSE(font.Damaged());
    // Every glyph is marked as kept, so the subset is the largest one possible.
    const std::vector<bool> all(size_t(font.GlyphCount()), true);
    const QByteArray subset = font.Subset(all);
    EXPECT_LE(Table(subset, "glyf").size, Table(sound, "glyf").size);

    TQRTrueTypeFont damaged;
    // Only the loca entries and names differ from the sound file, so the refusal comes from the
    // shared, backward ranges.
    EXPECT_FALSE(Load(damaged, SharedRanges(sound)));
    EXPECT_TRUE(damaged.Damaged());
}

TEST(DamagedFont, ItsTextsTakeAnotherFontInAPdfOfNormalSizeAndTheUserIsTold)
{
    // Registering the damaged bytes with Qt lets the label ask for the family by name.
    const int id = QFontDatabase::addApplicationFontFromData(SharedRanges(ReadAll(kDejaVu)));
    ASSERT_GE(id, 0);
    // The check on the new family proves the rename reached the name table.
    ASSERT_TRUE(QFontDatabase::applicationFontFamilies(id).contains(QStringLiteral("Zepsuta Fnt")));
    testsupport::TempDir dir;
    ReportBuilder b;
    TQRBand* band = b.Band(QStringLiteral("Title"), QR::rbTitle, 200);
    const QString text = QStringLiteral("Zażółć gęślą jaźń 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    TQRLabel* label = b.Label(band, QStringLiteral("Napis"), text, 10, 10);
    label->Font()->SetName(QStringLiteral("Zepsuta Fnt"));
    label->Font()->SetSize(14);
    const auto prepared = PrepareReport(b.Report());
    ASSERT_TRUE(prepared);
    const QString pdf = dir.file(QStringLiteral("raport.pdf"));
    ExportToPdf(*prepared, pdf, 1);
    // The font is unregistered only after the export, which needs it.
    QFontDatabase::removeApplicationFont(id);
    EXPECT_LT(QFileInfo(pdf).size(), 200 * 1024);
    // Extracting the whole line, Polish letters included, shows the substitute font covered every
    // character.
    EXPECT_TRUE(PdfText(pdf).contains(text)) << PdfText(pdf).toStdString();
    const QStringList warnings = prepared->Warnings();
    // Exactly one warning is expected, the one naming the damaged font.
    ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("Czcionka Zepsuta Fnt jest uszkodzona")))
        << warnings.first().toStdString();
}
