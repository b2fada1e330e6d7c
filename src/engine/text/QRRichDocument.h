// The document that a rich-text control or an HTML label shows, laid out in report pixels
// (96 per inch) at the control's width, so that the designer, the measuring done by
// generation and every output place the same lines at the same spots.
#pragma once
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>

class QPainter;
class QTextDocument;

enum class TQRRichSource { Plain, Rtf, Html };

struct TQRRichSpec {
    QString text;
    TQRRichSource source = TQRRichSource::Plain;
    QFont font; // what the text leaves unset
    Qt::Alignment alignment = Qt::AlignLeft;
    double width = 0; // report pixels
    bool wrap = true;
    // Called now and then while a long text is read; may throw to stop (not part of the document).
    std::function<void()> poll;
};

// RTF when the text is RTF, HTML when asked for, else plain text.
TQRRichSource RichSourceOf(const QString& text, bool html);

std::unique_ptr<QTextDocument> MakeRichDocument(const TQRRichSpec& spec);
// The same document, made once and kept while it is among the last few used: the designer's
// repaints, generation's measuring and the preview's repaints of a large rich text read it once.
// Kept on the GUI thread only; other threads get one of their own each time.
std::shared_ptr<QTextDocument> RichDocument(const TQRRichSpec& spec);
// The height the document needs in report pixels.
double RichDocumentHeight(const QTextDocument& document);
// Draws the document at `box` (report pixels on a painter that maps report pixels), cut at
// the box's bottom; text without a colour of its own takes `color`.
void DrawRichDocument(QTextDocument& document, QPainter& painter, const QRectF& box, const QColor& color);
