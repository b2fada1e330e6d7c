#include "engine/generation/QRControlOutput.h"
#include "engine/generation/QRDataContext.h"
#include "engine/model/QRControlKinds.h"
#include "engine/model/QRGraphicControls.h"
#include "engine/model/QRPControls.h"
#include "engine/model/QRPrintables.h"
#include "platform/data/DataSet.h"
#include <QImage>

namespace {

quint32 Rgb(TColor color)
{
    return ColorToQColor(color).rgba();
}

QString ErrorPrefix(const TQRPrintable* control)
{
    return control->Name().isEmpty() ? QString::fromLatin1(control->metaObject()->className()) : control->Name();
}

} // namespace

void AddFrameItems(TQRPreparedPage& page, quint16 band, const TQRFrame& frame, const QRectF& r)
{
    if (!frame.AnyFrame())
        return;
    QLineF lines[4];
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
        item.color = Rgb(frame.Color());
        page.items.push_back(item);
    }
}

TQRControlOutput::~TQRControlOutput() = default;

namespace {

std::unique_ptr<TQRExpression> BindExpression(TQRPrintable* control, TQRDataContext& data, TDataSet* scope,
                                              const QString& text)
{
    try {
        data.SetScope(scope);
        return std::make_unique<TQRExpression>(text, data);
    } catch (const EQRError& e) {
        throw EQRError(QStringLiteral("%1: błąd w wyrażeniu \"%2\": %3").arg(ErrorPrefix(control), text, e.Message()));
    }
}

std::function<QVariant()> BindField(TQRPrintable* control, TQRDataContext& data, TDataSet* ds, const QString& field)
{
    if (!ds)
        throw EQRError(QStringLiteral("%1: nie wskazano zbioru danych").arg(ErrorPrefix(control)));
    try {
        return data.FieldGetter(ds, field);
    } catch (const EQRError& e) {
        throw EQRError(ErrorPrefix(control) + QStringLiteral(": ") + e.Message());
    }
}

} // namespace

std::unique_ptr<TQRControlOutput> TQRControlOutput::Compile(TQRPrintable* control, TQRDataContext& data,
                                                            TQRPreparedReport& prepared, TDataSet* scope)
{
    static const bool registered = (RegisterOutputCompilers(), true);
    Q_UNUSED(registered);
    const TQROutputCompiler compile = TQRControlKinds::Instance().OutputCompilerOf(control->metaObject());
    std::unique_ptr<TQRControlOutput> out = compile ? compile(control, data, prepared, scope) : nullptr;
    if (!out)
        return nullptr;
    out->FPrepared = &prepared;
    if (auto* label = qobject_cast<TQRCustomLabel*>(control)) {
        out->FLabel = label;
        out->FFont = prepared.AddFont(*label->Font());
        out->FLineHeight = prepared.Font(out->FFont).height;
    }
    return out;
}

std::unique_ptr<TQRControlOutput> TQRControlOutput::CompileLabel(TQRPrintable* control, TQRDataContext&,
                                                                 TQRPreparedReport&, TDataSet*)
{
    return std::unique_ptr<TQRControlOutput>(new TQRControlOutput(control, Label));
}

std::unique_ptr<TQRControlOutput> TQRControlOutput::CompileDBText(TQRPrintable* control, TQRDataContext& data,
                                                                  TQRPreparedReport&, TDataSet*)
{
    auto* dbText = static_cast<TQRDBText*>(control);
    std::unique_ptr<TQRControlOutput> out(new TQRControlOutput(control, DBText));
    out->FField = BindField(control, data, dbText->DataSet(), dbText->DataField());
    out->FMask = dbText->Mask();
    return out;
}

std::unique_ptr<TQRControlOutput> TQRControlOutput::CompileExpr(TQRPrintable* control, TQRDataContext& data,
                                                                TQRPreparedReport&, TDataSet* scope)
{
    auto* expr = static_cast<TQRExpr*>(control);
    std::unique_ptr<TQRControlOutput> out(new TQRControlOutput(control, Expr));
    out->FExpressions.push_back(BindExpression(control, data, scope, expr->Expression()));
    out->FMask = expr->Mask();
    return out;
}

std::unique_ptr<TQRControlOutput> TQRControlOutput::CompileSysData(TQRPrintable* control, TQRDataContext&,
                                                                   TQRPreparedReport&, TDataSet*)
{
    std::unique_ptr<TQRControlOutput> out(new TQRControlOutput(control, SysData));
    out->FPageCount = static_cast<TQRSysData*>(control)->Data() == QR::qrsPageCount;
    return out;
}

std::unique_ptr<TQRControlOutput> TQRControlOutput::CompileMemo(TQRPrintable* control, TQRDataContext&,
                                                                TQRPreparedReport&, TDataSet*)
{
    return std::unique_ptr<TQRControlOutput>(new TQRControlOutput(control, Memo));
}

std::unique_ptr<TQRControlOutput> TQRControlOutput::CompileExprMemo(TQRPrintable* control, TQRDataContext& data,
                                                                    TQRPreparedReport&, TDataSet* scope)
{
    std::unique_ptr<TQRControlOutput> out(new TQRControlOutput(control, ExprMemo));
    // Literal pieces and the expressions in braces between them.
    const QString text = static_cast<TQRExprMemo*>(control)->Lines().join(QLatin1Char('\n'));
    QString literal;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('{')) {
            const qsizetype end = text.indexOf(QLatin1Char('}'), i);
            if (end < 0)
                throw EQRError(QStringLiteral("%1: brak \"}\" po pozycji %2").arg(ErrorPrefix(control)).arg(i + 1));
            out->FMemoParts << literal;
            literal.clear();
            out->FExpressions.push_back(BindExpression(control, data, scope, text.mid(i + 1, end - i - 1)));
            i = end;
        } else {
            literal += text.at(i);
        }
    }
    out->FMemoParts << literal;
    return out;
}

std::unique_ptr<TQRControlOutput> TQRControlOutput::CompileShape(TQRPrintable* control, TQRDataContext&,
                                                                 TQRPreparedReport&, TDataSet*)
{
    return std::unique_ptr<TQRControlOutput>(new TQRControlOutput(control, Shape));
}

std::unique_ptr<TQRControlOutput> TQRControlOutput::CompileImage(TQRPrintable* control, TQRDataContext&,
                                                                 TQRPreparedReport& prepared, TDataSet*)
{
    auto* image = static_cast<TQRImage*>(control);
    std::unique_ptr<TQRControlOutput> out(new TQRControlOutput(control, Image));
    if (!image->Picture()->IsEmpty())
        out->FPicture = prepared.AddPicture(image->Picture()->Data());
    return out;
}

std::unique_ptr<TQRControlOutput> TQRControlOutput::CompileDBImage(TQRPrintable* control, TQRDataContext& data,
                                                                   TQRPreparedReport&, TDataSet*)
{
    auto* dbImage = static_cast<TQRDBImage*>(control);
    std::unique_ptr<TQRControlOutput> out(new TQRControlOutput(control, DBImage));
    out->FField = BindField(control, data, dbImage->DataSet(), dbImage->DataField());
    return out;
}

std::unique_ptr<TQRControlOutput> TQRControlOutput::CompileGrid(TQRPrintable* control, TQRDataContext&,
                                                                TQRPreparedReport&, TDataSet*)
{
    return std::unique_ptr<TQRControlOutput>(new TQRControlOutput(control, Grid));
}

std::unique_ptr<TQRControlOutput> TQRControlOutput::CompileNothing(TQRPrintable*, TQRDataContext&, TQRPreparedReport&,
                                                                   TDataSet*)
{
    return nullptr;
}

void TQRControlOutput::RegisterOutputCompilers()
{
    TQRControlKinds& kinds = TQRControlKinds::Instance();
    kinds.SetOutputCompiler(&TQRCustomLabel::staticMetaObject, CompileLabel);
    kinds.SetOutputCompiler(&TQRDBText::staticMetaObject, CompileDBText);
    kinds.SetOutputCompiler(&TQRExpr::staticMetaObject, CompileExpr);
    kinds.SetOutputCompiler(&TQRSysData::staticMetaObject, CompileSysData);
    kinds.SetOutputCompiler(&TQRMemo::staticMetaObject, CompileMemo);
    kinds.SetOutputCompiler(&TQRExprMemo::staticMetaObject, CompileExprMemo);
    // Check boxes are not printed yet.
    kinds.SetOutputCompiler(&TQRPCheckBox::staticMetaObject, CompileNothing);
    kinds.SetOutputCompiler(&TQRPExprCheckbox::staticMetaObject, CompileNothing);
    kinds.SetOutputCompiler(&TQRShape::staticMetaObject, CompileShape);
    kinds.SetOutputCompiler(&TQRImage::staticMetaObject, CompileImage);
    kinds.SetOutputCompiler(&TQRDBImage::staticMetaObject, CompileDBImage);
    kinds.SetOutputCompiler(&TQRPGrid::staticMetaObject, CompileGrid);
}

QObject* TQRControlOutput::AggregateMaster() const
{
    if (auto* expr = qobject_cast<TQRExpr*>(FControl))
        return expr->Master();
    return nullptr;
}

QStringList TQRControlOutput::Wrap(const QString& text) const
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!FLabel || !FLabel->WordWrap() || FLabel->AutoSize() || FLabel->Width() <= 0)
        return lines;
    auto& self = const_cast<TQRControlOutput&>(*this);
    if (!self.FMetrics) {
        const TQRFontSpec& spec = FPrepared->Font(FFont);
        QFont font = spec.ToQFont();
        font.setPixelSize(qMax(1, qRound(spec.pointSize * 96.0 / 72.0)));
        self.FMetrics.emplace(font);
    }
    const double width = FLabel->Width();
    QStringList wrapped;
    for (const QString& line : lines) {
        if (FMetrics->horizontalAdvance(line) <= width) {
            wrapped << line;
            continue;
        }
        QString current;
        for (const QString& word : line.split(QLatin1Char(' '))) {
            const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            if (!current.isEmpty() && FMetrics->horizontalAdvance(candidate) > width) {
                wrapped << current;
                current = word;
            } else {
                current = candidate;
            }
        }
        wrapped << current;
    }
    return wrapped;
}

double TQRControlOutput::Prepare(const TQRRunInfo& info)
{
    QString text;
    switch (FKind) {
    case Label: text = FLabel->Caption(); break;
    case DBText: text = QRValueToText(FField(), FMask); break;
    case Expr: text = QRValueToText(FExpressions.front()->Value(), FMask); break;
    case SysData: {
        const auto* sys = static_cast<const TQRSysData*>(FControl);
        QString value;
        switch (sys->Data()) {
        case QR::qrsTime: value = info.started.time().toString(QStringLiteral("HH:mm:ss")); break;
        case QR::qrsDate: value = info.started.date().toString(QStringLiteral("yyyy-MM-dd")); break;
        case QR::qrsDateTime: value = info.started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); break;
        case QR::qrsDetailCount: value = QString::number(info.detailCount ? info.detailCount() : 0); break;
        case QR::qrsDetailNo: value = QString::number(info.detailNo); break;
        case QR::qrsPageNumber: value = QString::number(info.pageNumber); break;
        case QR::qrsReportTitle: value = info.reportTitle; break;
        case QR::qrsPageCount: value = TQRPreparedReport::PageCountMark(); break;
        }
        text = sys->Text() + value;
        break;
    }
    case Memo: text = static_cast<const TQRMemo*>(FControl)->Lines().join(QLatin1Char('\n')); break;
    case ExprMemo: {
        for (int i = 0; i < FMemoParts.size(); ++i) {
            text += FMemoParts.at(i);
            if (i < static_cast<int>(FExpressions.size()))
                text += QRValueToText(FExpressions[i]->Value(), QString());
        }
        break;
    }
    default: return FControl->Height();
    }
    FLines = Wrap(text);
    if (FKind == ExprMemo && static_cast<const TQRExprMemo*>(FControl)->RemoveBlankLines())
        FLines.removeIf([](const QString& l) { return l.trimmed().isEmpty(); });
    if (!FLabel->AutoStretch())
        return FControl->Height();
    return qMax<double>(FControl->Height(), FLines.size() * FLineHeight);
}

void TQRControlOutput::Emit(TQRPreparedPage& page, quint16 bandIndex, const QRectF& band, double stretchedHeight) const
{
    QRectF box(band.x() + FControl->Left(), band.y() + FControl->Top(), FControl->Width(), FControl->Height());
    if (FLabel && FLabel->AutoStretch())
        box.setHeight(stretchedHeight);
    TQRPageItem item;
    item.band = bandIndex;
    const auto setBox = [&item](const QRectF& r) {
        item.x = float(r.x());
        item.y = float(r.y());
        item.w = float(r.width());
        item.h = float(r.height());
    };
    switch (FKind) {
    case Shape: {
        const auto* shape = static_cast<const TQRShape*>(FControl);
        const TPen& pen = *shape->Pen();
        item.penWidth = pen.Style() == QR::psClear ? 0 : float(pen.Width());
        item.penStyle = quint8(pen.Style());
        item.color = Rgb(pen.Color());
        QLineF lines[2];
        const int n = ShapeLines(shape->Shape(), box, lines);
        if (n == 0) {
            item.kind = TQRPageItem::Rect;
            setBox(box);
            item.fill = shape->Brush()->Style() == QR::bsClear ? 0 : Rgb(shape->Brush()->Color());
            if (shape->Shape() == QR::qrsCircle)
                item.flags = TQRPageItem::Ellipse;
            page.items.push_back(item);
        }
        item.kind = TQRPageItem::Line;
        for (int i = 0; i < n; ++i) {
            setBox(QRectF(lines[i].p1(), QSizeF(lines[i].dx(), lines[i].dy())));
            page.items.push_back(item);
        }
        break;
    }
    case Image:
    case DBImage: {
        QString key = FPicture;
        if (FKind == DBImage) {
            const QByteArray bytes = FField().toByteArray();
            if (bytes.isEmpty())
                break;
            key = FPrepared->AddPicture(bytes);
        }
        if (key.isEmpty())
            break;
        item.kind = TQRPageItem::Picture;
        item.text = key;
        QRectF r = box;
        const auto* image = qobject_cast<const TQRImage*>(FControl);
        if (image && !image->Stretch()) {
            const QSize size = FPrepared->Picture(key).size();
            r.setSize(QSizeF(qMin<double>(size.width(), box.width()), qMin<double>(size.height(), box.height())));
            if (image->Center())
                r.moveCenter(box.center());
        }
        setBox(r);
        page.items.push_back(item);
        break;
    }
    case Grid: {
        const auto* grid = static_cast<const TQRPGrid*>(FControl);
        item.kind = TQRPageItem::Line;
        item.penWidth = float(grid->Pen()->Width());
        item.color = Rgb(grid->Pen()->Color());
        for (int c = 0; c <= grid->Columns(); ++c) {
            const double x = box.left() + box.width() * c / qMax(1, grid->Columns());
            setBox(QRectF(x, box.top(), 0, box.height()));
            page.items.push_back(item);
        }
        for (int r = 0; r <= grid->Rows(); ++r) {
            const double y = box.top() + box.height() * r / qMax(1, grid->Rows());
            setBox(QRectF(box.left(), y, box.width(), 0));
            page.items.push_back(item);
        }
        break;
    }
    default: {
        if (FLabel->AlignToBand()) {
            box.setLeft(band.left());
            box.setWidth(band.width());
        }
        if (!FLabel->Transparent() && FLabel->Color() != QR::clWhite) {
            TQRPageItem fill;
            fill.kind = TQRPageItem::Rect;
            fill.band = bandIndex;
            fill.fill = Rgb(FLabel->Color());
            fill.x = float(box.x());
            fill.y = float(box.y());
            fill.w = float(box.width());
            fill.h = float(box.height());
            page.items.push_back(fill);
        }
        item.kind = TQRPageItem::Text;
        item.font = quint16(FFont);
        item.color = Rgb(FLabel->Font()->Color());
        item.flags = FLabel->Alignment() == QR::taRightJustify ? TQRPageItem::AlignRight
                     : FLabel->Alignment() == QR::taCenter     ? TQRPageItem::AlignCenter
                                                               : 0;
        if (FPageCount)
            item.flags |= TQRPageItem::PageCount;
        // Lines below the box are left out unless the control stretches.
        const int visible = FLabel->AutoStretch() ? int(FLines.size())
                                                  : qMax(1, int(box.height() / qMax(1.0, FLineHeight) + 0.01));
        for (int i = 0; i < FLines.size() && i < visible; ++i) {
            if (FLines.at(i).isEmpty())
                continue;
            item.text = FLines.at(i);
            setBox(QRectF(box.x(), box.y() + i * FLineHeight, box.width(), FLineHeight));
            page.items.push_back(item);
        }
        break;
    }
    }
    AddFrameItems(page, bandIndex, *FControl->Frame(), box);
}

void TQRControlOutput::AfterPrint()
{
    if (auto* expr = qobject_cast<TQRExpr*>(FControl); expr && expr->ResetAfterPrint())
        FExpressions.front()->ResetAggregates();
}
