// Every kind of printable on a printed page: the page items it makes (text dump with
// geometry) and the pixels they draw.
#include "ReportFixture.h"
#include "engine/generation/QRGenerator.h"
#include "engine/model/QRGraphicControls.h"
#include "engine/model/QRPControls.h"
#include "engine/output/QRPageDump.h"
#include <QBuffer>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// A 40 x 20 picture: red left half, green right half.
QByteArray TwoColourPng()
{
    // Columns 0..19 are red and 20..39 are green, so a pixel's colour tells which part of the
    // picture was drawn.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter(&image).fillRect(20, 0, 20, 20, Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The PNG bytes are used both as the table's PIC blob and as the data of image controls.
    image.save(&buffer, "PNG");
    return png;
}

bool IsRed(QColor c)
{
    // The loose thresholds let smoothed or PDF-rendered colours still count.
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}
bool IsGreen(QColor c)
{
    return c.green() > 200 && c.red() < 80 && c.blue() < 80;
}
bool IsBlue(QColor c)
{
    return c.blue() > 200 && c.red() < 80 && c.green() < 80;
}

// One row of the table below. A null pixels check skips both the screen and the PDF rendering.
struct PrintableCase {
    const char* kind;
    // Builds the control on the detail band "B" (height 60 at 37.8,37.8, width 718.1).
    std::function<void(ReportBuilder&, TADOQuery*, TQRBand*)> build;
    // Lines the dump of page 1 holds, in this order (a line starting with "~" is a pattern).
    QStringList dump;
    // Checks of the page drawn at scale 1.
    std::function<void(const QImage&)> pixels;
};

class Printables : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Polish is made the default locale for the test, and TearDown puts C back so later tests
        // are not affected.
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        db = dir.file(QStringLiteral("printables.db"));
        // Single quotes inside this text are doubled below so it fits in an SQL string literal.
        const QString rtf = QStringLiteral(R"({\rtf1\ansi\ansicpg1250 Gruby {\b \'b3ab\'eadzie}\par drugi akapit})");
        // Row 1 has FLAG 1, the RTF and the picture, given as a hex blob literal. Row 2 has FLAG 0
        // and NULLs, so cases can show both records differing.
        ExecSql(db, {"CREATE TABLE T (ID INTEGER, NAME VARCHAR(20), FLAG INTEGER, RTF TEXT, PIC BLOB)",
                     QStringLiteral("INSERT INTO T VALUES (1, 'Zażółć', 1, '%1', X'%2')")
                         .arg(QString(rtf).replace(QLatin1Char('\''), QStringLiteral("''")),
                              QString::fromLatin1(TwoColourPng().toHex())),
                     "INSERT INTO T VALUES (2, 'gęślą', 0, NULL, NULL)"});
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    testsupport::TempDir dir;
    QString db;
};

// The lines of the dump, in order, each found after the one before.
void ExpectDumpHas(const QString& dump, const QStringList& lines)
{
    // from moves past each match, so the lines must appear in this order.
    qsizetype from = 0;
    for (const QString& line : lines) {
        qsizetype at = -1;
        // After "~" the rest is a regular expression, matched from `from`. Its end becomes the
        // next start.
        if (line.startsWith(QLatin1Char('~'))) {
            const QRegularExpressionMatch m = QRegularExpression(line.mid(1)).match(dump, from);
            at = m.hasMatch() ? m.capturedEnd() : -1;
        } else {
            at = dump.indexOf(line, from);
            // For example, "ab" found at 10 moves from to 12.
            at = at < 0 ? -1 : at + line.size();
        }
        // A failed ASSERT leaves only this helper. The calling test goes on to its later checks.
        ASSERT_GE(at, 0) << "missing: " << line.toStdString() << "\nin:\n" << dump.toStdString();
        from = at;
    }
}

TEST_F(Printables, EachKindPrintsAsItShows)
{
    // Dump positions are the band's 37.8,37.8 plus the control's offset. A label at 10,5 prints at
    // 47.8,42.8.
    const PrintableCase cases[] = {
        {"label, right aligned",
         [](ReportBuilder& b, TADOQuery*, TQRBand* band) {
             TQRLabel* l = b.Label(band, "L", "Etykieta", 10, 5);
             l->SetAlignment(QR::taRightJustify);
         },
         {"band B rbDetail 37.8,37.8 718.1x60.0", "text 47.8,42.8 right \"Etykieta\""},
         [](const QImage& img) {
             // The ink must start inside the label's box and end near x 147.
             const QRect ink = PixelBox(img, {40, 38, 300, 30}, IsInk);
             EXPECT_GE(ink.left(), 48);
             EXPECT_NEAR(ink.right(), 147, 2);
         }},
        {"database text",
         [](ReportBuilder& b, TADOQuery* q, TQRBand* band) { b.DBText(band, "N", q, "NAME", 0); },
         {"text 37.8,39.8 \"Zażółć\""},
         [](const QImage& img) {
             // More than 20 dark pixels where the first record's name is printed.
             EXPECT_GT(CountPixels(img, {38, 39, 100, 17}, IsInk), 20);
         }},
        {"expression",
         [](ReportBuilder& b, TADOQuery*, TQRBand* band) { b.Expr(band, "E", "'Nr ' + STR(ID * 2)", 0); },
         {"text 37.8,39.8 \"Nr 2\""},
         nullptr},
        {"memo, wrapped and stretched",
         [](ReportBuilder& b, TADOQuery*, TQRBand* band) {
             // 80 pixels wide and 20 high. With AutoStretch the band grows to fit the wrapped
             // lines, so the band height is matched as any number.
             auto* m = b.Add<TQRMemo>("M", band);
             m->SetBounds(0, 10, 80, 20);
             m->SetAutoSize(false);
             m->SetAutoStretch(true);
             m->SetLines({"jeden dwa trzy cztery pięć sześć siedem"});
         },
         {"~band B rbDetail 37.8,37.8 718.1x(\\d+\\.\\d)\n", "text 37.8,47.8 \"jeden dwa\"", "~text 37.8,\\S+ \"trzy"},
         [](const QImage& img) {
             // Every line inside the memo's 80 pixels.
             EXPECT_GT(CountPixels(img, {38, 48, 80, 60}, IsInk), 50);
             // Nothing is drawn right of the memo's 80 pixels.
             EXPECT_EQ(CountPixels(img, {120, 38, 300, 100}, IsInk), 0);
         }},
        {"memo not stretched, cut at its height",
         [](ReportBuilder& b, TADOQuery*, TQRBand* band) {
             // Without AutoStretch, only the first line fits the 20-pixel height. The dump shows
             // the next band right after "pierwszy".
             auto* m = b.Add<TQRMemo>("M", band);
             m->SetBounds(0, 10, 200, 20);
             m->SetAutoSize(false);
             m->SetLines({"pierwszy", "drugi", "trzeci"});
         },
         {"band B rbDetail 37.8,37.8 718.1x60.0", "text 37.8,47.8 \"pierwszy\"\n  band"},
         nullptr},
        {"expression memo without blank lines",
         [](ReportBuilder& b, TADOQuery*, TQRBand* band) {
             // RemoveBlankLines drops the empty middle line, so "Id: 1" follows "Nazwa: Zażółć".
             auto* m = b.Add<TQRExprMemo>("EM", band);
             m->SetBounds(0, 0, 300, 60);
             m->SetAutoSize(false);
             m->SetRemoveBlankLines(true);
             m->SetLines({"Nazwa: {NAME}", "", "Id: {ID}"});
         },
         {"\"Nazwa: Zażółć\"", "\"Id: 1\""},
         nullptr},
        {"rich text from RTF",
         [](ReportBuilder& b, TADOQuery*, TQRBand* band) {
             // Colour table entry 1 is red and \cf1 selects it, so "czerwony" is drawn red.
             auto* r = b.Add<TQRRichText>("R", band);
             r->SetBounds(10, 5, 200, 40);
             r->SetLines({R"({\rtf1{\colortbl;\red255\green0\blue0;})", R"(zwykły {\b\cf1 czerwony}})"});
         },
         {"rich 47.8,42.8 200.0x40.0 \"zwykły czerwony\""},
         [](const QImage& img) {
             EXPECT_GT(CountPixels(img, {48, 43, 200, 40}, IsRed), 10);
             EXPECT_EQ(CountPixels(img, {250, 38, 400, 60}, IsInk), 0);
         }},
        {"rich text from a field, stretched",
         [](ReportBuilder& b, TADOQuery* q, TQRBand* band) {
             // The first record's RTF is two paragraphs. The dump shows the break as "|", and the
             // band must grow to between 61 and 99.
             auto* r = b.Add<TQRDBRichText>("DR", band);
             // Two lines from 40 down pass the band's 60 in any font.
             r->SetBounds(0, 40, 300, 10);
             r->SetDataSet(q);
             r->SetDataField("RTF");
             r->SetAutoStretch(true);
         },
         {"~band B rbDetail 37.8,37.8 718.1x(6[1-9]|[7-9]\\d)\\.\\d\n",
          "~rich 37.8,77.8 300.0x\\S+ \"Gruby łabędzie\\|drugi akapit\""},
         nullptr},
        {"HTML label",
         [](ReportBuilder& b, TADOQuery*, TQRBand* band) {
             // A label that is not enabled, placed at x 600, away from the HTML label.
             TQRLabel* plain = b.Label(band, "Plain", "x", 600);
             plain->SetEnabled(false);
             auto* h = b.Add<TQRHTMLLabel>("H", band);
             h->SetBounds(0, 0, 300, 20);
             h->SetCaption("<b>Pogrubiony</b> i <font color=\"#0000ff\">niebieski</font>");
         },
         {"rich 37.8,37.8 300.0x20.0 \"Pogrubiony i niebieski\""},
         [](const QImage& img) {
             // The font colour in the caption gives the blue pixels.
             EXPECT_GT(CountPixels(img, {38, 38, 300, 20}, IsBlue), 10);
         }},
        {"check box from a field",
         [](ReportBuilder& b, TADOQuery* q, TQRBand* band) {
             // Record 1 (FLAG 1) prints a box with two tick lines before the caption. Record 2
             // (FLAG 0) prints only the box.
             auto* c = b.Add<TQRPCheckBox>("C", band);
             c->SetBounds(0, 0, 150, 20);
             c->SetDataSet(q);
             c->SetDataField("FLAG");
             c->SetCaption("Zapłacono");
         },
         // Ticked in the first record (1), empty in the second (0).
         {"~band B rbDetail[^\n]*\n    rect [^\n]*\n    line [^\n]*\n    line [^\n]*\n    text [^\n]*\"Zapłacono\"",
          "~band B rbDetail[^\n]*\n    rect [^\n]*\n    text [^\n]*\"Zapłacono\""},
         nullptr},
        {"check box from an expression",
         [](ReportBuilder& b, TADOQuery*, TQRBand* band) {
             // "ID > 1" is false for record 1, so its box has no tick and the next band follows.
             // It is true for record 2, so a line follows that box.
             auto* c = b.Add<TQRPExprCheckbox>("C", band);
             c->SetBounds(0, 0, 20, 20);
             c->SetExpression("ID > 1");
         },
         {"~band B rbDetail[^\n]*\n    rect [^\n]*\n(?=  band B)", "~band B rbDetail[^\n]*\n    rect [^\n]*\n    line"},
         nullptr},
        {"shape",
         [](ReportBuilder& b, TADOQuery*, TQRBand* band) {
             // 37.8 + 100 = 137.8 and 37.8 + 10 = 47.8. The circle's centre is 157.8,67.8, so
             // pixel 158,68 must be blue.
             auto* s = b.Add<TQRShape>("S", band);
             s->SetBounds(100, 10, 40, 40);
             s->SetShape(QR::qrsCircle);
             s->Brush()->SetColor(QR::clBlue);
         },
         {"ellipse 137.8,47.8 40.0x40.0"},
         [](const QImage& img) { EXPECT_TRUE(IsBlue(img.pixelColor(158, 68))); }},
        {"pictures: at their size and centred, cut, and stretched",
         [](ReportBuilder& b, TADOQuery*, TQRBand* band) {
             // A 20x20 box smaller than the 40x20 picture. Centred and cut, it shows picture
             // columns 10..29.
             auto* centred = b.Add<TQRImage>("I1", band);
             centred->SetBounds(0, 0, 20, 20);
             centred->Picture()->SetData(TwoColourPng());
             centred->SetCenter(true);
             // The 80x40 box stretches the picture twice as wide.
             auto* stretched = b.Add<TQRImage>("I2", band);
             stretched->SetBounds(100, 0, 80, 40);
             stretched->Picture()->SetData(TwoColourPng());
             stretched->SetStretch(true);
         },
         // the centred picture kept cut to its box
         {"picture 37.8,37.8 20.0x20.0\n", "picture 137.8,37.8 80.0x40.0"},
         [](const QImage& img) {
             // The middle of the 40-pixel picture: half red, half green, not squeezed.
             EXPECT_TRUE(IsRed(img.pixelColor(42, 48)));
             // Pixel 42 is 4.2 into the box, which is picture column 14.2 and red. Pixel 53 is
             // picture column 25.2 and green.
             EXPECT_TRUE(IsGreen(img.pixelColor(53, 48)));
             // At twice the width, x 150 maps to column 6.1 (red) and x 205 to column 33.6
             // (green).
             EXPECT_TRUE(IsRed(img.pixelColor(150, 70)));
             EXPECT_TRUE(IsGreen(img.pixelColor(205, 70)));
         }},
        {"picture from a field",
         [](ReportBuilder& b, TADOQuery* q, TQRBand* band) {
             // Neither centred nor stretched, the picture keeps its 40x20 size in the corner of
             // the 50x50 box. At x 70 it is 32.2 in, which is green.
             auto* i = b.Add<TQRDBImage>("DI", band);
             i->SetBounds(0, 0, 50, 50);
             i->SetDataSet(q);
             i->SetDataField("PIC");
             i->SetCenter(false);
         },
         {"picture 37.8,37.8 40.0x20.0"},
         [](const QImage& img) { EXPECT_TRUE(IsGreen(img.pixelColor(70, 45))); }},
        {"grid",
         [](ReportBuilder& b, TADOQuery*, TQRBand* band) {
             // 90x40 split into 3 columns of 30 and 2 rows of 20. That gives vertical lines at
             // 37.8, 67.8, 97.8 and 127.8 and a horizontal one at 57.8.
             auto* g = b.Add<TQRPGrid>("G", band);
             g->SetBounds(0, 0, 90, 40);
             g->SetColumns(3);
             g->SetRows(2);
         },
         {"line 37.8,37.8 -> 37.8,77.8", "line 67.8,37.8 -> 67.8,77.8", "line 127.8,37.8 -> 127.8,77.8",
          "line 37.8,57.8 -> 127.8,57.8"},
         [](const QImage& img) {
             // Ink around the second vertical line at x 67.8.
             EXPECT_GE(CountPixels(img, {66, 45, 4, 10}, IsInk), 10);
         }},
    };
    for (const PrintableCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // A fresh builder, query and band for each case, so no case sees another's controls.
        ReportBuilder b;
        TADOQuery* q = b.Query("q", db, "SELECT ID, NAME, FLAG, RTF, PIC FROM T ORDER BY ID");
        b.Report().SetDataSet(q);
        TQRBand* band = b.Band("B", QR::rbDetail, 60);
        c.build(b, q, band);
        const auto prepared = PrepareReport(b.Report());
        ASSERT_TRUE(prepared);
        ExpectDumpHas(DumpPreparedPage(*prepared, 0), c.dump);
        if (c.pixels) {
            // Only page 1 (index 0) is drawn, at scale 1, so the pixel coordinates above are
            // report units.
            c.pixels(RenderPage(*prepared, 0));
            // The PDF export shows the same.
            SCOPED_TRACE("PDF");
            c.pixels(RenderPdfPage(*prepared, 0));
        }
    }
}

// One band holds every kind of system data side by side. The text printed for the second record is
// matched against a pattern per kind.
TEST_F(Printables, SystemDataOfEveryKind)
{
    ReportBuilder b;
    TADOQuery* q = b.Query("q", db, "SELECT ID FROM T ORDER BY ID");
    b.Report().SetDataSet(q);
    b.Report().SetReportTitle(QStringLiteral("Zestawienie"));
    TQRBand* band = b.Band("B", QR::rbDetail, 20);
    const std::pair<QR::TQRSysDataType, const char*> kinds[] = {
        {QR::qrsTime, "\\d\\d:\\d\\d:\\d\\d"},
        {QR::qrsDate, "\\d{4}-\\d\\d-\\d\\d"},
        {QR::qrsDateTime, "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"},
        {QR::qrsDetailCount, "2"},
        {QR::qrsDetailNo, "2"},
        {QR::qrsPageNumber, "1"},
        {QR::qrsReportTitle, "Zestawienie"},
        {QR::qrsPageCount, "1"},
    };
    QStringList expected;
    int left = 0;
    for (const auto& [kind, pattern] : kinds) {
        // Each caption starts with the kind's number and a colon, so each line is matched to its
        // own kind. Controls sit 80 pixels apart.
        b.SysData(band, QStringLiteral("S%1").arg(int(kind)), kind, QStringLiteral("%1:").arg(int(kind)), left);
        left += 80;
        // Time and date parts are matched as patterns, and only as digits in the forms shown.
        expected << QStringLiteral("~text \\S+ \"%1:%2\"").arg(int(kind)).arg(QLatin1String(pattern));
    }
    const auto prepared = PrepareReport(b.Report());
    ASSERT_TRUE(prepared);
    // The second detail print holds the second record's number.
    const QString dump = DumpPreparedPage(*prepared, 0);
    // The dump is taken from the last "band B" on, which is the second detail print. There, detail
    // number and detail count are both 2.
    ExpectDumpHas(dump.mid(dump.lastIndexOf(QStringLiteral("band B"))), expected);
}

} // namespace
