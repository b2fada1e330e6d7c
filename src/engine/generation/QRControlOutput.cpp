/*
 * Helpers shared by the control outputs: they turn frames and fills into prepared-page items, and
 * bind a control's expressions and fields with errors that name the control. Compile looks up the
 * output compiler registered for the control's class and lets it build the output. Before the
 * first lookup, it registers every family's compilers once. The base Prepare and BoxOn use the
 * control's design geometry as it stands.
 */
#include "engine/generation/QRControlOutput.h"
#include "engine/generation/QRDataContext.h"
#include "engine/model/QRControlKinds.h"
#include "engine/model/QRPrintables.h"
#include "platform/QuotedText.h"

// Packs the colour the way QColor::rgba does, with alpha in the high byte.
quint32 QRRgb(TColor color)
{
    return ColorToQColor(color).rgba();
}

QString ControlErrorPrefix(const TQRPrintable* control)
{
    // An unnamed control is named by its class, so a message never starts with an empty prefix.
    return control->Name().isEmpty() ? QString::fromLatin1(control->metaObject()->className()) : control->Name();
}

void AddFrameItems(TQRPreparedPage& page, quint16 band, const TQRFrame& frame, const QRectF& r)
{
    if (!frame.AnyFrame())
        return;
    QLineF lines[4];
    // FrameLines fills at most four lines and returns how many it filled. Each becomes a Line item
    // starting at its first point, with w and h as the signed offset to its end.
    const int n = FrameLines(frame, r, lines);
    for (int i = 0; i < n; ++i) {
        TQRPageItem item;
        item.kind = TQRPageItem::Line;
        item.band = band;
        item.x = float(lines[i].x1());
        item.y = float(lines[i].y1());
        item.w = float(lines[i].dx());
        item.h = float(lines[i].dy());
        item.penWidth = float(frame.Width());
        item.penStyle = quint8(frame.Style());
        item.color = QRRgb(frame.Color());
        page.items.push_back(item);
    }
}

void AddFillItem(TQRPreparedPage& page, quint16 band, const QRectF& r, TColor color)
{
    TQRPageItem fill;
    fill.kind = TQRPageItem::Rect;
    fill.band = band;
    fill.fill = QRRgb(color);
    fill.x = float(r.x());
    fill.y = float(r.y());
    fill.w = float(r.width());
    fill.h = float(r.height());
    page.items.push_back(fill);
}

std::unique_ptr<TQRExpression> BindControlExpression(TQRPrintable* control, TQRDataContext& data, TDataSet* scope,
                                                     const QString& text)
{
    try {
        // The scope is set before the expression is built, so names resolved without a prefix
        // search that data set first; it stays set after this call.
        data.SetScope(scope);
        return std::make_unique<TQRExpression>(text, data);
    } catch (const EQRError& e) {
        // Rethrown with the control's prefix, the quoted expression text and the original message.
        throw EQRError(QStringLiteral("%1: błąd w wyrażeniu \"%2\": %3")
                           .arg(ControlErrorPrefix(control), platform::QuotedText(text), e.Message()));
    }
}

std::function<QVariant()> BindControlField(TQRPrintable* control, TQRDataContext& data, TDataSet* dataSet,
                                           const QString& field)
{
    if (!dataSet)
        throw EQRError(QStringLiteral("%1: nie wskazano zbioru danych").arg(ControlErrorPrefix(control)));
    try {
        return data.FieldGetter(dataSet, field);
    } catch (const EQRError& e) {
        throw EQRError(ControlErrorPrefix(control) + QStringLiteral(": ") + e.Message());
    }
}

TQRControlOutput::~TQRControlOutput() = default;

std::unique_ptr<TQRControlOutput> TQRControlOutput::Compile(TQRPrintable* control, TQRDataContext& data,
                                                            TQRPreparedReport& prepared, TDataSet* scope)
{
    // The function-local static runs RegisterOutputCompilers once, on the first Compile, before
    // any lookup; later calls skip it.
    static const bool registered = (RegisterOutputCompilers(), true);
    Q_UNUSED(registered);
    const TQROutputCompiler compile = TQRControlKinds::Instance().OutputCompilerOf(control->metaObject());
    return compile ? compile(control, data, prepared, scope) : nullptr;
}

void TQRControlOutput::RegisterOutputCompilers()
{
    RegisterTextOutputs();
    RegisterGraphicOutputs();
    RegisterRichOutputs();
}

double TQRControlOutput::Prepare(const TQRRunInfo&)
{
    // The base output ignores the run info and asks for the control's design height on every
    // record.
    return FControl->Height();
}

QRectF TQRControlOutput::BoxOn(const QRectF& band) const
{
    // Left and Top are offsets from the band's corner; the width and height stay the design ones.
    return QRectF(band.x() + FControl->Left(), band.y() + FControl->Top(), FControl->Width(), FControl->Height());
}
