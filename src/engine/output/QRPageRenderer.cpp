/*
 * Draws the items of a prepared page onto a QPainter. Report pixels are scaled by a fixed factor
 * in the coordinates themselves, not through the painter's transform. Text fonts are built once
 * per font index for the painter's device and kept in FFonts. The drawing loop tracks the
 * painter's current font and pen colour to skip repeated settings, and forgets them whenever
 * another kind of item changes the pen. Recorded drawings and rich text are instead scaled by the
 * painter.
 */
#include "engine/output/QRPageRenderer.h"
#include "engine/model/QRGraphics.h"
#include <QPaintDevice>
#include <QPainter>
#include <QPicture>
#include <QTextDocument>

TQRPageRenderer::TQRPageRenderer(const TQRPreparedReport& report, QPainter& painter, double scale)
    : FReport(report), FPainter(painter), FScale(scale)
{
}

const TQRPageRenderer::DeviceFont& TQRPageRenderer::FontFor(int index)
{
    // Slots are filled on first use. Because each DeviceFont sits behind a unique_ptr, it keeps
    // its address when the vector grows, so returned references stay valid.
    if (index >= static_cast<int>(FFonts.size()))
        FFonts.resize(index + 1);
    std::unique_ptr<DeviceFont>& slot = FFonts[index];
    if (!slot) {
        // A report pixel becomes FScale device pixels; the font grows with it.
        const TQRFontSpec& spec = FReport.Font(index);
        QFont f = spec.ToQFont();
        const int dpi = FPainter.device() ? FPainter.device()->logicalDpiY() : 96;
        // Example: 10 pt at scale 6.25 on a 600 dpi device gives 10 * 6.25 * 96 / 600 = 10 pt,
        // about 83 device pixels, which is 13.3 report pixels times 6.25. A 96 dpi screen at scale
        // 2 gives 20 pt.
        f.setPointSizeF(spec.pointSize * FScale * 96.0 / dpi);
        const QFontMetricsF fm(f, FPainter.device());
        slot = std::make_unique<DeviceFont>(DeviceFont{f, fm, 0});
        slot->ascent = fm.ascent();
    }
    return *slot;
}

namespace {

// Thin lines stay one device pixel wide when zoomed out.
QPen LinePen(const TQRPageItem& item, double scale)
{
    const double width = item.penWidth * scale;
    // Width 0 is Qt's cosmetic pen, one device pixel wide at any scale. For example, 0.5 report
    // pixels at scale 1 gives 0.
    return QPen(QColor::fromRgb(item.color), width < 1 ? 0 : width, ToQtPenStyle(QR::TPenStyle(item.penStyle)));
}

} // namespace

void DrawRecordedPicture(QPainter& painter, const QByteArray& data, const QPointF& at, double scale)
{
    if (data.isEmpty())
        return;
    QPicture picture;
    picture.setData(data.constData(), uint(data.size()));
    // Played back, a picture grows by the device's resolution over its own (a PDF writer's 600
    // against 96); `scale` holds that already.
    const QPaintDevice* device = painter.device();
    // Example: a picture recorded at 96 dpi, a PDF device at 600 dpi and scale 6.25 give dx = 6.25
    // and a painter scale of 1. Playback's own growth then supplies the 6.25.
    const double dx = device ? double(device->logicalDpiX()) / picture.logicalDpiX() : 1;
    const double dy = device ? double(device->logicalDpiY()) / picture.logicalDpiY() : 1;
    painter.save();
    painter.translate(at);
    painter.scale(scale / dx, scale / dy);
    painter.drawPicture(0, 0, picture);
    painter.restore();
}

void TQRPageRenderer::DrawPage(const TQRPreparedPage& page)
{
    // Coordinates are scaled here rather than by the painter, so that text keeps the
    // device's own glyph metrics.
    const double k = FScale;
    // Saved and restored around the whole page, so the caller's pen, brush and font come back
    // afterwards.
    FPainter.save();
    int currentFont = -1;
    QRgb currentColor = 0;
    bool colorSet = false;
    // Items are drawn in their stored order, so later items paint over earlier ones.
    for (const TQRPageItem& item : page.items) {
        const QRectF rect(item.x * k, item.y * k, item.w * k, item.h * k);
        switch (item.kind) {
        case TQRPageItem::Text: {
            const DeviceFont& df = FontFor(item.font);
            if (item.font != currentFont) {
                FPainter.setFont(df.font);
                currentFont = item.font;
            }
            if (!colorSet || item.color != currentColor) {
                FPainter.setPen(QColor::fromRgb(item.color));
                currentColor = item.color;
                colorSet = true;
            }
            const QString text = FReport.ItemText(item);
            double x = rect.x();
            if (item.flags & (TQRPageItem::AlignRight | TQRPageItem::AlignCenter)) {
                const double width = df.metrics.horizontalAdvance(text);
                // Example: a box at x 100 that is 200 wide, holding text 50 wide, starts
                // right-aligned text at 250 and centred text at 175.
                x = (item.flags & TQRPageItem::AlignRight) ? rect.right() - width
                                                           : rect.x() + (rect.width() - width) / 2;
            }
            // drawText expects the baseline, so the ascent measured on the device is added to the
            // top of the box.
            FPainter.drawText(QPointF(x, rect.y() + df.ascent), text);
            break;
        }
        case TQRPageItem::Line:
            FPainter.setPen(LinePen(item, k));
            FPainter.drawLine(rect.topLeft(), rect.bottomRight());
            // The line pen replaced the text colour, so the next text item must set its pen again.
            colorSet = false;
            break;
        case TQRPageItem::Rect:
            FPainter.setPen(item.penWidth > 0 ? LinePen(item, k) : QPen(Qt::NoPen));
            // A fill with alpha 0 leaves the inside unpainted. The brush is reset afterwards so no
            // later item inherits it.
            FPainter.setBrush(qAlpha(item.fill) ? QBrush(QColor::fromRgba(item.fill)) : QBrush(Qt::NoBrush));
            if (item.flags & TQRPageItem::Ellipse)
                FPainter.drawEllipse(rect);
            else
                FPainter.drawRect(rect);
            FPainter.setBrush(Qt::NoBrush);
            colorSet = false;
            break;
        case TQRPageItem::Picture: {
            const QImage image = FReport.Picture(item.text);
            if (!image.isNull())
                FPainter.drawImage(rect, image, item.sw > 0 && item.sh > 0 ? item.SourceRect() : QRectF(image.rect()));
            break;
        }
        case TQRPageItem::Drawing:
            DrawRecordedPicture(FPainter, FReport.PictureData(item.text), rect.topLeft(), k);
            // The remembered font and colour are cleared, so the next text item sets both again.
            currentFont = -1;
            colorSet = false;
            break;
        case TQRPageItem::Rich: {
            // Laid out in report pixels like the designer's view, then scaled as a whole.
            const std::shared_ptr<QTextDocument> doc = RichDocument(FReport.RichSpecOf(item));
            FPainter.save();
            // Scaling the painter by k lets Box() stay in report pixels.
            FPainter.scale(k, k);
            DrawRichDocument(*doc, FPainter, item.Box(), QColor::fromRgb(item.color));
            FPainter.restore();
            currentFont = -1;
            colorSet = false;
            break;
        }
        // Value items are not drawn.
        case TQRPageItem::Value: break;
        }
    }
    FPainter.restore();
}
