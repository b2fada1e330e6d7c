// The PDF writer of our own: texts stand where the preview puts them and copy as they were
// written in two readers, whatever sets their glyphs (kerning, Polish letters, Greek, Cyrillic,
// fallback fonts, ligatures, no-break spaces, other scripts and their marks, soft hyphens,
// styles a font file lacks, alignment, emoji and characters beyond the basic plane); what Qt
// draws keeps its place among the other items and costs what Qt's writer costs; a PDF drawn by
// several writers holds each font file once, Qt's fonts included; every version of a picture
// prints as the preview shows it.
#include "ReportFixture.h"
#include "engine/design/QRDesignText.h"
#include "engine/generation/QRGenerator.h"
#include "engine/model/QRGraphicControls.h"
#include "engine/model/QRError.h"
#include "engine/model/QRGraphics.h"
#include "engine/output/QRExport.h"
#include "engine/output/QRPageRenderer.h"
#include "engine/output/QRPreparedReport.h"
#include "engine/output/pdf/QRPdfFonts.h"
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace enginetest;

namespace {

// The lines of a PDF's text as a second reader (MuPDF) gives them.
QStringList MuPdfLines(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("mutool"),
            {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("txt"), file});
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
}

// The lines of a PDF's text as pdftotext gives them, in the order the page has them, or (raw)
// in the order the content draws them; without the marks it puts around right-to-left text.
QStringList PopplerLines(const QString& file, bool raw = false)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {raw ? QStringLiteral("-raw") : QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(-1);
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    text.remove(QRegularExpression(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}]")));
    return text.split(QLatin1Char('\n'));
}

// Whether a line reads `line`; both readers copy a no-break space as a space, and a soft hyphen
// inside a line, which shows nothing, may be copied or not.
bool HasLine(const QStringList& lines, QString line)
{
    line.replace(QChar(0xA0), QLatin1Char(' '));
    line.remove(QChar(0xAD));
    return std::any_of(lines.begin(), lines.end(), [&](QString l) { return l.remove(QChar(0xAD)).trimmed() == line; });
}

// Whether a line holds the text's characters each once (spaces aside) and its letters in their
// order, wherever the marks of a letter stand.
bool HasLineOnce(const QStringList& lines, const QString& text)
{
    const auto letters = [](QString t) {
        t.removeIf([](QChar c) { return c.isSpace() || c.category() == QChar::Mark_NonSpacing; });
        return t;
    };
    const auto sorted = [](QString t) {
        t.removeIf([](QChar c) { return c.isSpace(); });
        std::sort(t.begin(), t.end());
        return t;
    };
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString& l) { return letters(l) == letters(text) && sorted(l) == sorted(text); });
}

// Whether a reader found characters it could not copy.
bool HasReplacement(const QStringList& lines)
{
    return std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.contains(QChar(0xFFFD)); });
}

// The fonts pdffonts lists, one line each.
QStringList PdfFonts(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {file});
    p.waitForFinished();
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.mid(2); // the heading and its rule
}

// A list of `count` rows from a database in `dir`: the detail band shows ID and NAME (`prefix`
// and the ID).
struct NumberedRows {
    TADOQuery* query;
    TQRBand* detail;
    TQRDBText* name;
};
NumberedRows NumberedList(ReportBuilder& b, testsupport::TempDir& dir, int count, const char* prefix)
{
    const QString db = dir.file(QStringLiteral("rows.db"));
    ExecSql(db, {"CREATE TABLE T (ID INTEGER, NAME TEXT)",
                 QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < %1) "
                                "INSERT INTO T SELECT i, '%2' || i FROM c")
                     .arg(count)
                     .arg(QString::fromUtf8(prefix))});
    TADOQuery* q = b.Query("q", db, "SELECT ID, NAME FROM T ORDER BY ID");
    b.Report().SetDataSet(q);
    TQRBand* detail = b.Band("Detail", QR::rbDetail, 20);
    b.DBText(detail, "Id", q, "ID", 0);
    return {q, detail, b.DBText(detail, "Name", q, "NAME", 100)};
}

// The report's pages through Qt's writer alone.
void QtPdf(const TQRPreparedReport& prepared, const QString& file)
{
    QPdfWriter writer(file);
    writer.setResolution(600);
    writer.setPageSize(
        QPageSize(prepared.PageSize() * 25.4 / 96.0, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    TQRPageRenderer renderer(prepared, painter, writer.resolution() / 96.0);
    for (int p = 0; p < prepared.PageCount(); ++p) {
        if (p > 0)
            writer.newPage();
        renderer.DrawPage(prepared.Page(p));
    }
}

// Each font's name (without its subset's tag) with the font programs its descriptors name.
std::map<QString, std::set<QString>> FontPrograms(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("mutool"), {QStringLiteral("show"), file, QStringLiteral("grep")});
    p.waitForFinished(-1);
    static const QRegularExpression name(QStringLiteral("/FontName/(?:[A-Z]{6}\\+)?([^/\\s>]+)")),
        program(QStringLiteral("/FontFile2? (\\d+) 0 R"));
    std::map<QString, std::set<QString>> programs;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("/Type/FontDescriptor")))
            programs[name.match(line).captured(1)].insert(program.match(line).captured(1));
    return programs;
}

// Dark pixels of a row: how much ink a text puts down.
int Ink(const QImage& image, const QRect& row)
{
    return CountPixels(image, row, [](QColor c) { return c.lightness() < 128; });
}

} // namespace

TEST(PdfWriter, TextsStandWhereThePreviewPutsThemAndCopyAsWritten)
{
    const QChar nbsp(0xA0);
    const struct {
        const char* what;
        const char* family;
        int style;
        QR::TAlignment align;
        QString text;
        bool leftToRight = true; // pdftotext -raw keeps the drawing order only of these
        // pdftotext reads a cluster of several characters from left to right and then turns
        // right-to-left text around, so that a letter's marks come before it there: each
        // character once, on the text's line, its letters in order. MuPDF reads them in order.
        bool popplerInOrder = true;
    } cases[] = {
        {"kerned pairs", "Arial", 0, QR::taLeftJustify, QStringLiteral("AVAVA To Wa Yo, P. T. AWAY")},
        {"Polish", "Arial", 0, QR::taLeftJustify, QStringLiteral("Zażółć gęślą jaźń ŻÓŁW")},
        // Signs Arial lacks come from a fallback font; the texts after it keep their own letters.
        {"fallback", "Arial", 0, QR::taLeftJustify, QStringLiteral("Temp. 20℃ w Łodzi, tel. 42‑123‑45")},
        {"after a fallback", "Arial", 0, QR::taLeftJustify, QStringLiteral("Dział kadr: pokój 12, tel. 42-123-45")},
        {"the fallback font itself", "DejaVu Sans", 0, QR::taLeftJustify, QStringLiteral("Łódź i źródło ℃ 42‑123")},
        {"no-break spaces", "Arial", 0, QR::taLeftJustify,
         QStringLiteral("Kwota:") + nbsp + QStringLiteral("1") + nbsp + QStringLiteral("234,50 zł razem")},
        {"Greek and Cyrillic", "DejaVu Sans", 0, QR::taLeftJustify, QStringLiteral("Ελληνικά Русский")},
        {"ligatures", "DejaVu Sans", 0, QR::taLeftJustify, QStringLiteral("office fjord ffi")},
        {"mixed scripts", "DejaVu Sans", 0, QR::taLeftJustify, QStringLiteral("Cena 20 € Ελλάδα Россия ✓ ℃ office")},
        {"right to left", "DejaVu Sans", 0, QR::taLeftJustify, QStringLiteral("שלום עולם"), false},
        // Clusters: each text once and in its order, however the glyphs stand.
        {"Arabic with marks", "DejaVu Sans", 0, QR::taLeftJustify, QStringLiteral("مُحَمَّد رَسُول"), false, false},
        {"Hebrew with points", "DejaVu Sans", 0, QR::taLeftJustify, QStringLiteral("שָׁלוֹם עוֹלָם"), false, false},
        {"soft hyphen", "Arial", 0, QR::taLeftJustify, QStringLiteral("Za\u00ADrząd spół\u00ADki akcyjnej")},
        {"bold", "Arial", QR::fsBold, QR::taLeftJustify, QStringLiteral("Pogrubiony AVA")},
        {"italic", "Times New Roman", QR::fsItalic, QR::taLeftJustify, QStringLiteral("Kursywa Wały")},
        {"bold italic", "Courier New", QR::fsBold | QR::fsItalic, QR::taLeftJustify, QStringLiteral("Mono 0123")},
        // A font file without bold or italic faces: both made up, as the preview makes them.
        {"made-up bold", "DejaVu Math TeX Gyre", QR::fsBold, QR::taLeftJustify, QStringLiteral("Gruba Math 123")},
        {"made-up italic", "DejaVu Math TeX Gyre", QR::fsItalic, QR::taLeftJustify, QStringLiteral("Pochyła Math 123")},
        {"made-up bold italic", "DejaVu Math TeX Gyre", QR::fsBold | QR::fsItalic, QR::taLeftJustify,
         QStringLiteral("Obie Math 123")},
        {"regular of that font", "DejaVu Math TeX Gyre", 0, QR::taLeftJustify, QStringLiteral("Gruba Math 123")},
        {"right", "Arial", 0, QR::taRightJustify, QStringLiteral("Do prawej 1 234,50")},
        {"centred", "Arial", 0, QR::taCenter, QStringLiteral("Na środku")},
        {"underlined and struck", "Arial", QR::fsUnderline | QR::fsStrikeOut, QR::taLeftJustify,
         QStringLiteral("Podkreślony")},
        {"no such family", "Nieistniejąca Czcionka", 0, QR::taLeftJustify, QStringLiteral("Zastępcza")},
        // Characters beyond the basic plane: emoji (a sign and its skin tone, two glyphs of the
        // fallback font), mathematical letters, a script of its own.
        {"emoji", "Arial", 0, QR::taLeftJustify, QStringLiteral("Ocena 👍🏽 👍 ok")},
        {"beyond the basic plane", "DejaVu Sans", 0, QR::taLeftJustify, QStringLiteral("𝐀𝐁𝐂 𝔸𝔹 𐐀𐐁 x")},
        // Last: its vowel sign below the line reaches into the next row.
        {"Devanagari", "Lohit Devanagari", 0, QR::taLeftJustify, QStringLiteral("नमस्ते दुनिया")},
    };
    ReportBuilder b;
    const int rows = int(std::size(cases));
    constexpr int kPitch = 38; // a row of the page
    TQRBand* band = b.Band(QStringLiteral("Title"), QR::rbTitle, kPitch * rows + 20);
    for (int i = 0; i < rows; ++i) {
        TQRLabel* label = b.Label(band, QStringLiteral("L%1").arg(i), cases[i].text, 10, 10 + kPitch * i);
        label->SetAutoSize(false);
        label->SetBounds(10, 10 + kPitch * i, 600, 34);
        label->SetAlignment(cases[i].align);
        label->Font()->SetName(QString::fromUtf8(cases[i].family));
        label->Font()->SetSize(20);
        label->Font()->SetStyle(QR::TFontStyles(cases[i].style));
    }
    const auto prepared = PrepareReport(b.Report());
    ASSERT_EQ(prepared->PageCount(), 1);
    const QImage preview = RenderPage(*prepared, 0);
    const QImage pdf = RenderPdfPage(*prepared, 0);
    ASSERT_EQ(pdf.size(), preview.size());
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("teksty.pdf"));
    ExportToPdf(*prepared, file, 1);
    const QStringList poppler = PopplerLines(file), raw = PopplerLines(file, true), mupdf = MuPdfLines(file);
    for (int i = 0; i < rows; ++i) {
        SCOPED_TRACE(cases[i].what);
        // The band starts at the page's 10 mm margin.
        const QRect row(0, 38 + 10 + kPitch * i - 4, preview.width(), kPitch);
        const QRect shown = PixelBox(preview, row, IsInk);
        const QRect printed = PixelBox(pdf, row, IsInk);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_NEAR(printed.left(), shown.left(), 1);
        EXPECT_NEAR(printed.right(), shown.right(), 1);
        EXPECT_NEAR(printed.top(), shown.top(), 1);
        EXPECT_NEAR(printed.bottom(), shown.bottom(), 1);
        // As dark as on the screen: a made-up bold is as heavy as there.
        EXPECT_NEAR(Ink(pdf, row), Ink(preview, row), Ink(preview, row) * 0.15);
        if (cases[i].popplerInOrder) {
            EXPECT_TRUE(HasLine(poppler, cases[i].text)) << poppler.join(QLatin1Char('\n')).toStdString();
        } else {
            EXPECT_TRUE(HasLineOnce(poppler, cases[i].text)) << poppler.join(QLatin1Char('\n')).toStdString();
        }
        if (cases[i].leftToRight) {
            EXPECT_TRUE(HasLine(raw, cases[i].text)) << raw.join(QLatin1Char('\n')).toStdString();
        }
        EXPECT_TRUE(HasLine(mupdf, cases[i].text)) << mupdf.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_FALSE(HasReplacement(poppler)) << poppler.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(HasReplacement(mupdf)) << mupdf.join(QLatin1Char('\n')).toStdString();
    // A made-up bold is heavier than the regular text of its font, as in the preview.
    const auto rowOf = [&](int i) { return QRect(0, 38 + 10 + kPitch * i - 4, preview.width(), kPitch); };
    EXPECT_GT(Ink(pdf, rowOf(16)) * 1.0 / Ink(pdf, rowOf(19)), 1.15);
    // That font file is in the document once, whatever styles were asked of it.
    EXPECT_EQ(PdfFonts(file).filter(QStringLiteral("DejaVuMathTeXGyre")).size(), 1)
        << PdfFonts(file).join(QLatin1Char('\n')).toStdString();
}

// An auto-sized text is as wide in the PDF as the box the designer gave it and as the preview
// shows it, whatever its size.
TEST(PdfWriter, AutoSizedTextsKeepTheirWidth)
{
    ReportBuilder b;
    TQRBand* band = b.Band(QStringLiteral("Title"), QR::rbTitle, 500);
    const QString text = QStringLiteral("Zestawienie należności według kontrahentów, stan na 31.12.2025 r.");
    const int sizes[] = {8, 9, 10, 11, 12, 14, 16};
    std::vector<TQRLabel*> labels;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        TQRLabel* label = b.Label(band, QStringLiteral("L%1").arg(i), text, 10, 10 + 50 * int(i));
        label->Font()->SetName(QStringLiteral("Arial"));
        label->Font()->SetSize(sizes[i]);
        label->SetAutoSize(true);
        FitAutoSize(*label);
        labels.push_back(label);
    }
    const auto prepared = PrepareReport(b.Report());
    const QImage preview = RenderPage(*prepared, 0);
    const QImage pdf = RenderPdfPage(*prepared, 0);
    for (const TQRLabel* label : labels) {
        SCOPED_TRACE(label->Font()->Size());
        const QRect row(0, 38 + label->Top() - 4, preview.width(), 46);
        const QRect shown = PixelBox(preview, row, IsInk), printed = PixelBox(pdf, row, IsInk);
        EXPECT_NEAR(printed.left(), shown.left(), 1);
        EXPECT_NEAR(printed.right(), shown.right(), 1);
        EXPECT_LE(printed.right(), 38 + label->Left() + label->Width());
    }
}

// Texts that Qt draws (formatted texts) and texts of ours between them copy in the order they
// stand, also for a reader that follows the order they are drawn in.
TEST(PdfWriter, TextsQtDrawsStayInReadingOrder)
{
    ReportBuilder b;
    TQRBand* band = b.Band("Title", QR::rbTitle, 200);
    for (int i = 0; i < 4; ++i) {
        const QString text = QStringLiteral("Wiersz %1").arg(i + 1);
        if (i % 2) {
            auto* rich = b.Add<TQRRichText>(QStringLiteral("R%1").arg(i), band);
            rich->SetBounds(0, 10 + 40 * i, 300, 30);
            rich->SetLines({QStringLiteral("{\\rtf1 {\\b %1}}").arg(text)});
        } else {
            b.Label(band, QStringLiteral("L%1").arg(i), text, 0, 10 + 40 * i);
        }
    }
    const auto prepared = PrepareReport(b.Report());
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("kolejność.pdf"));
    ExportToPdf(*prepared, file, 1);
    QStringList lines = PopplerLines(file, true);
    lines.removeAll(QString());
    lines.removeAll(QStringLiteral("\f"));
    EXPECT_EQ(lines, QStringList({"Wiersz 1", "Wiersz 2", "Wiersz 3", "Wiersz 4"}));
}

// A glyph that shows another text than the character its font gives it (a no-break space that
// shares the space's glyph, a ligature) copies as that text: it gets a code of its own, the same
// from any thread and any writing.
TEST(PdfWriter, AGlyphShowingAnotherTextGetsACodeOfItsOwn)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    const QRawFont raw = QRawFont::fromFont(font);
    const quint32 space = raw.glyphIndexesForString(QStringLiteral(" ")).value(0);
    TQRPdfFontTable fonts, again;
    TQRPdfFace* face = fonts.Face(raw);
    ASSERT_NE(face, nullptr);
    const quint16 plain = face->Code(space, u" ");
    const quint16 other = face->Code(space, u"\u00a0");
    const quint16 ligature = face->Code(space, u"ffi");
    EXPECT_EQ(plain, space);
    EXPECT_NE(other, plain);
    EXPECT_NE(ligature, other);
    EXPECT_EQ(face->Code(space, u"\u00a0"), other);
    EXPECT_EQ(again.Face(raw)->Code(space, u"\u00a0"), other);
    EXPECT_EQ(face->Others().at(other).text, QStringLiteral("\u00a0"));
    // Asked in a bold the file lacks, a font is the same face.
    QFont math(QStringLiteral("DejaVu Math TeX Gyre"));
    math.setPixelSize(20);
    QFont bold = math;
    bold.setBold(true);
    EXPECT_EQ(fonts.Face(QRawFont::fromFont(bold)), fonts.Face(QRawFont::fromFont(math)));
}

TEST(PdfWriter, SeveralWritersShareOneFontProgram)
{
    testsupport::TempDir dir;
    ReportBuilder b;
    NumberedList(b, dir, 2000, "Pozycja zażółć ").name->Font()->SetStyle(QR::TFontStyles(QR::fsBold));
    const auto prepared = PrepareReport(b.Report());
    const QString one = dir.file(QStringLiteral("jeden.pdf")), four = dir.file(QStringLiteral("cztery.pdf"));
    ExportToPdf(*prepared, one, 1);
    ExportToPdf(*prepared, four, 4);
    // Regular and bold: one font program each, whichever writer drew a page.
    EXPECT_EQ(PdfFonts(four).size(), 2) << PdfFonts(four).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(PdfFonts(four), PdfFonts(one));
    EXPECT_LE(QFileInfo(four).size(), QFileInfo(one).size() * 1.02);
    EXPECT_EQ(PdfText(four), PdfText(one));
}

// A formatted text that Qt draws stays above a filled shape drawn before it and below one drawn
// after it, as in the preview.
TEST(PdfWriter, WhatQtDrawsKeepsItsPlaceAmongTheOtherItems)
{
    ReportBuilder b;
    TQRBand* band = b.Band("Title", QR::rbTitle, 100);
    const auto rich = [&](const QString& name, int left) {
        auto* r = b.Add<TQRRichText>(name, band);
        r->SetBounds(left, 10, 150, 30);
        r->SetLines({R"({\rtf1{\colortbl;\red255\green0\blue0;})", R"({\cf1 czerwony tekst}})"});
    };
    const auto shape = [&](const QString& name, int left) {
        auto* s = b.Add<TQRShape>(name, band);
        s->SetBounds(left, 0, 180, 60);
        s->Brush()->SetColor(QR::clBlue);
    };
    rich("Under", 20); // the shape drawn after it covers it
    shape("Cover", 0);
    shape("Ground", 300);
    rich("Over", 320); // drawn after the shape: on top of it
    const auto prepared = PrepareReport(b.Report());
    const QImage pdf = RenderPdfPage(*prepared, 0);
    const QImage preview = RenderPage(*prepared, 0);
    const auto isRed = [](QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
    const QRect under(38 + 20, 38 + 10, 150, 30), over(38 + 320, 38 + 10, 150, 30);
    EXPECT_EQ(CountPixels(preview, under, isRed), 0);
    EXPECT_GT(CountPixels(preview, over, isRed), 10);
    EXPECT_EQ(CountPixels(pdf, under, isRed), 0);
    EXPECT_GT(CountPixels(pdf, over, isRed), 10);
}

// One picture in three boxes, cut by two of them and stretched into the third: each box of the
// PDF shows what the preview shows there (each version of the picture is a picture of its own).
TEST(PdfWriter, EveryVersionOfAPicturePrintsAsThePreviewShowsIt)
{
    // A grid of colours, so that each part of the picture looks like no other.
    QImage grid(320, 200, QImage::Format_RGB32);
    for (int y = 0; y < grid.height(); ++y)
        for (int x = 0; x < grid.width(); ++x)
            grid.setPixelColor(x, y, QColor::fromHsv((x / 40 * 45 + y / 50 * 20) % 360, 255, 120 + y / 50 * 40));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    grid.save(&buffer, "PNG");
    ReportBuilder b;
    TQRBand* band = b.Band(QStringLiteral("Title"), QR::rbTitle, 400);
    const struct {
        const char* what;
        QRect box;
        bool stretch, center;
    } boxes[] = {
        {"cut at its top left", {10, 10, 130, 90}, false, false},
        {"cut around its centre", {300, 10, 110, 70}, false, true},
        {"stretched", {10, 150, 560, 120}, true, false},
    };
    for (const auto& box : boxes) {
        auto* image = b.Add<TQRImage>(QString::fromLatin1(box.what).remove(QLatin1Char(' ')), band);
        image->SetBounds(box.box.x(), box.box.y(), box.box.width(), box.box.height());
        image->Picture()->SetData(png);
        image->SetStretch(box.stretch);
        image->SetCenter(box.center);
    }
    const auto prepared = PrepareReport(b.Report());
    const QImage preview = RenderPage(*prepared, 0);
    const QImage pdf = RenderPdfPage(*prepared, 0);
    ASSERT_EQ(pdf.size(), preview.size());
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.what);
        // The band starts at the page's 10 mm margin; a pixel at each edge may be sampled otherwise.
        const QRect inside = box.box.translated(38, 38).adjusted(1, 1, -1, -1);
        int differ = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QColor p = pdf.pixelColor(x, y), s = preview.pixelColor(x, y);
                differ += std::max({std::abs(p.red() - s.red()), std::abs(p.green() - s.green()),
                                    std::abs(p.blue() - s.blue())})
                                  > 48
                              ? 1
                              : 0;
            }
        EXPECT_LT(differ, inside.width() * inside.height() / 50)
            << differ << " of " << inside.width() * inside.height();
    }
}

// Texts that Qt draws on every page, drawn by four writers: Qt's fonts are in the file once, as
// with one writer, and the file stays smaller than Qt's own writer makes it.
TEST(PdfWriter, QtsFontsAreInTheDocumentOnceWhateverTheWriters)
{
    ReportBuilder b;
    auto* rich = b.Add<TQRRichText>(QStringLiteral("Rich"), b.Band(QStringLiteral("Header"), QR::rbPageHeader, 40));
    rich->SetBounds(0, 0, 400, 40);
    rich->SetLines({R"({\rtf1{\colortbl;\red200\green0\blue0;})", R"({\cf1\b Pogrubiony} zwykły {\i kursywa}})"});
    auto* loop = b.Add<TQRLoopBand>(QStringLiteral("Loop"), &b.Report());
    loop->SetPrintCount(1000);
    loop->SetHeight(30);
    b.Label(loop, QStringLiteral("Text"), QStringLiteral("Pozycja zestawienia: zażółć gęślą jaźń"), 0, 5);
    b.Label(loop, QStringLiteral("Amount"), QStringLiteral("1 234,50 zł"), 400, 5);
    const auto prepared = PrepareReport(b.Report());
    ASSERT_GE(prepared->PageCount(), 10);
    testsupport::TempDir dir;
    const QString one = dir.file(QStringLiteral("jeden.pdf")), four = dir.file(QStringLiteral("cztery.pdf"));
    ExportToPdf(*prepared, one, 1);
    ExportToPdf(*prepared, four, 4);
    const QStringList fonts = PdfFonts(four);
    EXPECT_EQ(fonts.size(), PdfFonts(one).size()) << fonts.join(QLatin1Char('\n')).toStdString();
    // A font file that both Qt's texts and ours use is in the file once.
    const auto programs = FontPrograms(four);
    EXPECT_EQ(programs.count(QStringLiteral("LiberationSans")), 1u);
    for (const auto& [font, objects] : programs)
        EXPECT_EQ(objects.size(), 1u) << font.toStdString() << ": " << fonts.join(QLatin1Char('\n')).toStdString();
    // Qt's text drawn with that program looks as in the preview.
    const QImage preview = RenderPage(*prepared, 0), pdf = RenderPdfPage(*prepared, 0);
    const QRect header(38, 38, 400, 40);
    const QRect shown = PixelBox(preview, header, IsInk), printed = PixelBox(pdf, header, IsInk);
    EXPECT_NEAR(printed.left(), shown.left(), 1);
    EXPECT_NEAR(printed.right(), shown.right(), 1);
    EXPECT_NEAR(Ink(pdf, header), Ink(preview, header), Ink(preview, header) * 0.15);
    EXPECT_LE(QFileInfo(four).size(), QFileInfo(one).size() * 1.02);
    EXPECT_EQ(PdfText(four), PdfText(one));
    const QString qt = dir.file(QStringLiteral("qt.pdf"));
    QtPdf(*prepared, qt);
    EXPECT_LT(QFileInfo(four).size(), QFileInfo(qt).size());
}

// A column in a font without TrueType outlines between columns of ours: the rows copy in their
// order, and the file is about the size Qt's writer makes of the same pages.
TEST(PdfWriter, AColumnQtDrawsAmongTextsOfOursCostsWhatQtsWriterDoes)
{
    testsupport::TempDir dir;
    ReportBuilder b;
    const NumberedRows list = NumberedList(b, dir, 150, "Pozycja ");
    list.name->Font()->SetName(QStringLiteral("Nimbus Roman"));
    b.DBText(list.detail, "Again", list.query, "ID", 300);
    const auto prepared = PrepareReport(b.Report());
    ASSERT_GE(prepared->PageCount(), 3);
    const QRawFont type1 = QRawFont::fromFont(QFont(QStringLiteral("Nimbus Roman")));
    ASSERT_EQ(type1.familyName(), QStringLiteral("Nimbus Roman"));
    ASSERT_TRUE(type1.fontTable("glyf").isEmpty());
    const QString ours = dir.file(QStringLiteral("nasz.pdf")), qt = dir.file(QStringLiteral("qt.pdf"));
    ExportToPdf(*prepared, ours, 1);
    QtPdf(*prepared, qt);
    EXPECT_LE(QFileInfo(ours).size(), QFileInfo(qt).size() * 1.2) << QFileInfo(qt).size();
    const QStringList raw = PopplerLines(ours, true);
    for (const int row : {1, 77, 150})
        EXPECT_TRUE(HasLine(raw, QStringLiteral("%1 Pozycja %1 %1").arg(row)))
            << raw.join(QLatin1Char('\n')).toStdString();
}

// An export needs room for its file and little more: the parts beside it give their bytes back as
// they go into it (pages of ours and pages Qt drew).
TEST(PdfWriter, AnExportNeedsLittleMoreRoomThanItsFile)
{
    testsupport::TempDir dir;
    ReportBuilder b;
    NumberedList(b, dir, 30000, "Pozycja zestawienia zażółć gęślą jaźń ");
    auto* rich = b.Add<TQRRichText>(QStringLiteral("Rich"), b.Band(QStringLiteral("Header"), QR::rbPageHeader, 40));
    rich->SetBounds(0, 0, 400, 40);
    rich->SetLines({R"({\rtf1{\colortbl;\red200\green0\blue0;})", R"({\cf1\b Zestawienie} zwykłe {\i kursywa}})"});
    const auto prepared = PrepareReport(b.Report());
    const QString whole = dir.file(QStringLiteral("cały.pdf"));
    ExportToPdf(*prepared, whole, 2);
    const qint64 size = QFileInfo(whole).size();
    ASSERT_GT(size, 1 << 20);
    const QString disk = dir.file(QStringLiteral("dysk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    const QString result = testsupport::RunOnSmallDisk(disk, size + size / 10 + (256 << 10), [&] {
        try {
            const QString file = disk + QStringLiteral("/raport.pdf");
            ExportToPdf(*prepared, file, 2);
            return QStringLiteral("written %1").arg(QFileInfo(file).size());
        } catch (const EQRError& e) {
            return e.Message();
        }
    });
    if (result == QLatin1String(testsupport::kNoSmallDisk))
        GTEST_SKIP() << "this machine lets no test mount a small disk";
    EXPECT_EQ(result, QStringLiteral("written %1").arg(size));
}
