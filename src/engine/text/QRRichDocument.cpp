#include "engine/text/QRRichDocument.h"
#include "engine/text/QRRtfReader.h"
#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QThread>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <deque>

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
    case TQRRichSource::Rtf: ReadRtf(spec.text, *doc, base, spec.alignment, spec.poll); break;
    case TQRRichSource::Plain: {
        QTextCursor cursor(doc.get());
        QTextBlockFormat block;
        block.setAlignment(spec.alignment);
        cursor.setBlockFormat(block);
        cursor.insertText(spec.text, base);
        break;
    }
    }
    // The layout comes once the text is in: a layout that exists while the text is read lays
    // out again at every insertion, which for a table costs time with the square of its cells.
    doc->documentLayout()->setPaintDevice(ReportPixelDevice());
    doc->setTextWidth(spec.width > 0 ? spec.width : -1);
    return doc;
}

namespace {

bool SameSpec(const TQRRichSpec& a, const TQRRichSpec& b)
{
    return a.source == b.source && a.alignment == b.alignment && a.width == b.width && a.wrap == b.wrap
           && a.font == b.font && a.text == b.text;
}

// The documents made last on the GUI thread, the latest first; emptied before the application
// object goes, with which the documents' fonts go.
struct TRichCache {
    static constexpr size_t kDocuments = 16;
    static constexpr qsizetype kCharacters = 8 << 20;
    std::deque<std::pair<TQRRichSpec, std::shared_ptr<QTextDocument>>> entries;
    static TRichCache& Instance()
    {
        static TRichCache* cache = [] {
            auto* c = new TRichCache;
            qAddPostRoutine([] { TRichCache::Instance().entries.clear(); });
            return c;
        }();
        return *cache;
    }
};

} // namespace

std::shared_ptr<QTextDocument> RichDocument(const TQRRichSpec& spec)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return MakeRichDocument(spec);
    auto& entries = TRichCache::Instance().entries;
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (SameSpec(it->first, spec)) {
            auto entry = std::move(*it);
            entries.erase(it);
            entries.push_front(std::move(entry));
            return entries.front().second;
        }
    std::shared_ptr<QTextDocument> doc = MakeRichDocument(spec);
    entries.emplace_front(spec, doc);
    entries.front().first.poll = nullptr;
    qsizetype characters = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        characters += entries[i].first.text.size();
        if (i > 0 && (i >= TRichCache::kDocuments || characters > TRichCache::kCharacters)) {
            entries.resize(i);
            break;
        }
    }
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
