/*
 * Exercises exporting a prepared report to PDF, CSV and HTML, and printing through the dialog
 * seam. The Export fixture writes a two-row price list into a temporary database and sets Polish
 * as the default locale, so the page-number system data and a #,##0.00 mask reach every format
 * with locale separators. TearDown puts the C locale back so other tests see the default. The
 * remaining tests build their own reports: HTML labels full of outside references, a
 * 100,000-character value, damaged PDF parts fed to TQRPdfQtPages, and a 120-row loop band printed
 * to a file chosen through ScriptedDialogs.
 */
#include "DataSetFixture.h"
#include "PictureFiles.h"
#include "ReportFixture.h"
#include "engine/model/QRError.h"
#include "engine/output/QRExport.h"
#include "engine/output/pdf/QRPdfFile.h"
#include "engine/output/pdf/QRPdfQtPages.h"
#include "engine/generation/QRGenerator.h"
#include "engine/model/QRPrintables.h"
#include "platform/Dialogs.h"
#include "platform/data/RowCursor.h"
#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// Reads the whole file as UTF-8. If the file cannot be opened, readAll yields nothing, so the
// caller gets an empty string and its comparison reports a mismatch.
QString FileText(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

class Export : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        db = dir.file(QStringLiteral("export.db"));
        // The names hold a comma and double quotes, so CSV quoting and HTML escaping both get
        // exercised. ORDER BY PRICE DESC puts the 1234.5 row before the 7 row.
        ExecSql(db, {"CREATE TABLE T (NAME VARCHAR(20), PRICE DOUBLE)",
                     "INSERT INTO T VALUES ('Żółć, gęś', 1234.5), ('Łódź \"Nord\"', 7)"});
        q = b.Query("q", db, "SELECT NAME, PRICE FROM T ORDER BY PRICE DESC");
        b.Report().SetDataSet(q);
        b.Report().SetReportTitle(QStringLiteral("Cennik"));
        TQRBand* header = b.Band("Header", QR::rbPageHeader, 20);
        // The page number and page count sit at x 0 and x 100, each with its own prefix. On the
        // single page they read "Strona 1" and "z 1".
        b.SysData(header, "Page", QR::qrsPageNumber, "Strona ", 0);
        b.SysData(header, "Pages", QR::qrsPageCount, "z ", 100);
        TQRBand* columns = b.Band("Columns", QR::rbColumnHeader, 20);
        b.Label(columns, "H1", "Nazwa", 0);
        b.Label(columns, "H2", "Cena", 300);
        TQRBand* detail = b.Band("Detail", QR::rbDetail, 20);
        b.DBText(detail, "Name", q, "NAME", 0);
        // Under the Polish locale the mask turns 1234.5 into 1 234,50 and 7 into 7,00.
        b.DBText(detail, "Price", q, "PRICE", 300)->SetMask("#,##0.00");
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    testsupport::TempDir dir;
    QString db;
    ReportBuilder b;
    TADOQuery* q = nullptr;
};

TEST_F(Export, PdfKeepsTheTextSelectable)
{
    const auto prepared = PrepareReport(b.Report());
    const QString pdf = dir.file(QStringLiteral("cennik.pdf"));
    ExportToPdf(*prepared, pdf);
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Strona 1"))) << text.toStdString();
    // The regex accepts the count with or without a space after its prefix, but requires a line
    // end right after it. That proves the count is 1 with nothing following.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Strona 1\\s+z ?1\\n"))));
    EXPECT_TRUE(text.contains(QString::fromUtf8("Żółć, gęś"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("1 234,50"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Łódź \"Nord\"")));
}

TEST_F(Export, CsvAndHtmlCarryTheBandsTexts)
{
    const auto prepared = PrepareReport(b.Report());
    const QString csv = dir.file(QStringLiteral("cennik.csv"));
    ExportToCsv(*prepared, csv);
    // The whole CSV is compared. The header row is unquoted and the values are quoted, with inner
    // quotes doubled as in "Łódź ""Nord""", and every row ends in CRLF. The page header's system
    // data is not part of it.
    EXPECT_EQ(FileText(csv), QString::fromUtf8("Nazwa,Cena\r\n\"Żółć, gęś\",\"1\u00a0234,50\"\r\n"
                                               "\"Łódź \"\"Nord\"\"\",\"7,00\"\r\n"));
    const QString html = dir.file(QStringLiteral("cennik.html"));
    ExportToHtml(*prepared, html);
    const QString page = FileText(html);
    EXPECT_TRUE(page.contains(QStringLiteral("<title>Cennik</title>")));
    EXPECT_TRUE(page.contains(QString::fromUtf8(">Łódź &quot;Nord&quot;</span>")));
    EXPECT_TRUE(page.contains(QStringLiteral(">Strona 1</span>")));
    EXPECT_TRUE(page.contains(QStringLiteral(">z 1</span>")));
    // Exactly one page block shows that the single prepared page became one page in the HTML.
    EXPECT_EQ(page.count(QStringLiteral("class=\"page\"")), 1);
}

TEST(HtmlExport, KeepsNoAddressOutsideTheReport)
{
    testsupport::TempDir dir;
    // A picture embedded as a data URL refers to nothing outside the report, so it has to survive
    // the filtering that removes every other reference.
    const QString held = QStringLiteral("data:image/png;base64,")
                         + QString::fromLatin1(testsupport::EncodedPicture(QSize(6, 3), "PNG").toBase64());
    // Each text puts an outside reference in a different spot: body and table backgrounds, CSS
    // background-image with and without quotes, link targets and img sources. Both http and file
    // schemes are used.
    const QStringList texts{
        QStringLiteral("<html><body background=\"http://127.0.0.1:9/tlo.png\">tło strony</body></html>"),
        QStringLiteral("<table background=\"file:///dev/urandom\"><tr><td background=\"http://127.0.0.1:9/k.png\">"
                       "komórka</td><td background=\"file:///dev/urandom\">druga</td></tr></table>"),
        QStringLiteral("<p style=\"background-image: url(file:///dev/urandom)\">akapit</p>"),
        QStringLiteral("<div style=\"background-image: url('http://127.0.0.1:9/d.png')\">blok</div>"),
        QStringLiteral("<a href=\"http://127.0.0.1:9/x\">odnośnik</a> i <a href=\"file:///etc/passwd\">plik</a>"),
        QStringLiteral("<img src=\"file:///dev/urandom\"> <img src=\"http://127.0.0.1:9/i.png\"> obrazki"),
        QStringLiteral("<a name=\"gora\"></a><a href=\"#gora\">w tekście</a> <img src=\"%1\">").arg(held),
    };
    ReportBuilder b;
    TQRBand* band = b.Band(QStringLiteral("Title"), QR::rbTitle, 700);
    for (int i = 0; i < texts.size(); ++i) {
        auto* label = b.Add<TQRHTMLLabel>(QStringLiteral("Html%1").arg(i), band);
        // Labels stand 90 units apart, 80 high. The seventh starts at 540 and ends at 620, inside
        // the 700-unit title band.
        label->SetBounds(0, i * 90, 600, 80);
        label->SetCaption(texts[i]);
    }
    const auto prepared = PrepareReport(b.Report());
    ASSERT_TRUE(prepared);
    const QString html = dir.file(QStringLiteral("raport.html"));
    ExportToHtml(*prepared, html);
    const QString page = FileText(html);
    // The search ignores case, so an uppercase scheme left in the output would fail too.
    for (const char* outside : {"http:", "file:", "/dev/urandom", "/etc/passwd", "127.0.0.1"})
        EXPECT_FALSE(page.contains(QLatin1String(outside), Qt::CaseInsensitive)) << outside;
    for (const char* text : {"tło strony", "komórka", "druga", "akapit", "blok", "odnośnik", "obrazki", "tekście"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(page.contains(QStringLiteral("href=\"#gora\""))) << "a link within the text stays";
    EXPECT_TRUE(page.contains(held)) << "a picture the text holds stays";
}

TEST_F(Export, UnwritableFileIsReported)
{
    const auto prepared = PrepareReport(b.Report());
    // The parent folder does not exist, so the file cannot be created and each export must throw
    // EQRError.
    EXPECT_THROW(ExportToPdf(*prepared, dir.file(QStringLiteral("missing/folder/x.pdf"))), EQRError);
    EXPECT_THROW(ExportToCsv(*prepared, dir.file(QStringLiteral("missing/folder/x.csv"))), EQRError);

    // A full disk: every export fails with the reason and leaves the former file as it was.
    const QByteArray former(10, 'f');
    using ExportFn = void (*)(const TQRPreparedReport&, const QString&);
    // Captureless lambdas convert to the plain ExportFn pointer, which lets all three exports
    // share one loop.
    const std::pair<const char*, ExportFn> exports[] = {
        {"x.pdf", [](const TQRPreparedReport& r, const QString& f) { ExportToPdf(r, f); }},
        {"x.csv", [](const TQRPreparedReport& r, const QString& f) { ExportToCsv(r, f); }},
        {"x.html", [](const TQRPreparedReport& r, const QString& f) { ExportToHtml(r, f); }},
    };
    for (const auto& [name, fn] : exports) {
        const QString file = dir.file(QString::fromLatin1(name));
        QFile out(file);
        // The file first gets 10 bytes of 'f', so the check afterwards can see whether the failed
        // export touched it.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(former);
        out.close();
        // Runs the export under a file-size limit equal to the 10 former bytes, so writing a real
        // export runs past it. The lambda turns the outcome into one string: "written" on success,
        // otherwise the EQRError message.
        const QString result = testsupport::RunWithFileSizeLimit(former.size(), [&] {
            try {
                fn(*prepared, file);
                return QStringLiteral("written");
            } catch (const EQRError& e) {
                return e.Message();
            }
        });
        // The expected message joins a fixed prefix, the file path and the reason. A successful
        // "written" fails this line.
        EXPECT_EQ(result, "Nie można zapisać pliku " + file + ": " + QStringLiteral("Plik jest za duży"));
        // Comparing bytes shows the failed export left the former content as it was, neither
        // emptied nor partly overwritten.
        EXPECT_EQ(FileText(file).toLatin1(), former) << name;
    }
}

// A value of 100,000 characters in one paragraph arrives in the CSV and the HTML whole however its
// control draws it (on one line, wrapped over pages, cut at its box); a value over the values' own
// limit arrives cut there, with its mark.
TEST(ExportWhole, CsvAndHtmlCarryEveryValueWhole)
{
    testsupport::TempDir dir;
    const QString db = dir.file(QStringLiteral("opisy.db"));
    const QString paragraph = datatest::LongParagraph(100'000);
    // Only the second value is longer than kMaxTextLength, by 5,000 characters, so only row 2
    // reaches the values' limit.
    const QString over = datatest::LongParagraph(int(kMaxTextLength) + 5'000);
    ExecSql(db, {"CREATE TABLE T (ID INTEGER, OPIS TEXT)", "INSERT INTO T VALUES (1, '" + paragraph + "')",
                 "INSERT INTO T VALUES (2, '" + over + "')"});
    const struct {
        const char* drawn;
        bool autoSize, autoStretch;
        int id;
        QString expected;
    } cases[] = {
        {"on one line", true, false, 1, paragraph},
        {"wrapped over pages", false, true, 1, paragraph},
        {"cut at its box", false, false, 1, paragraph},
        {"over the values' limit", true, false, 2, CutText(over)},
    };
    for (const auto& c : cases) {
        ReportBuilder b;
        TADOQuery* q = b.Query("q", db, QStringLiteral("SELECT OPIS FROM T WHERE ID = %1").arg(c.id));
        b.Report().SetDataSet(q);
        TQRDBText* text = b.DBText(b.Band("Detail", QR::rbDetail, 20), "Opis", q, "OPIS", 0);
        text->SetAutoSize(c.autoSize);
        text->SetWordWrap(true);
        text->SetAutoStretch(c.autoStretch);
        text->SetWidth(300);
        platform::ScriptedDialogs dialogs;
        // The oversized value makes generation ask one question, which answerResult(1) answers.
        // The 100,000-character value must ask none, as the next check counts.
        dialogs.answerResult(1);
        const auto prepared = PrepareReport(b.Report());
        EXPECT_EQ(dialogs.asked().size(), c.id == 2 ? 1u : 0u) << c.drawn;
        const QString csv = dir.file(QStringLiteral("opis.csv"));
        ExportToCsv(*prepared, csv);
        // The expected CSV is one field in quotes with inner quotes doubled, followed by CRLF.
        QString quoted = c.expected;
        quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
        const QString csvText = FileText(csv);
        // The comparison uses == inside EXPECT_TRUE, so a mismatch prints only the size rather
        // than 100,000 characters.
        EXPECT_TRUE(csvText == '"' + quoted + "\"\r\n") << c.drawn << ": " << csvText.size() << " characters";
        const QString html = dir.file(QStringLiteral("opis.html"));
        ExportToHtml(*prepared, html);
        const QString page = FileText(html);
        const QString escaped = c.expected.toHtmlEscaped();
        // The value must appear exactly once and inside a single span, whether the control drew it
        // on one line, across pages or cut at its box.
        EXPECT_EQ(page.count(escaped), 1) << c.drawn;
        EXPECT_TRUE(page.contains('>' + escaped + "</span>")) << c.drawn;
    }
}

// A page Qt's writer drew is taken into the document as a form; a part that is not whole is a
// clear error naming the file being written.
TEST_F(Export, DamagedPdfPartIsAClearError)
{
    const auto prepared = PrepareReport(b.Report());
    const QString part = dir.file(QStringLiteral("part.pdf"));
    // The file written here is the good part that every damaged case below is taken from.
    ExportToPdf(*prepared, part, 1);
    QFile f(part);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    const QString target = dir.file(QStringLiteral("raport.pdf"));
    const struct {
        const char* what;
        QByteArray bytes;
        int page;
        const char* error;
    } cases[] = {
        {"whole", good, 0, nullptr},
        {"cut short", good.left(good.size() - 200), 0, "uszkodzona (brak startxref)"},
        {"not a PDF", QByteArray("%PDF-1.4\nstartxref\n1\n%%EOF"), 0, "uszkodzona (brak tablicy xref)"},
        {"a page it has not", good, 1, "uszkodzona (inna liczba stron)"},
        {"empty", QByteArray(), 0, "uszkodzona (brak startxref)"},
    };
    // Each case reads from a memory buffer, and TQRPdfFile writes into another buffer, so nothing
    // reaches the disk. The target path only gives the file name the error message reports.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = c.bytes;
        QBuffer damaged(&bytes);
        ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
        QBuffer taken;
        taken.open(QIODevice::WriteOnly);
        try {
            TQRPdfFile file(taken);
            TQRPdfQtPages pages(damaged, target);
            // The whole part with page 0 must yield a positive form number, and the output must
            // hold a form object.
            EXPECT_GT(pages.Form(file, c.page), 0);
            EXPECT_EQ(c.error, nullptr);
            EXPECT_TRUE(taken.data().contains("/Subtype/Form"));
        } catch (const EQRError& e) {
            // The whole case must never get here. Every other case needs the message to start with
            // the could-not-write prefix and the path, and to name its damage.
            ASSERT_NE(c.error, nullptr) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().startsWith("Nie można zapisać pliku " + target + ": "))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.error))) << e.Message().toStdString();
        }
    }
}

TEST(Print, DialogThroughTheSeamPrintsTheChosenPages)
{
    ReportBuilder b;
    auto* loop = b.Add<TQRLoopBand>("Loop", &b.Report());
    // 120 loop rows of 20 units, with a 20-unit footer on each page, make exactly three pages.
    loop->SetPrintCount(120);
    loop->SetHeight(20);
    TQRBand* footer = b.Band("Footer", QR::rbPageFooter, 20);
    b.SysData(footer, "Page", QR::qrsPageNumber, "Strona nr ", 0);
    const auto prepared = PrepareReport(b.Report());
    ASSERT_EQ(prepared->PageCount(), 3);

    testsupport::TempDir dir;
    const QString out = dir.file(QStringLiteral("printed.pdf"));
    platform::ScriptedDialogs dialogs;
    platform::Answer answer;
    // The scripted answer accepts the dialog, gives the output file as its text and sets the range
    // from 2 to 3. The next dialog is cancelled.
    answer.result = 1;
    answer.text = out;
    answer.values = {{QStringLiteral("from"), 2}, {QStringLiteral("to"), 3}};
    dialogs.answer(answer).cancel();
    EXPECT_TRUE(PrintWithDialog(*prepared, nullptr));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked().front().kind, QStringLiteral("print"));
    const QString text = PdfText(out);
    // Page 1 is absent while pages 2 and 3 are present, so the range chosen in the dialog was the
    // one printed.
    EXPECT_FALSE(text.contains(QStringLiteral("Strona nr 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Strona nr 2")));
    EXPECT_TRUE(text.contains(QStringLiteral("Strona nr 3")));
    // Cancelled: nothing printed.
    EXPECT_FALSE(PrintWithDialog(*prepared, nullptr));
}

} // namespace
