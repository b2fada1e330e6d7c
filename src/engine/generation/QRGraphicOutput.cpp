// Output of the printables that draw: shapes, pictures from the report or from a field,
// grids, and check boxes showing a field or an expression.
#include "engine/generation/QRControlOutput.h"
#include "engine/generation/QRDataContext.h"
#include "engine/model/QRControlKinds.h"
#include "engine/model/QRGraphicControls.h"
#include "engine/model/QRPControls.h"
#include "engine/model/QRPictureImage.h"

namespace {

void SetBox(TQRPageItem& item, const QRectF& r)
{
    item.x = float(r.x());
    item.y = float(r.y());
    item.w = float(r.width());
    item.h = float(r.height());
}

void AddLine(TQRPreparedPage& page, TQRPageItem item, const QLineF& line)
{
    item.kind = TQRPageItem::Line;
    // A line item stores its start point, with dx and dy as its width and height, which are
    // negative for a line going up or to the left.
    SetBox(item, QRectF(line.p1(), QSizeF(line.dx(), line.dy())));
    page.items.push_back(item);
}

// A line or outline item of the pen; none when the pen is clear.
TQRPageItem PenItem(quint16 bandIndex, const TPen& pen)
{
    TQRPageItem item;
    item.band = bandIndex;
    // A clear pen gives width 0, which TQRGridOutput tests so that it draws no lines.
    item.penWidth = pen.Style() == QR::psClear ? 0 : float(pen.Width());
    item.penStyle = quint8(pen.Style());
    item.color = QRRgb(pen.Color());
    return item;
}

class TQRShapeOutput : public TQRControlOutput {
public:
    TQRShapeOutput(TQRPrintable* control, TQRPreparedReport& prepared) : TQRControlOutput(control, prepared) {}
    void Emit(TQRPreparedPage& page, quint16 bandIndex, const QRectF& band, double) const override
    {
        const auto* shape = static_cast<const TQRShape*>(FControl);
        const QRectF box = BoxOn(band);
        TQRPageItem item = PenItem(bandIndex, *shape->Pen());
        QLineF lines[2];
        const int n = ShapeLines(shape->Shape(), box, lines);
        // When ShapeLines gives no lines, the shape is a single Rect item. A clear brush leaves
        // its fill at 0, and a circle is flagged Ellipse.
        if (n == 0) {
            item.kind = TQRPageItem::Rect;
            SetBox(item, box);
            item.fill = shape->Brush()->Style() == QR::bsClear ? 0 : QRRgb(shape->Brush()->Color());
            if (shape->Shape() == QR::qrsCircle)
                item.flags = TQRPageItem::Ellipse;
            page.items.push_back(item);
        }
        // The lines reuse the pen settings of the same item.
        for (int i = 0; i < n; ++i)
            AddLine(page, item, lines[i]);
        AddFrameItems(page, bandIndex, *FControl->Frame(), box);
    }
};

// A picture from the report or from a field: stretched over the box, or at its own size
// (a picture pixel to a report pixel) at the box's top left or centre, cut at the box. What prints
// is kept scaled down to the box at print resolution (or cut to it), made once for every row's
// print of the same picture, while the band is measured (between controls, a run can stop). A
// picture that cannot be read prints as a crossed box and is named in the run's warnings.
class TQRImageOutput : public TQRControlOutput {
public:
    TQRImageOutput(TQRPrintable* control, TQRPreparedReport& prepared) : TQRControlOutput(control, prepared) {}

    double Prepare(const TQRRunInfo& info) override
    {
        // Both are cleared on each row, so a row without a picture prints only the frame.
        FKey.clear();
        FProblem.clear();
        QString key = FPicture;
        if (FField) {
            const QByteArray bytes = FField().toByteArray();
            // A field-bound image prints the field's bytes, added to the prepared report. An empty
            // field gives no key, so nothing is fitted.
            key = bytes.isEmpty() ? QString() : FPrepared.AddPicture(bytes);
        }
        if (!key.isEmpty())
            Fit(key);
        // Fitting does not change the height, which comes from the base Prepare.
        return TQRControlOutput::Prepare(info);
    }

    void Emit(TQRPreparedPage& page, quint16 bandIndex, const QRectF& band, double) const override
    {
        const QRectF box = BoxOn(band);
        // A problem takes precedence, so the crossed box prints instead of the picture.
        if (!FProblem.isEmpty()) {
            Unreadable(page, bandIndex, box);
        } else if (!FKey.isEmpty()) {
            TQRPageItem item;
            item.kind = TQRPageItem::Picture;
            item.band = bandIndex;
            item.text = FKey;
            // FAt is relative to the box's top left and is moved onto the page here.
            SetBox(item, FAt.translated(box.topLeft()));
            page.items.push_back(item);
        }
        AddFrameItems(page, bandIndex, *FControl->Frame(), box);
    }

    static std::unique_ptr<TQRControlOutput> CompileImage(TQRPrintable* control, TQRDataContext&,
                                                          TQRPreparedReport& prepared, TDataSet*)
    {
        auto* image = static_cast<TQRImage*>(control);
        auto out = std::make_unique<TQRImageOutput>(control, prepared);
        // An empty design picture leaves FPicture empty, so Prepare fits nothing.
        if (!image->Picture()->IsEmpty())
            out->FPicture = prepared.AddPicture(image->Picture()->Data());
        out->FStretch = image->Stretch();
        out->FCenter = image->Center();
        return out;
    }
    static std::unique_ptr<TQRControlOutput> CompileDBImage(TQRPrintable* control, TQRDataContext& data,
                                                            TQRPreparedReport& prepared, TDataSet*)
    {
        auto* image = static_cast<TQRDBImage*>(control);
        auto out = std::make_unique<TQRImageOutput>(control, prepared);
        // A field-bound image leaves FPicture empty. Its key comes from the field on each row.
        out->FField = BindControlField(control, data, image->DataSet(), image->DataField());
        out->FStretch = image->Stretch();
        out->FCenter = image->Center();
        return out;
    }

private:
    // The picture as this print shows it: FKey and where it goes in the control's box (FAt), or
    // FProblem when it cannot be read.
    void Fit(const QString& key)
    {
        // Checked first, so an unreadable picture is never fitted.
        FProblem = FPrepared.PictureProblem(key);
        if (!FProblem.isEmpty())
            return;
        const QRectF box(0, 0, FControl->Width(), FControl->Height());
        FAt = box;
        QRect source;
        if (!FStretch) {
            // Unstretched, the picture keeps its pixel size and is cut at the box. For a 100x50
            // box and a centred 200x40 picture, natural runs x -50..150, y 5..45, and FAt becomes
            // (0,5,100,40). The source then takes (50,0,100,40), the middle of the picture.
            QRectF natural(QPointF(0, 0), QSizeF(FPrepared.PictureSize(key)));
            if (FCenter)
                natural.moveCenter(box.center());
            FAt = natural & box;
            // When the picture and the box do not overlap, FKey stays empty and nothing prints.
            if (FAt.isEmpty())
                return;
            // The source stays empty when the whole picture fits in the box.
            if (FAt != natural)
                source = FAt.translated(-natural.topLeft()).toAlignedRect();
        }
        // The copy is sized to FAt at print resolution through PrintPixels, and its key replaces
        // the original's.
        FKey = FPrepared.FitPicture(key, source, PrintPixels(FAt.size()));
        if (FKey.isEmpty())
            FProblem = FPrepared.PictureProblem(key);
    }

    // A light crossed box where the picture would be, and a warning naming the control.
    void Unreadable(TQRPreparedPage& page, quint16 bandIndex, const QRectF& box) const
    {
        // The warning is added on every Emit of an unreadable picture.
        FPrepared.AddWarning(QStringLiteral("%1: nie można wydrukować obrazka: %2.").arg(FControl->Name(), FProblem));
        TQRPageItem item;
        item.band = bandIndex;
        // A grey outline one pixel wide, whose item is reused for both diagonals.
        item.penWidth = 1;
        item.color = qRgb(160, 160, 160);
        item.kind = TQRPageItem::Rect;
        SetBox(item, box);
        page.items.push_back(item);
        AddLine(page, item, QLineF(box.topLeft(), box.bottomRight()));
        AddLine(page, item, QLineF(box.bottomLeft(), box.topRight()));
    }

    QString FKey, FProblem;
    QRectF FAt;
    QString FPicture;
    std::function<QVariant()> FField;
    bool FStretch = false;
    bool FCenter = false;
};

class TQRGridOutput : public TQRControlOutput {
public:
    TQRGridOutput(TQRPrintable* control, TQRPreparedReport& prepared) : TQRControlOutput(control, prepared) {}
    void Emit(TQRPreparedPage& page, quint16 bandIndex, const QRectF& band, double) const override
    {
        const auto* grid = static_cast<const TQRPGrid*>(FControl);
        const QRectF box = BoxOn(band);
        // Lines are drawn only for a pen that is not clear. The frame prints either way.
        if (const TQRPageItem item = PenItem(bandIndex, *grid->Pen()); item.penWidth > 0) {
            const int columns = grid->UsedColumns();
            const int rows = grid->UsedRows();
            for (int c = 0; c <= columns; ++c) {
                // The columns + 1 vertical lines divide the width evenly: a width of 90 with 3
                // columns puts lines at 0, 30, 60 and 90.
                const double x = box.left() + box.width() * c / columns;
                AddLine(page, item, QLineF(x, box.top(), x, box.bottom()));
            }
            for (int r = 0; r <= rows; ++r) {
                // The horizontal lines divide the height by rows in the same way.
                const double y = box.top() + box.height() * r / rows;
                AddLine(page, item, QLineF(box.left(), y, box.right(), y));
            }
        }
        AddFrameItems(page, bandIndex, *FControl->Frame(), box);
    }
};

// True for a Boolean true, a non-zero number and the texts T, TRUE, Y, YES, TAK and 1.
bool IsChecked(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::QString: {
        static const QStringList yes = {"T", "TRUE", "Y", "YES", "TAK", "1"};
        // Text is trimmed and uppercased first, so " yes " counts as checked.
        return yes.contains(value.toString().trimmed().toUpper());
    }
    default: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        return ok && number != 0;
    }
    }
}

class TQRCheckBoxOutput : public TQRControlOutput {
public:
    TQRCheckBoxOutput(TQRPrintable* control, TQRPreparedReport& prepared)
        : TQRControlOutput(control, prepared), FLabel(static_cast<TQRCustomLabel*>(control))
    {
        // The font is registered once, when the output is made. Its height in the prepared report
        // sizes the box and the caption line.
        FFont = prepared.AddFont(*FLabel->Font());
        FLineHeight = prepared.Font(FFont).height;
    }

    std::vector<TQRExpression*> Expressions() const override
    {
        // Only the expression check box exposes an expression.
        return FExpression ? std::vector<TQRExpression*>{FExpression.get()} : std::vector<TQRExpression*>{};
    }
    double Prepare(const TQRRunInfo&) override
    {
        // The expression is used when there is one, and the field otherwise. The value is read
        // while the band is measured, and the height is always the control's own.
        FChecked = IsChecked(FExpression ? FExpression->Value() : FField());
        return FControl->Height();
    }
    void Emit(TQRPreparedPage& page, quint16 bandIndex, const QRectF& band, double) const override
    {
        const QRectF area = BoxOn(band);
        if (!FLabel->Transparent() && FLabel->Color() != QR::clWhite)
            AddFillItem(page, bandIndex, area, FLabel->Color());
        // CheckBoxParts divides the area into the box, the tick strokes and the caption area, from
        // the line height.
        const TQRCheckBoxParts parts = CheckBoxParts(area, FLineHeight);
        TQRPageItem item;
        item.band = bandIndex;
        item.kind = TQRPageItem::Rect;
        item.penWidth = 1;
        item.color = QRRgb(FLabel->Font()->Color());
        SetBox(item, parts.box);
        page.items.push_back(item);
        if (FChecked) {
            // The tick pen is an eighth of the box height and at least 1: a box 16 high gives 2.
            item.penWidth = qMax(1.0f, float(parts.box.height() / 8));
            for (const QLineF& stroke : parts.tick)
                AddLine(page, item, stroke);
        }
        // The caption prints only when it has text and width is left for it. It is one line tall,
        // at the caption area's top.
        if (!FLabel->Caption().isEmpty() && parts.caption.width() > 0) {
            TQRPageItem text;
            text.band = bandIndex;
            text.kind = TQRPageItem::Text;
            text.font = quint16(FFont);
            text.color = item.color;
            text.text = FLabel->Caption();
            SetBox(text, QRectF(parts.caption.topLeft(), QSizeF(parts.caption.width(), FLineHeight)));
            page.items.push_back(text);
        }
        AddFrameItems(page, bandIndex, *FControl->Frame(), area);
    }

    static std::unique_ptr<TQRControlOutput> CompileField(TQRPrintable* control, TQRDataContext& data,
                                                          TQRPreparedReport& prepared, TDataSet*)
    {
        auto* box = static_cast<TQRPCheckBox*>(control);
        auto out = std::make_unique<TQRCheckBoxOutput>(control, prepared);
        out->FField = BindControlField(control, data, box->DataSet(), box->DataField());
        return out;
    }
    static std::unique_ptr<TQRControlOutput> CompileExpression(TQRPrintable* control, TQRDataContext& data,
                                                               TQRPreparedReport& prepared, TDataSet* scope)
    {
        auto* box = static_cast<TQRPExprCheckbox*>(control);
        auto out = std::make_unique<TQRCheckBoxOutput>(control, prepared);
        // The expression is bound with the band's scope data set, unlike the field version.
        out->FExpression = BindControlExpression(control, data, scope, box->Expression());
        return out;
    }

private:
    TQRCustomLabel* FLabel;
    int FFont = 0;
    double FLineHeight = 0;
    std::function<QVariant()> FField;
    std::unique_ptr<TQRExpression> FExpression;
    bool FChecked = false;
};

} // namespace

void RegisterGraphicOutputs()
{
    // Compilers are keyed by each control's meta-object, so compiling a band gives these controls
    // their outputs. Shapes and grids bind no data, so the generic CompileOutput makes theirs.
    TQRControlKinds& kinds = TQRControlKinds::Instance();
    kinds.SetOutputCompiler(&TQRShape::staticMetaObject, CompileOutput<TQRShapeOutput>);
    kinds.SetOutputCompiler(&TQRImage::staticMetaObject, TQRImageOutput::CompileImage);
    kinds.SetOutputCompiler(&TQRDBImage::staticMetaObject, TQRImageOutput::CompileDBImage);
    kinds.SetOutputCompiler(&TQRPGrid::staticMetaObject, CompileOutput<TQRGridOutput>);
    kinds.SetOutputCompiler(&TQRPCheckBox::staticMetaObject, TQRCheckBoxOutput::CompileField);
    kinds.SetOutputCompiler(&TQRPExprCheckbox::staticMetaObject, TQRCheckBoxOutput::CompileExpression);
}
