/*
 * Builds the QTextDocument that a rich-text control shows, from plain text, HTML or RTF, using a
 * document subclass that takes pictures only from data: addresses and records every other name it
 * is asked for. MakeRichDocument fills the document and calls HoldPictures, which loads each
 * picture now or swaps it for a small crossed box; only then does it attach the 96-dpi layout
 * device and set the width. RichDocument first looks for an equal spec among recent documents on
 * the GUI thread. RefusedResources reads back what was refused, DropOutsideAddresses strips
 * outside addresses before export, and DrawRichDocument paints a document clipped to its box.
 */
#include "engine/text/QRRichDocument.h"
#include "engine/text/QRRichResources.h"
#include "engine/model/QRPictureImage.h"
#include "engine/text/QRRtfReader.h"
#include "platform/QuotedText.h"
#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QThread>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <QTextDocument>
#include <deque>
#include <functional>

namespace {

// Lays documents out at 96 dots per inch, whatever the screen.
QPaintDevice* ReportPixelDevice()
{
    // Created once and shared by every document; only its resolution matters to the layout, not
    // its one-pixel size.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return &device;
}

// Decoded bytes a data: address may hold.
constexpr qsizetype kDataPictureLimit = 8 << 20;
// The resource name under which the crossed box is registered; a picture that cannot be taken is
// renamed to it, and this name itself is never refused or replaced.
const QString kMissingPicture = QStringLiteral("tolvidar-missing-picture:");

// A light crossed box where a picture is not loaded.
QImage MissingPicture()
{
    static const QImage image = [] {
        QImage box(16, 16, QImage::Format_ARGB32_Premultiplied);
        box.fill(Qt::white);
        QPainter p(&box);
        p.setPen(QColor(160, 160, 160));
        p.drawRect(0, 0, 15, 15);
        p.drawLine(0, 0, 15, 15);
        p.drawLine(0, 15, 15, 0);
        return box;
    }();
    return image;
}

// What a document takes from an address: only what the address itself holds (data:), of limited size.
bool HeldAddress(const QString& name)
{
    // The length cap allows for base64 growth plus room for the header: 8 MiB gives 8388608 * 4 /
    // 3 + 1024 = 11185834 characters.
    return name.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)
           && name.size() <= kDataPictureLimit * 4 / 3 + 1024;
}

// The picture of a data: address; null when the name is none, is too long or cannot be read.
QImage DataPicture(const QString& name)
{
    if (!HeldAddress(name))
        return {};
    const qsizetype comma = name.indexOf(QLatin1Char(','));
    if (comma < 0)
        return {};
    // The part between "data:" and the comma; for "data:image/png;base64,AAAA" it is
    // "image/png;base64", which chooses base64 decoding.
    const QStringView meta = QStringView(name).mid(5, comma - 5);
    const QByteArray payload = name.mid(comma + 1).toLatin1();
    // Percent-decoding runs first in both cases, so a payload with escaped characters still
    // decodes.
    const QByteArray bytes = meta.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)
                                 ? QByteArray::fromBase64(QByteArray::fromPercentEncoding(payload))
                                 : QByteArray::fromPercentEncoding(payload);
    // The size is checked again after decoding, because percent-encoded text can decode to more
    // than the limit.
    if (bytes.isEmpty() || bytes.size() > kDataPictureLimit)
        return {};
    return ScaledPicture(bytes, {}, {});
}

// Asks for nothing outside the report; notes what its text named.
class TQRReportTextDocument : public QTextDocument {
public:
    // Names refused so far, in their shown (quoted, shortened) form, in the order they were met.
    QStringList refused;

    // Duplicates are judged on the shown form, so two long names that shorten to the same text are
    // listed once.
    void Refuse(const QString& name)
    {
        const QString shown = platform::QuotedText(name, 200);
        if (!refused.contains(shown))
            refused.append(shown);
    }

    // Every picture taken from its data: address now, or a missing one in its place: Qt's own
    // drawing of a picture it cannot find reads the file of its name.
    void HoldPictures()
    {
        // Registered before the walk so that pictures renamed to it find their image without going
        // through loadResource.
        addResource(QTextDocument::ImageResource, QUrl(kMissingPicture), MissingPicture());
        QVector<std::pair<QTextCursor, QTextImageFormat>> changes;
        for (QTextBlock block = begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const QTextCharFormat format = fragment.charFormat();
                if (!format.isImageFormat())
                    continue;
                QTextImageFormat image = format.toImageFormat();
                const QString name = image.name();
                // A name already registered needs no second decode; the crossed box is never
                // itself checked.
                if (name == kMissingPicture || FHeld.contains(name))
                    continue;
                const QImage picture = DataPicture(name);
                if (!picture.isNull()) {
                    // Registering it under its own name means layout and drawing take the image
                    // from the document's resources.
                    addResource(QTextDocument::ImageResource, QUrl(name), picture);
                    FHeld.insert(name);
                    continue;
                }
                // The format is changed through a cursor over exactly this fragment; the change
                // waits until the walk ends, since changing formats during it would alter the
                // fragments being walked.
                Refuse(name);
                image.setName(kMissingPicture);
                QTextCursor cursor(this);
                cursor.setPosition(fragment.position());
                cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
                changes.append({cursor, image});
            }
        for (auto& [cursor, image] : changes)
            cursor.setCharFormat(image);
    }

protected:
    // Qt calls this for resources the document lacks: a readable data: picture is returned, and
    // anything else, including style sheets, is recorded and answered with an empty value.
    QVariant loadResource(int type, const QUrl& name) override
    {
        const QString text = name.toString();
        if (type == QTextDocument::ImageResource) {
            const QImage picture = DataPicture(text);
            if (!picture.isNull())
                return picture;
        }
        Refuse(text);
        return {};
    }

private:
    // Names of data: pictures already added by HoldPictures.
    QSet<QString> FHeld;
};

} // namespace

QStringList RefusedResources(const QTextDocument& document)
{
    // Only documents made by MakeRichDocument keep a refused list; any other document gives an
    // empty one.
    const auto* own = dynamic_cast<const TQRReportTextDocument*>(&document);
    return own ? own->refused : QStringList();
}

void DropOutsideAddresses(QTextDocument& document)
{
    // Returns whether anything changed, so that only changed formats are written back to the
    // document.
    const auto clean = [](QTextFormat& format) {
        bool changed = false;
        if (format.hasProperty(QTextFormat::BackgroundImageUrl)
            && !HeldAddress(format.stringProperty(QTextFormat::BackgroundImageUrl))) {
            format.clearProperty(QTextFormat::BackgroundImageUrl);
            changed = true;
        }
        if (format.hasProperty(QTextFormat::ImageName)) {
            const QString name = format.stringProperty(QTextFormat::ImageName);
            if (name != kMissingPicture && !HeldAddress(name)) {
                // A picture's name is replaced, not removed, so the picture still takes its place
                // as the crossed box.
                format.setProperty(QTextFormat::ImageName, kMissingPicture);
                changed = true;
            }
        }
        // A link within the text stays; one to anywhere else is dropped.
        if (format.hasProperty(QTextFormat::AnchorHref)
            && !format.stringProperty(QTextFormat::AnchorHref).startsWith(QLatin1Char('#'))) {
            format.clearProperty(QTextFormat::AnchorHref);
            changed = true;
        }
        return changed;
    };
    // Recursive through std::function so that it can call itself for child frames and nested
    // tables.
    const std::function<void(QTextFrame*)> frames = [&](QTextFrame* frame) {
        QTextFrameFormat format = frame->frameFormat();
        if (clean(format))
            frame->setFrameFormat(format);
        if (auto* table = qobject_cast<QTextTable*>(frame))
            for (int r = 0; r < table->rows(); ++r)
                for (int c = 0; c < table->columns(); ++c) {
                    QTextTableCell cell = table->cellAt(r, c);
                    QTextCharFormat cellFormat = cell.format();
                    // A merged cell reports the row and column where it starts; cleaning only
                    // there handles each merged cell once.
                    if (cell.row() == r && cell.column() == c && clean(cellFormat))
                        cell.setFormat(cellFormat);
                }
        for (QTextFrame* child : frame->childFrames())
            frames(child);
    };
    frames(document.rootFrame());
    // Character format changes are collected and applied after the walk, as in HoldPictures.
    QVector<std::pair<QTextCursor, QTextCharFormat>> changes;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        QTextBlockFormat blockFormat = block.blockFormat();
        if (clean(blockFormat))
            cursor.setBlockFormat(blockFormat);
        // The block's own character format (the format of an empty block's end) is cleaned
        // separately from its fragments.
        QTextCharFormat blockChars = block.charFormat();
        if (clean(blockChars))
            cursor.setBlockCharFormat(blockChars);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            if (!clean(format))
                continue;
            QTextCursor part(&document);
            part.setPosition(fragment.position());
            part.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            changes.append({part, format});
        }
    }
    for (auto& [cursor, format] : changes)
        cursor.setCharFormat(format);
}

QString RefusedResourcesMessage(const QString& controlName, const QStringList& refused)
{
    if (refused.isEmpty())
        return {};
    // Only the first refused name is quoted; the rest are not listed.
    return QStringLiteral("%1: tekst odwołuje się do plików lub adresów spoza raportu (%2); nie są wczytywane, "
                          "w miejscu obrazka widać brakujący obrazek.")
        .arg(controlName, platform::QuotedText(refused.first(), 120));
}

TQRRichSource RichSourceOf(const QString& text, bool html)
{
    // RTF is detected from the text itself, whatever the html flag says.
    if (IsRtfText(text))
        return TQRRichSource::Rtf;
    return html ? TQRRichSource::Html : TQRRichSource::Plain;
}

std::unique_ptr<QTextDocument> MakeRichDocument(const TQRRichSpec& spec)
{
    auto doc = std::make_unique<TQRReportTextDocument>();
    doc->setDocumentMargin(0);
    doc->setUndoRedoEnabled(false);
    QFont font = spec.font;
    // With hinting off, glyph advances do not depend on hinting, so measuring and every output
    // agree on line breaks.
    font.setHintingPreference(QFont::PreferNoHinting);
    doc->setDefaultFont(font);
    QTextOption option(spec.alignment);
    // WrapAtWordBoundaryOrAnywhere still breaks inside a word that is longer than the width.
    option.setWrapMode(spec.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    doc->setDefaultTextOption(option);
    // Plain text and RTF runs start from this format, so the spec's font is set on the text
    // itself, not only as the default.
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
    // Plain text inserted through insertText carries no pictures, so only HTML and RTF are walked.
    if (spec.source != TQRRichSource::Plain)
        doc->HoldPictures();
    // The layout comes once the text is in: a layout that exists while the text is read lays
    // out again at every insertion, which for a table costs time with the square of its cells.
    doc->documentLayout()->setPaintDevice(ReportPixelDevice());
    // A width of 0 or less gives -1, meaning no fixed width: lines break only where the text
    // itself breaks them.
    doc->setTextWidth(spec.width > 0 ? spec.width : -1);
    return doc;
}

namespace {

// The poll callback is not compared, so specs that differ only in it share one document.
bool SameSpec(const TQRRichSpec& a, const TQRRichSpec& b)
{
    return a.source == b.source && a.alignment == b.alignment && a.width == b.width && a.wrap == b.wrap
           && a.font == b.font && a.text == b.text;
}

// The documents made last on the GUI thread, the latest first; emptied before the application
// object goes, with which the documents' fonts go.
struct TRichCache {
    // At most this many documents are kept.
    static constexpr size_t kDocuments = 16;
    // And at most this many characters of source text in all, though the latest document is always
    // kept.
    static constexpr qsizetype kCharacters = 8 << 20;
    std::deque<std::pair<TQRRichSpec, std::shared_ptr<QTextDocument>>> entries;
    static TRichCache& Instance()
    {
        // The cache object itself is never destroyed; the post routine, run when the application
        // object goes, only clears its entries.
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
    // Without an application, or on any other thread, a new document is made each time and nothing
    // is cached.
    if (!app || QThread::currentThread() != app->thread())
        return MakeRichDocument(spec);
    auto& entries = TRichCache::Instance().entries;
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (SameSpec(it->first, spec)) {
            // A hit moves to the front, so the least recently used entries are the ones trimmed.
            auto entry = std::move(*it);
            entries.erase(it);
            entries.push_front(std::move(entry));
            return entries.front().second;
        }
    std::shared_ptr<QTextDocument> doc = MakeRichDocument(spec);
    entries.emplace_front(spec, doc);
    // The cached copy drops poll, so the caller's callback is not kept after this call.
    entries.front().first.poll = nullptr;
    qsizetype characters = 0;
    // Counting from the newest, the list is cut at the first entry past the count or character
    // limit; with entries of 5M, 2M and 3M characters the total passes 8M at index 2, so two
    // remain.
    for (size_t i = 0; i < entries.size(); ++i) {
        characters += entries[i].first.text.size();
        if (i > 0 && (i >= TRichCache::kDocuments || characters > TRichCache::kCharacters)) {
            entries.resize(i);
            break;
        }
    }
    // Shared ownership lets a document dropped from the cache live on while a caller still holds
    // it.
    return doc;
}

double RichDocumentHeight(const QTextDocument& document)
{
    return document.size().height();
}

void DrawRichDocument(QTextDocument& document, QPainter& painter, const QRectF& box, const QColor& color)
{
    painter.save();
    // The layout draws from its own origin, so the painter is moved to the box and the clip is
    // given in local coordinates.
    painter.translate(box.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, color);
    context.clip = QRectF(0, 0, box.width(), box.height());
    // The clip intersects any clip already on the painter; save and restore undo both the move and
    // the clip.
    painter.setClipRect(context.clip, Qt::IntersectClip);
    document.documentLayout()->draw(&painter, context);
    painter.restore();
}
