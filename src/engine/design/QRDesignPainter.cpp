/*
 * Draws each kind of report control in the designer from its own properties, and puts those
 * painters into the control-kind table keyed by meta-object. Each painter draws in the control's
 * own coordinates (its LogicalRect). It usually fills the background, draws the content, and ends
 * with the frame or a light design outline so an empty control can still be found. Text passes
 * through ShownText so only what the box can show is laid out. Pictures go through one
 * process-wide cache keyed by the picture's key, so each is measured once and each scaled part
 * decoded once. As casts the control to the class a painter was registered for.
 */
#include "engine/design/QRDesignPainter.h"
#include "engine/text/QRRichResources.h"
#include "engine/design/QRDesignText.h"
#include "engine/model/QRControlKinds.h"
#include "engine/model/QRBands.h"
#include "engine/model/QRGraphicControls.h"
#include "engine/model/QRPControls.h"
#include "engine/model/QRPictureImage.h"
#include "engine/model/QuickRep.h"
#include "engine/text/QRRichDocument.h"
#include <QMetaEnum>
#include <QPaintDevice>
#include <QPainter>
#include <QCache>
#include <QTextDocument>

namespace {

// Fixed greys. The first is for the design outline, the second for page margins and column lines,
// and the third for band names, placeholders, unreadable-picture crosses and the plain frame of
// other controls.
const QColor kOutlineColor(192, 192, 192);
const QColor kMarginColor(160, 160, 160);
const QColor kBandNameColor(128, 128, 128);

// The font at the size it prints: report pixels are 96 per inch.
QFont DeviceFont(const TFont& font, const QPainter& painter)
{
    QFont f = font.ToQFont();
    // Unhinted, so that text keeps its printed width at every zoom.
    f.setHintingPreference(QFont::PreferNoHinting);
    // The logical DPI of the painter's device, or 96 when the painter has no device.
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    // Scaling the point size by 96/dpi makes text take the same device pixels as at 96 dpi; e.g. a
    // 10 pt font on a 120 dpi device becomes 8 pt.
    if (dpi != 96)
        f.setPointSizeF(f.pointSizeF() * 96.0 / dpi);
    return f;
}

QBrush BrushOf(const TBrush& brush)
{
    // Indexed by the numeric value of TBrush's style, so the order follows that enumeration; a
    // value outside the table falls back to a solid fill.
    static constexpr Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,         Qt::HorPattern,
                                                Qt::VerPattern,   Qt::FDiagPattern,    Qt::BDiagPattern,
                                                Qt::CrossPattern, Qt::DiagCrossPattern};
    const int i = int(brush.Style());
    const Qt::BrushStyle style = i >= 0 && i < int(std::size(styles)) ? styles[i] : Qt::SolidPattern;
    return QBrush(ColorToQColor(brush.Color()), style);
}

QPen PenOf(TColor color, int width, QR::TPenStyle style)
{
    // A zero or negative width is raised to one pixel; square caps extend each line end by half
    // the width.
    return QPen(ColorToQColor(color), qMax(1, width), ToQtPenStyle(style), Qt::SquareCap, Qt::MiterJoin);
}

// The area inside which a line of `width` pixels stays whole within the control.
QRectF InnerRect(const TQRControl& w, int width)
{
    // Qt centres a stroke on its path, so half the width is kept inside each edge; e.g. width 3 on
    // a 100x20 control gives (1.5, 1.5, 97, 17). A width below 1 counts as 1.
    const double half = qMax(1, width) / 2.0;
    return QRectF(half, half, w.Width() - 2 * half, w.Height() - 2 * half);
}

// The light outline that lets an empty control be found and grabbed.
void DrawOutline(const TQRControl& w, QPainter& p, Qt::PenStyle style)
{
    p.setPen(QPen(kOutlineColor, 1, style));
    p.setBrush(Qt::NoBrush);
    // The half-pixel offset puts a 1-pixel line on whole pixels and keeps the right and bottom
    // edges inside the control.
    p.drawRect(QRectF(0.5, 0.5, w.Width() - 1, w.Height() - 1));
}

void DrawFrame(const TQRControl& w, const TQRFrame& frame, QPainter& p, const QRectF* area = nullptr)
{
    QLineF lines[4];
    // FrameLines fills up to four lines for the sides the frame shows and returns how many. The
    // report passes its margins rectangle here, so its frame follows the page margins.
    const int n = FrameLines(frame, area ? *area : InnerRect(w, frame.Width()), lines);
    // A clear pen style draws nothing even when sides are set.
    if (n == 0 || frame.Style() == QR::psClear)
        return;
    p.setPen(PenOf(frame.Color(), frame.Width(), frame.Style()));
    p.drawLines(lines, n);
}

// The frame when one is set, else the design outline.
void DrawFrameOrOutline(const TQRControl& w, const TQRFrame& frame, QPainter& p)
{
    if (frame.AnyFrame())
        DrawFrame(w, frame, p);
    else
        DrawOutline(w, p, Qt::DotLine);
}

Qt::Alignment AlignmentOf(QR::TAlignment alignment)
{
    // Every alignment other than right and centre, left justify included, maps to left.
    switch (alignment) {
    case QR::taRightJustify: return Qt::AlignRight;
    case QR::taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

void DrawText(const TQRControl& w, QPainter& p, const TFont& font, QR::TAlignment alignment, bool wordWrap,
              const QString& text)
{
    if (text.isEmpty())
        return;
    p.setFont(DeviceFont(font, p));
    p.setPen(ColorToQColor(font.Color()));
    const int align = int(AlignmentOf(alignment));
    // Text always starts at the top of the box; the caller decides whether it wraps.
    const int flags = align | Qt::AlignTop | (wordWrap ? Qt::TextWordWrap : 0);
    // Only what the control's area can show is laid out.
    const QRect area = w.LogicalRect();
    // ShownText gets the same alignment, so an unbroken line that is cut keeps the part the
    // alignment shows.
    p.drawText(area, flags, ShownText(text, area.width(), area.height(), ReportLineHeight(font), wordWrap, align));
}

void PaintLabel(TQRCustomLabel& label, QPainter& p)
{
    // A transparent label leaves whatever is beneath it visible.
    if (!label.Transparent())
        p.fillRect(label.LogicalRect(), ColorToQColor(label.Color()));
    // An auto-sized text prints unbroken.
    DrawText(label, p, *label.Font(), label.Alignment(), label.WordWrap() && !label.AutoSize(), DesignText(label));
    DrawFrameOrOutline(label, *label.Frame(), p);
}

// Formatted text laid out as generation lays it out, drawn over the control's area.
void DrawRichText(const TQRControl& w, QPainter& p, const QString& text, TQRRichSource source, const TFont& font,
                  QR::TAlignment alignment, bool wrap)
{
    if (text.isEmpty())
        return;
    // The spec describes the layout; RichDocument builds the document from it at the control's
    // width.
    TQRRichSpec spec;
    // Plain text is laid out only as far as it can show.
    spec.text = source == TQRRichSource::Plain
                    ? ShownText(text, w.Width(), w.Height(), ReportLineHeight(font), wrap, int(AlignmentOf(alignment)))
                    : text;
    spec.source = source;
    spec.font = font.ToQFont();
    spec.alignment = AlignmentOf(alignment);
    spec.width = w.Width();
    spec.wrap = wrap;
    const std::shared_ptr<QTextDocument> doc = RichDocument(spec);
    DrawRichDocument(*doc, p, w.LogicalRect(), ColorToQColor(font.Color()));
    // What the text names outside the report is not loaded: said once, over the control.
    const QString refused = RefusedResourcesMessage(w.Name(), RefusedResources(*doc));
    // The note is set in small red type at the bottom left. The painter's state is saved and
    // restored, so the caller's pen and font stay as they were.
    if (!refused.isEmpty()) {
        p.save();
        QFont note = p.font();
        note.setPointSize(7);
        p.setFont(note);
        p.setPen(Qt::red);
        p.drawText(w.LogicalRect().adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, refused);
        p.restore();
    }
}

void PaintRichText(TQRRichText& rich, QPainter& p)
{
    // A rich text always fills its background; it has no transparent case here.
    p.fillRect(rich.LogicalRect(), ColorToQColor(rich.Color()));
    // A database rich text with no lines of its own shows its field's name, or the control's name
    // when no field is set, as plain wrapped text.
    if (qobject_cast<TQRDBRichText*>(&rich) && rich.Lines().isEmpty()) {
        const QString field = static_cast<TQRDBRichText&>(rich).DataField();
        DrawText(rich, p, *rich.Font(), rich.Alignment(), true, field.isEmpty() ? rich.Name() : field);
    } else {
        const QString text = rich.Lines().join(QLatin1Char('\n'));
        // RichSourceOf judges from the joined lines how they are to be read; this call passes
        // false, while the HTML label passes true.
        DrawRichText(rich, p, text, RichSourceOf(text, false), *rich.Font(), rich.Alignment(), true);
    }
    DrawFrameOrOutline(rich, *rich.Frame(), p);
}

void PaintHtmlLabel(TQRHTMLLabel& label, QPainter& p)
{
    if (!label.Transparent())
        p.fillRect(label.LogicalRect(), ColorToQColor(label.Color()));
    const QString html = label.ShownHtml();
    DrawRichText(label, p, html, RichSourceOf(html, true), *label.Font(), label.Alignment(),
                 label.WordWrap() && !label.AutoSize());
    DrawFrameOrOutline(label, *label.Frame(), p);
}

// An empty box and the check box's field, expression or caption beside it.
void PaintCheckBox(TQRCustomLabel& box, QPainter& p)
{
    if (!box.Transparent())
        p.fillRect(box.LogicalRect(), ColorToQColor(box.Color()));
    // CheckBoxParts splits the control's rectangle into the square and the caption area, sized
    // from the font's line height.
    const TQRCheckBoxParts parts = CheckBoxParts(box.LogicalRect(), ReportLineHeight(*box.Font()));
    // The square is outlined in the font's colour and never filled: the designer shows no checked
    // state.
    p.setPen(QPen(ColorToQColor(box.Font()->Color()), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(parts.box);
    const QString text = DesignText(box);
    if (!text.isEmpty()) {
        p.setFont(DeviceFont(*box.Font(), p));
        // The caption is drawn left-aligned and unwrapped, cut to the caption area.
        p.drawText(parts.caption, Qt::AlignLeft | Qt::AlignTop,
                   ShownText(text, parts.caption.width(), parts.caption.height(), ReportLineHeight(*box.Font()), false,
                             Qt::AlignLeft));
    }
    DrawFrameOrOutline(box, *box.Frame(), p);
}

void PaintShape(TQRShape& shape, QPainter& p)
{
    const TPen& pen = *shape.Pen();
    const bool noPen = pen.Style() == QR::psClear;
    p.setPen(noPen ? QPen(Qt::NoPen) : PenOf(pen.Color(), pen.Width(), pen.Style()));
    // Without a pen the box still takes InnerRect's minimum width of 1, so a half-pixel inset
    // remains.
    const QRectF box = InnerRect(shape, noPen ? 0 : pen.Width());
    QLineF lines[2];
    // ShapeLines returns the lines of a line shape; for 0 the shape is filled instead, as an
    // ellipse for a circle and as a rectangle otherwise.
    const int n = ShapeLines(shape.Shape(), box, lines);
    if (n > 0) {
        if (!noPen)
            p.drawLines(lines, n);
    } else {
        p.setBrush(BrushOf(*shape.Brush()));
        if (shape.Shape() == QR::qrsCircle)
            p.drawEllipse(box);
        else
            p.drawRect(box);
        // The brush is reset so later drawing with this painter is unfilled.
        p.setBrush(Qt::NoBrush);
    }
    // A shape shows by itself, so it draws only a frame that is set and never the design outline.
    if (shape.Frame()->AnyFrame())
        DrawFrame(shape, *shape.Frame(), p);
}

// What the designer knows of a picture, kept by its bytes' hash: whether it can be read and how
// large it is, and the parts it shows scaled to the size they print at, each decoded once.
class TDesignPictures {
public:
    static TDesignPictures& Instance()
    {
        // One instance for the whole process, created on first use.
        static TDesignPictures pictures;
        return pictures;
    }
    // `key` stands for the picture's bytes: `data` is examined only when the key is not yet
    // cached.
    TQRPictureInfo Info(const QByteArray& data, const QString& key)
    {
        if (const TQRPictureInfo* known = FInfos.object(key))
            return *known;
        const TQRPictureInfo info = PictureInfo(data);
        FInfos.insert(key, new TQRPictureInfo(info));
        return info;
    }
    // Callers pass an empty source rectangle when the whole picture is wanted.
    QImage Fitted(const QByteArray& data, const QString& key, const QRect& source, const QSize& target)
    {
        // Combines the picture key, the source rectangle and the target size, so each cut and size
        // is decoded once; e.g. key "k", source (0,0,10x20) and target 40x80 give
        // "k/0,0,10x20/40x80".
        const QString fitted = QStringLiteral("%1/%2,%3,%4x%5/%6x%7")
                                   .arg(key)
                                   .arg(source.x())
                                   .arg(source.y())
                                   .arg(source.width())
                                   .arg(source.height())
                                   .arg(target.width())
                                   .arg(target.height());
        if (const QImage* known = FImages.object(fitted))
            return *known;
        const QImage image = ScaledPicture(data, source, target);
        // The cost is the image's size in KB plus one, capped to fit an int, against FImages'
        // total of 128*1024 KB. QCache owns the copy and may evict older images, or drop at once
        // one that exceeds the limit. The returned image stays valid either way.
        FImages.insert(fitted, new QImage(image), int(std::min<qint64>(image.sizeInBytes() / 1024 + 1, 1 << 30)));
        return image;
    }

private:
    // Up to 1000 entries, each counted at QCache's default cost of 1.
    QCache<QString, TQRPictureInfo> FInfos{1000};
    QCache<QString, QImage> FImages{128 * 1024}; // KB
};

// A picture that cannot be read: a light crossed box with the control's name and the reason.
void PaintUnreadable(const TQRControl& w, QPainter& p, const QString& problem)
{
    // Half-pixel inset so the diagonals stay inside the control.
    const QRectF box(0.5, 0.5, w.Width() - 1, w.Height() - 1);
    p.setPen(QPen(kBandNameColor, 1));
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.bottomLeft(), box.topRight());
    QFont font = p.font();
    font.setPointSize(7);
    p.setFont(font);
    p.setPen(Qt::red);
    // Centred, wrapped text as "name: problem".
    p.drawText(w.LogicalRect().adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap,
               QStringLiteral("%1: %2").arg(w.Name(), problem));
}

void PaintImage(TQRImage& image, QPainter& p)
{
    // A control that is not transparent is filled white, not with a control colour.
    if (!image.Transparent())
        p.fillRect(image.LogicalRect(), Qt::white);
    const TPicture& picture = *image.Picture();
    if (!picture.IsEmpty()) {
        const QByteArray data = picture.Data();
        const QString key = picture.Key();
        TDesignPictures& pictures = TDesignPictures::Instance();
        const TQRPictureInfo info = pictures.Info(data, key);
        const QRectF area(image.LogicalRect());
        // An unreadable picture shows its problem in place of the image.
        if (!info.Readable()) {
            PaintUnreadable(image, p, info.problem);
        } else if (image.Stretch()) {
            // Stretched: the whole picture scaled to PrintPixels of the control's size.
            p.drawImage(area, pictures.Fitted(data, key, {}, PrintPixels(area.size())));
        } else {
            // At its own size, cut at the control's edges, as it prints.
            QRectF natural(QPointF(0, 0), QSizeF(info.size));
            // A centred picture may stick out on every side; otherwise it sits at the top left.
            if (image.Center())
                natural.moveCenter(area.center());
            const QRectF at = natural & area;
            if (!at.isEmpty()) {
                // When the whole picture shows, an empty source asks for all of it. Otherwise the
                // visible part is moved into the picture's own coordinates. E.g. a 200x100 picture
                // centred in a 100x100 control lies at (-50,0), so it shows source (50,0,100,100).
                const QRect source = at == natural ? QRect() : at.translated(-natural.topLeft()).toAlignedRect();
                p.drawImage(at, pictures.Fitted(data, key, source, PrintPixels(at.size())));
            }
        }
    }
    DrawFrameOrOutline(image, *image.Frame(), p);
}

// Placeholder of a control whose content comes from data: its source's name, centred.
void PaintPlaceholder(TQRPrintable& control, QPainter& p, const QString& text)
{
    p.setPen(kBandNameColor);
    p.drawText(control.LogicalRect(), Qt::AlignCenter | Qt::TextWordWrap, text);
    DrawFrameOrOutline(control, *control.Frame(), p);
}

void PaintGrid(TQRPGrid& grid, QPainter& p)
{
    const TPen& pen = *grid.Pen();
    // A clear pen hides the grid lines, but the frame or outline is still drawn.
    if (pen.Style() != QR::psClear) {
        p.setPen(PenOf(pen.Color(), pen.Width(), pen.Style()));
        const QRectF box = InnerRect(grid, pen.Width());
        const int columns = grid.UsedColumns();
        const int rows = grid.UsedRows();
        // columns+1 vertical lines split the inner box evenly, both outer edges included; e.g. 3
        // columns across a box 90 wide fall at 0, 30, 60 and 90 from its left.
        for (int c = 0; c <= columns; ++c) {
            const double x = box.left() + box.width() * c / columns;
            p.drawLine(QLineF(x, box.top(), x, box.bottom()));
        }
        for (int r = 0; r <= rows; ++r) {
            const double y = box.top() + box.height() * r / rows;
            p.drawLine(QLineF(box.left(), y, box.right(), y));
        }
    }
    DrawFrameOrOutline(grid, *grid.Frame(), p);
}

void PaintBand(TQRCustomBand& band, QPainter& p)
{
    if (!band.TransparentBand())
        p.fillRect(band.LogicalRect(), ColorToQColor(band.Color()));
    // Bands get a dashed outline, unlike the dotted outline of controls, and always get it, frame
    // or not.
    DrawOutline(band, p, Qt::DashLine);
    QFont font = p.font();
    font.setPointSize(7);
    p.setFont(font);
    p.setPen(kBandNameColor);
    // The band type's enumeration name, in small grey type at the bottom left.
    p.drawText(band.LogicalRect().adjusted(3, 0, -3, -2), Qt::AlignLeft | Qt::AlignBottom, EnumKey(band.BandType()));
    DrawFrame(band, *band.Frame(), p);
}

void PaintReport(TQuickRep& report, QPainter& p)
{
    p.fillRect(report.LogicalRect(), Qt::white);
    const TQRPage& page = *report.Page();
    // Margins are kept in millimetres and converted with kPixelsPerMM; the rectangle is the
    // printable area inside them.
    const QRectF margins(page.LeftMargin() * kPixelsPerMM, page.TopMargin() * kPixelsPerMM,
                         report.Width() - (page.LeftMargin() + page.RightMargin()) * kPixelsPerMM,
                         report.Height() - (page.TopMargin() + page.BottomMargin()) * kPixelsPerMM);
    p.setPen(QPen(kMarginColor, 1, Qt::DotLine));
    p.drawRect(margins);
    // The columns' edges, where generation puts the column bands.
    const int columns = page.UsedColumns();
    const double space = page.ColumnSpace() * kPixelsPerMM;
    // E.g. margins 190 px wide, 2 columns and 10 px between them: each column is (190-10)/2 = 90
    // px, the first ending 90 px from the margin's left and the second starting at 100.
    const double width = (margins.width() - (columns - 1) * space) / columns;
    for (int c = 1; c < columns; ++c) {
        const double right = margins.left() + c * width + (c - 1) * space;
        p.drawLine(QPointF(right, margins.top()), QPointF(right, margins.bottom()));
        // With no space between columns a single line marks each edge.
        if (space > 0)
            p.drawLine(QPointF(right + space, margins.top()), QPointF(right + space, margins.bottom()));
    }
    // The report's frame follows the margins, not the control's edges.
    DrawFrame(report, *report.Frame(), p, &margins);
}

// Any other control: its caption, if it has one, inside a plain frame.
void PaintOther(TQRControl& control, QPainter& p)
{
    // Found through Qt's meta-object properties, so any control class with Caption and Font
    // properties shows them without a painter of its own.
    const QMetaObject* meta = control.metaObject();
    if (const int i = meta->indexOfProperty("Caption"); i >= 0) {
        // The font applies only when the Font property holds a TFont object; otherwise the
        // painter's current font is used.
        if (const int f = meta->indexOfProperty("Font"); f >= 0)
            if (auto* font = qobject_cast<TFont*>(meta->property(f).read(&control).value<QObject*>()))
                p.setFont(DeviceFont(*font, p));
        p.setPen(Qt::black);
        p.drawText(control.LogicalRect(), Qt::AlignCenter, meta->property(i).read(&control).toString());
    }
    // A plain grey frame is always drawn; no frame properties are read.
    p.setPen(QPen(kBandNameColor, 1));
    p.drawRect(QRectF(0.5, 0.5, control.Width() - 1, control.Height() - 1));
}

// Adapts a painter of class T to the table's painter type; the table only calls it for T.
template <class T, void (*Paint)(T&, QPainter&)>
void As(TQRControl& control, QPainter& painter)
{
    // No runtime check is made, so each registration must pair a meta-object with a class derived
    // from T.
    Paint(static_cast<T&>(control), painter);
}

void PaintDBImage(TQRDBImage& image, QPainter& p)
{
    // The field's name, or the control's name when no field is set.
    PaintPlaceholder(image, p, image.DataField().isEmpty() ? image.Name() : image.DataField());
}

void PaintNamed(TQRPrintable& control, QPainter& p)
{
    // A printable shows its own name.
    PaintPlaceholder(control, p, control.Name());
}

} // namespace

void RegisterDesignPainters()
{
    TQRControlKinds& kinds = TQRControlKinds::Instance();
    kinds.SetDesignPainter(&TQRCustomLabel::staticMetaObject, As<TQRCustomLabel, PaintLabel>);
    kinds.SetDesignPainter(&TQRShape::staticMetaObject, As<TQRShape, PaintShape>);
    kinds.SetDesignPainter(&TQRImage::staticMetaObject, As<TQRImage, PaintImage>);
    kinds.SetDesignPainter(&TQRRichText::staticMetaObject, As<TQRRichText, PaintRichText>);
    kinds.SetDesignPainter(&TQRHTMLLabel::staticMetaObject, As<TQRHTMLLabel, PaintHtmlLabel>);
    // Both check box kinds use the TQRCustomLabel adapter, since PaintCheckBox takes that type.
    kinds.SetDesignPainter(&TQRPCheckBox::staticMetaObject, As<TQRCustomLabel, PaintCheckBox>);
    kinds.SetDesignPainter(&TQRPExprCheckbox::staticMetaObject, As<TQRCustomLabel, PaintCheckBox>);
    kinds.SetDesignPainter(&TQRDBImage::staticMetaObject, As<TQRDBImage, PaintDBImage>);
    kinds.SetDesignPainter(&TQRPGrid::staticMetaObject, As<TQRPGrid, PaintGrid>);
    kinds.SetDesignPainter(&TQRPrintable::staticMetaObject, As<TQRPrintable, PaintNamed>);
    kinds.SetDesignPainter(&TQRCustomBand::staticMetaObject, As<TQRCustomBand, PaintBand>);
    kinds.SetDesignPainter(&TQuickRep::staticMetaObject, As<TQuickRep, PaintReport>);
    // PaintOther already has the table's signature, so it needs no As adapter.
    kinds.SetDesignPainter(&TQRControl::staticMetaObject, PaintOther);
}
