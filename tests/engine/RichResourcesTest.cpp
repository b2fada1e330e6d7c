// Formatted texts of a report load nothing from outside it: a device, a FIFO, a file: picture, a
// path or an address named by a picture, a style sheet or a background is not read; the picture
// shows as a missing one and one message names the control. A data: picture is shown.
#include "ReportFixture.h"
#include "engine/generation/QRGenerator.h"
#include "engine/model/QRGraphicControls.h"
#include "engine/output/QRPreparedReport.h"
#include "engine/text/QRRichDocument.h"
#include "engine/text/QRRichResources.h"
#include <QBuffer>
#include <QPainter>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace enginetest;

namespace {

QByteArray RedPng()
{
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

bool IsRed(QColor c)
{
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}

// The document laid out and drawn at 400 x 120.
QImage Drawn(QTextDocument& doc)
{
    QImage image(400, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    DrawRichDocument(doc, p, QRectF(0, 0, 400, 120), Qt::black);
    return image;
}

struct RichFiles {
    testsupport::TempDir dir;
    QString picture, fifo;
    RichFiles()
    {
        picture = dir.file(QStringLiteral("czerwony.png"));
        QFile file(picture);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(RedPng());
        file.close();
        fifo = dir.file(QStringLiteral("kolejka"));
        EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    }
};

} // namespace

TEST(RichResources, NothingOutsideTheReportIsReadAndAPictureShowsMissing)
{
    RichFiles files;
    const QString url = QUrl::fromLocalFile(files.picture).toString();
    const struct {
        const char* what;
        QString html;
        QString refused;
    } cases[] = {
        {"a device", QStringLiteral("<p>A <img src=\"/dev/zero\" width=60 height=30> B</p>"), "/dev/zero"},
        {"a FIFO", QStringLiteral("<img src=\"%1\">").arg(files.fifo), files.fifo},
        {"a file: picture", QStringLiteral("<img src=\"%1\" width=60 height=30>").arg(url), url},
        {"a path", QStringLiteral("<img src=\"%1\" width=60 height=30>").arg(files.picture), files.picture},
        {"an address", QStringLiteral("<img src=\"http://127.0.0.1:9/x.png\" width=60 height=30>"),
         "http://127.0.0.1:9/x.png"},
        {"a style sheet",
         QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"%1\"></head><body>tekst</body></html>")
             .arg(files.fifo),
         QString()}, // Qt asks for none: nothing to tell
        {"a background",
         QStringLiteral("<table background=\"%1\" width=300 height=60><tr><td>x</td></tr></table>").arg(url), url},
        {"a style's background", QStringLiteral("<p style=\"background-image: url(%1)\">tekst</p>").arg(files.picture),
         files.picture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TQRRichSpec spec;
        spec.text = c.html;
        spec.source = TQRRichSource::Html;
        spec.width = 400;
        // A device or FIFO read would hold the drawing for good: it ends, and the refusal below says
        // nothing was read.
        const std::unique_ptr<QTextDocument> doc = MakeRichDocument(spec);
        const QImage image = Drawn(*doc);
        EXPECT_EQ(CountPixels(image, image.rect(), IsRed), 0);
        const QStringList refused = RefusedResources(*doc);
        if (c.refused.isEmpty())
            continue;
        ASSERT_EQ(refused.size(), 1) << refused.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(refused.first().contains(c.refused)) << refused.first().toStdString();
    }

    // A picture the text itself holds is shown.
    TQRRichSpec spec;
    spec.text = QStringLiteral("<img src=\"data:image/png;base64,%1\">").arg(QString::fromLatin1(RedPng().toBase64()));
    spec.source = TQRRichSource::Html;
    spec.width = 400;
    const std::unique_ptr<QTextDocument> doc = MakeRichDocument(spec);
    EXPECT_GE(CountPixels(Drawn(*doc), {0, 0, 400, 120}, IsRed), 60 * 30 * 9 / 10);
    EXPECT_TRUE(RefusedResources(*doc).isEmpty());
}

TEST(RichResources, GenerationTellsOnceNamingTheControlAndPrintsWithoutThePictures)
{
    RichFiles files;
    ReportBuilder b;
    TQRBand* band = b.Band(QStringLiteral("Title"), QR::rbTitle, 200);
    auto* html = b.Add<TQRHTMLLabel>(QStringLiteral("Opis"), band);
    html->SetBounds(0, 0, 400, 80);
    html->SetCaption(QStringLiteral("Logo <img src=\"/dev/zero\"> i <img src=\"%1\" width=60 height=30> "
                                    "<img src=\"%2\">")
                         .arg(QUrl::fromLocalFile(files.picture).toString(), files.fifo));
    auto* plain = b.Add<TQRHTMLLabel>(QStringLiteral("Zwykly"), band);
    plain->SetBounds(0, 100, 400, 40);
    plain->SetCaption(QStringLiteral("<b>bez obrazków</b>"));
    const auto prepared = PrepareReport(b.Report());
    ASSERT_TRUE(prepared);
    const QStringList warnings = prepared->Warnings();
    ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("Opis: "))) << warnings.first().toStdString();
    const QImage page = RenderPage(*prepared, 0);
    EXPECT_EQ(CountPixels(page, page.rect(), IsRed), 0);
    EXPECT_GT(CountPixels(page, page.rect(), IsInk), 20); // the texts themselves print
    const QImage pdf = RenderPdfPage(*prepared, 0);
    EXPECT_EQ(CountPixels(pdf, pdf.rect(), IsRed), 0);
}
