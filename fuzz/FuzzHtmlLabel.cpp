// The HTML of an HTML label (it comes with report files and database fields) of any content: read
// into the label's document, which loads nothing from outside, laid out at the label's width, drawn
// as a page draws it and taken back as plain text. No crash and no undefined behaviour.
#include "FuzzReportFile.h"
#include "engine/text/QRRichDocument.h"
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Laying text out needs fonts, which need the application object.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TQRRichSpec spec;
    spec.text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    spec.source = TQRRichSource::Html;
    spec.width = 300;
    const std::unique_ptr<QTextDocument> doc = MakeRichDocument(spec);
    const double height = RichDocumentHeight(*doc);
    QImage page(320, 240, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        DrawRichDocument(*doc, painter, QRectF(0, 0, 300, qMin(height, 240.0)), Qt::black);
    }
    (void)doc->toPlainText();
    return 0;
}
