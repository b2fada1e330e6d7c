#include "engine/text/QRRichDocument.h"
#include "engine/text/QRRtfReader.h"
#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Lays documents out at 96 dots per inch, whatever the screen.
QPaintDevice* ReportPixelDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return &device;
}

} // namespace

TQRRichSource RichSourceOf(const QString& text, bool html)
{
    if (IsRtfText(text))
        return TQRRichSource::Rtf;
    return html ? TQRRichSource::Html : TQRRichSource::Plain;
}

std::unique_ptr<QTextDocument> MakeRichDocument(const TQRRichSpec& spec)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->documentLayout()->setPaintDevice(ReportPixelDevice());
    doc->setDocumentMargin(0);
    doc->setUndoRedoEnabled(false);
    QFont font = spec.font;
    font.setHintingPreference(QFont::PreferNoHinting);
    doc->setDefaultFont(font);
    QTextOption option(spec.alignment);
    option.setWrapMode(spec.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    doc->setDefaultTextOption(option);
    QTextCharFormat base;
    base.setFont(font);
    switch (spec.source) {
    case TQRRichSource::Html: doc->setHtml(spec.text); break;
    case TQRRichSource::Rtf: ReadRtf(spec.text, *doc, base, spec.alignment); break;
    case TQRRichSource::Plain: {
        QTextCursor cursor(doc.get());
        QTextBlockFormat block;
        block.setAlignment(spec.alignment);
        cursor.setBlockFormat(block);
        cursor.insertText(spec.text, base);
        break;
    }
    }
    doc->setTextWidth(spec.width > 0 ? spec.width : -1);
    return doc;
}

double RichDocumentHeight(const QTextDocument& document)
{
    return document.size().height();
}

void DrawRichDocument(QTextDocument& document, QPainter& painter, const QRectF& box, const QColor& color)
{
    painter.save();
    painter.translate(box.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, color);
    context.clip = QRectF(0, 0, box.width(), box.height());
    painter.setClipRect(context.clip, Qt::IntersectClip);
    document.documentLayout()->draw(&painter, context);
    painter.restore();
}
