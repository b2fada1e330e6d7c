// Content larger than a page: long texts going on over pages, photographs of tens of megapixels,
// and texts of millions of characters that a run stops in the middle of.
#include "ReportFixture.h"
#include "engine/generation/QRGenerator.h"
#include "engine/model/QRError.h"
#include "engine/model/QRGraphicControls.h"
#include "engine/model/QRGraphics.h"
#include "engine/model/QRPictureImage.h"
#include "engine/output/QRExport.h"
#include "engine/text/QRRtfReader.h"
#include <QBuffer>
#include <QImageWriter>
#include <QLocale>
#include <QRegularExpression>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// `piece` `times` over, built in place.
QString Repeated(const QString& piece, qsizetype times)
{
    QString text;
    text.reserve(piece.size() * times);
    for (qsizetype i = 0; i < times; ++i)
        text.append(piece);
    return text;
}

// Numbered words "w00001 w00002 …" making `chars` characters.
QString NumberedWords(int chars)
{
    QString text;
    text.reserve(chars);
    for (int i = 1; text.size() < chars; ++i)
        text += QStringLiteral("w%1 ").arg(i, 5, 10, QLatin1Char('0'));
    text.truncate(chars);
    return text.trimmed();
}

QStringList Words(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The texts of the band named `band` on every page, in page order and top down.
QStringList BandTexts(const TQRPreparedReport& r, const QString& band, QList<int>* pages = nullptr)
{
    QStringList texts;
    for (int p = 0; p < r.PageCount(); ++p) {
        const TQRPreparedPage page = r.Page(p);
        for (const TQRPageItem& item : page.items)
            if ((item.kind == TQRPageItem::Text || item.kind == TQRPageItem::Rich) && item.band < page.bands.size()
                && r.Name(page.bands[item.band].name) == band) {
                texts << r.ItemText(item);
                if (pages && (pages->isEmpty() || pages->last() != p + 1))
                    *pages << p + 1;
            }
    }
    return texts;
}

class LongContent : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        db = dir.file(QStringLiteral("long.db"));
        ExecSql(db, {"CREATE TABLE T (ID INTEGER, BODY TEXT)",
                     QStringLiteral("INSERT INTO T VALUES (1, '%1')").arg(NumberedWords(100000))});
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    testsupport::TempDir dir;
    QString db;
};

struct LongTextCase {
    const char* kind;
    std::function<void(ReportBuilder&, TADOQuery*, TQRBand*)> build;
};

TEST_F(LongContent, AStretchingTextLongerThanAPageGoesOnOverPagesWhole)
{
    const QString text = NumberedWords(100000);
    const QStringList expected = Words(text);
    const LongTextCase cases[] = {
        {"database text, wrapped and stretched",
         [](ReportBuilder& b, TADOQuery* q, TQRBand* band) {
             TQRDBText* t = b.DBText(band, "Body", q, "BODY", 10, 20);
             t->SetAutoSize(false);
             t->SetWidth(500);
             t->SetHeight(20);
             t->SetWordWrap(true);
             t->SetAutoStretch(true);
         }},
        {"rich text from a field, stretched",
         [](ReportBuilder& b, TADOQuery* q, TQRBand* band) {
             auto* r = b.Add<TQRDBRichText>("Body", band);
             r->SetBounds(10, 20, 500, 20);
             r->SetDataSet(q);
             r->SetDataField("BODY");
             r->SetAutoStretch(true);
         }},
        {"memo, stretched",
         [&text](ReportBuilder& b, TADOQuery*, TQRBand* band) {
             auto* m = b.Add<TQRMemo>("Body", band);
             m->SetBounds(10, 20, 500, 20);
             m->SetAutoSize(false);
             m->SetWordWrap(true);
             m->SetAutoStretch(true);
             m->SetLines(text.split(QStringLiteral("w05000 ")));
         }},
    };
    for (const LongTextCase& c : cases) {
        SCOPED_TRACE(c.kind);
        ReportBuilder b;
        TADOQuery* q = b.Query("qT", db, "SELECT ID, BODY FROM T");
        b.Report().SetDataSet(q);
        b.Label(b.Band("Header", QR::rbPageHeader, 30), "HeaderText", "Nagłówek", 0);
        b.SysData(b.Band("Footer", QR::rbPageFooter, 30), "PageNo", QR::qrsPageNumber, "Strona ", 0);
        TQRBand* detail = b.Band("Detail", QR::rbDetail, 60);
        b.Label(detail, "Caption", "Treść:", 0);
        c.build(b, q, detail);
        b.Band("Summary", QR::rbSummary, 20);
        const std::unique_ptr<TQRPreparedReport> r = PrepareReport(b.Report());

        // Every word, in order, over pages 1 .. n.
        QList<int> pages;
        QStringList got = Words(BandTexts(*r, "Detail", &pages).join(QLatin1Char(' ')));
        EXPECT_EQ(got.value(0), "Treść:");
        got.removeFirst();
        if (QString(c.kind).startsWith("memo"))
            got.removeAll("w05000"); // the lines were split at it
        QStringList want = expected;
        if (QString(c.kind).startsWith("memo"))
            want.removeAll("w05000");
        EXPECT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want) << "first difference at word "
                                 << std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first - got.begin();
        ASSERT_GT(r->PageCount(), 5);
        // The pages run from the first on; only the summary may come on a page of its own.
        QList<int> all;
        for (int p = 1; p <= pages.size(); ++p)
            all << p;
        EXPECT_EQ(pages, all);
        EXPECT_GE(pages.size(), r->PageCount() - 1);

        // Every page keeps its header and footer, the text between them and inside the page.
        for (int p = 0; p < r->PageCount(); ++p) {
            const TQRPreparedPage page = r->Page(p);
            double headerBottom = -1, footerTop = -1;
            for (const TQRPageBand& band : page.bands) {
                if (r->Name(band.name) == "Header")
                    headerBottom = band.y + band.h;
                if (r->Name(band.name) == "Footer")
                    footerTop = band.y;
            }
            ASSERT_GT(headerBottom, 0) << "page " << p + 1;
            ASSERT_GT(footerTop, headerBottom) << "page " << p + 1;
            for (const TQRPageItem& item : page.items)
                if (item.band < page.bands.size() && r->Name(page.bands[item.band].name) == "Detail") {
                    EXPECT_GE(item.y, headerBottom - 0.5) << "page " << p + 1;
                    EXPECT_LE(item.y + item.h, footerTop + 0.5) << "page " << p + 1;
                }
        }
        EXPECT_TRUE(r->Warnings().isEmpty()) << r->Warnings().join('\n').toStdString();

        // What the PDF holds reads the same.
        const QString pdf = dir.file(QStringLiteral("long.pdf"));
        ExportToPdf(*r, pdf);
        QStringList pdfWords = Words(PdfText(pdf));
        static const QRegularExpression numbered(QStringLiteral("^w\\d+$"));
        pdfWords.removeIf([](const QString& w) { return !numbered.match(w).hasMatch(); });
        EXPECT_TRUE(pdfWords == want) << pdfWords.size() << " of " << want.size() << " words";
    }
}

// A picture of `size` pixels, left half black and right half white, as a file of `format`.
QByteArray HalfBlackPicture(QSize size, const char* format)
{
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < size.height(); ++y)
        memset(image.scanLine(y), 0, size_t(size.width() / 2));
    if (qstrcmp(format, "PNG") == 0)
        image = image.convertToFormat(QImage::Format_Mono);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(50);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

TEST_F(LongContent, PhotographsOfTensOfMegapixelsPrintAtTheirPrintedSize)
{
    for (const char* format : {"JPEG", "PNG"}) {
        SCOPED_TRACE(format);
        ReportBuilder b;
        TQRBand* band = b.Band("B", QR::rbTitle, 300);
        auto* image = b.Add<TQRImage>("Zdjecie", band);
        image->SetBounds(0, 0, 400, 300);
        image->SetStretch(true);
        image->Picture()->SetData(HalfBlackPicture(QSize(8000, 6000), format)); // 48 megapixels
        const std::unique_ptr<TQRPreparedReport> r = PrepareReport(b.Report());
        EXPECT_TRUE(r->Warnings().isEmpty()) << r->Warnings().join('\n').toStdString();
        const TQRPreparedPage page = r->Page(0);
        const auto picture = std::find_if(page.items.begin(), page.items.end(),
                                          [](const TQRPageItem& i) { return i.kind == TQRPageItem::Picture; });
        ASSERT_NE(picture, page.items.end());
        // Kept at the size it prints at, not at its own.
        EXPECT_LE(r->PictureSize(picture->text).width(), PrintPixels(QSizeF(400, 300)).width());
        const QImage drawn = RenderPage(*r, 0);
        const QRect box = picture->Box().toRect();
        EXPECT_GT(CountPixels(drawn, QRect(box.left() + 10, box.top() + 10, 180, 280), IsInk), 180 * 280 * 9 / 10);
        EXPECT_EQ(CountPixels(drawn, QRect(box.left() + 210, box.top() + 10, 180, 280), IsInk), 0);
    }
}

// A report printing `text` once on a detail band, wrapped and stretched or as one line.
std::unique_ptr<ReportBuilder> OneTextReport(const QString& text, bool stretch)
{
    auto b = std::make_unique<ReportBuilder>();
    b->Band("Header", QR::rbPageHeader, 30);
    TQRBand* detail = b->Band("Detail", QR::rbDetail, 40);
    TQRLabel* label = b->Label(detail, "Huge", text, 0);
    label->SetAutoSize(!stretch);
    label->SetWordWrap(stretch);
    label->SetAutoStretch(stretch);
    label->SetWidth(600);
    return b;
}

TEST(LongContentStop, AHugeTextStopsWhereTheRunIsCancelledAndPrintsOnlyWhatShows)
{
    // Twenty million characters: about four thousand pages.
    const QString huge = Repeated(QStringLiteral("słowo "), 20000000 / 6);

    // Cancelled as its band starts, the run stops within the band's first page.
    auto b = OneTextReport(huge, true);
    TQRGenerator generator(b->Report());
    auto* detail = b->Report().findChild<TQRBand*>("Detail");
    detail->BeforePrint = [&](QObject*, bool&) { generator.Cancel(); };
    int pages = 0;
    generator.OnProgress = [&](const TQRGenerationProgress& p) { pages = p.pages; };
    EXPECT_THROW(generator.Generate(), EQRCancelled);
    EXPECT_LE(generator.PagesDone(), 1);
    EXPECT_LE(pages, 1);

    // Not cut into lines, it prints what a line of the page can hold.
    auto line = OneTextReport(huge, false);
    const std::unique_ptr<TQRPreparedReport> r = PrepareReport(line->Report());
    ASSERT_EQ(r->PageCount(), 1);
    const QStringList texts = BandTexts(*r, "Detail");
    ASSERT_EQ(texts.size(), 1);
    EXPECT_LT(texts.front().size(), 100000);
    EXPECT_TRUE(huge.startsWith(texts.front()));
}

TEST(LongContentStop, ALongRtfIsReadWithItsCallerAskedEveryFewThousandCharacters)
{
    // Text, a group skipped whole for its depth and a binary blob: the caller is asked in each.
    const QString blob(4000000, QChar(0xFF));
    QString rtf = QStringLiteral("{\\rtf1 ");
    rtf += Repeated(QStringLiteral("tekst "), 500000);
    rtf += QString(kMaxRtfDepth + 5, QLatin1Char('{'));
    rtf += QString(3000000, QLatin1Char('x'));
    rtf += QString(kMaxRtfDepth + 5, QLatin1Char('}'));
    rtf += QStringLiteral("{\\*\\blipuid \\bin%1 ").arg(blob.size());
    rtf += blob;
    rtf += QStringLiteral("} koniec}");
    int polls = 0;
    QTextDocument doc;
    ReadRtf(rtf, doc, QTextCharFormat(), Qt::AlignLeft, [&] { ++polls; });
    EXPECT_TRUE(doc.toPlainText().endsWith("koniec"));
    // At least once every 128 K characters, whatever the machine's speed.
    EXPECT_GE(polls, int((rtf.size() - blob.size()) / (128 * 1024)));

    // A poll that throws stops the reading there.
    polls = 0;
    QTextDocument stopped;
    EXPECT_THROW(ReadRtf(rtf, stopped, QTextCharFormat(), Qt::AlignLeft,
                         [&] {
                             if (++polls == 3)
                                 throw EQRCancelled();
                         }),
                 EQRCancelled);
    EXPECT_EQ(polls, 3);
    EXPECT_LT(stopped.characterCount(), 3 * 128 * 1024);
}

TEST(LongContentStop, ARichTextWithABigBinaryBlobStopsWhenTheRunIsCancelled)
{
    // 50 MB of binary data in a picture of the text.
    const qsizetype blob = 50 << 20;
    QString rtf = QStringLiteral("{\\rtf1 początek {\\pict\\pngblip\\bin%1 ").arg(blob);
    rtf.reserve(rtf.size() + blob + 7000000);
    rtf += QString(blob, QLatin1Char('A'));
    rtf += QLatin1Char('}');
    rtf += Repeated(QStringLiteral("dalej "), 1000000);
    rtf += QLatin1Char('}');
    ReportBuilder b;
    TQRBand* detail = b.Band("Detail", QR::rbDetail, 60);
    auto* rich = b.Add<TQRRichText>("Rich", detail);
    rich->SetBounds(0, 0, 500, 40);
    rich->SetAutoStretch(true);
    rich->SetLines({rtf});
    TQRGenerator generator(b.Report());
    detail->BeforePrint = [&](QObject*, bool&) { generator.Cancel(); };
    EXPECT_THROW(generator.Generate(), EQRCancelled);
    // Stopped while the text was read: nothing of it was placed.
    EXPECT_EQ(generator.PagesDone(), 0);
}

} // namespace
