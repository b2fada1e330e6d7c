// Output of the printables that show lines of text: labels, database texts, expressions,
// system data, memos and expression memos, wrapped at the control's width and stretched
// downwards with their text when asked.
#include "engine/generation/QRControlOutput.h"
#include "engine/generation/QRDataContext.h"
#include "engine/model/QRControlKinds.h"
#include "engine/model/QRPrintables.h"
#include <QFontMetricsF>
#include <optional>

namespace {

class TQRTextOutput : public TQRControlOutput {
public:
    enum Kind { Label, DBText, Expr, SysData, Memo, ExprMemo };

    TQRTextOutput(TQRPrintable* control, TQRPreparedReport& prepared, Kind kind)
        : TQRControlOutput(control, prepared), FLabel(static_cast<TQRCustomLabel*>(control)), FKind(kind)
    {
        FFont = prepared.AddFont(*FLabel->Font());
        FLineHeight = prepared.Font(FFont).height;
    }

    std::vector<TQRExpression*> Expressions() const override
    {
        std::vector<TQRExpression*> all;
        for (const auto& e : FExpressions)
            all.push_back(e.get());
        return all;
    }
    QObject* AggregateMaster() const override
    {
        const auto* expr = qobject_cast<const TQRExpr*>(FControl);
        return expr ? expr->Master() : nullptr;
    }
    double Prepare(const TQRRunInfo& info) override;
    void Emit(TQRPreparedPage& page, quint16 bandIndex, const QRectF& band, double stretchedHeight) const override;
    void AfterPrint() override
    {
        if (auto* expr = qobject_cast<TQRExpr*>(FControl); expr && expr->ResetAfterPrint())
            FExpressions.front()->ResetAggregates();
    }

    static std::unique_ptr<TQRControlOutput> CompileDBText(TQRPrintable* control, TQRDataContext& data,
                                                           TQRPreparedReport& prepared, TDataSet*)
    {
        auto* dbText = static_cast<TQRDBText*>(control);
        auto out = std::make_unique<TQRTextOutput>(control, prepared, DBText);
        out->FField = BindControlField(control, data, dbText->DataSet(), dbText->DataField());
        out->FMask = dbText->Mask();
        return out;
    }
    static std::unique_ptr<TQRControlOutput> CompileExpr(TQRPrintable* control, TQRDataContext& data,
                                                         TQRPreparedReport& prepared, TDataSet* scope)
    {
        auto* expr = static_cast<TQRExpr*>(control);
        auto out = std::make_unique<TQRTextOutput>(control, prepared, Expr);
        out->FExpressions.push_back(BindControlExpression(control, data, scope, expr->Expression()));
        out->FMask = expr->Mask();
        return out;
    }
    static std::unique_ptr<TQRControlOutput> CompileSysData(TQRPrintable* control, TQRDataContext&,
                                                            TQRPreparedReport& prepared, TDataSet*)
    {
        auto out = std::make_unique<TQRTextOutput>(control, prepared, SysData);
        out->FPageCount = static_cast<TQRSysData*>(control)->Data() == QR::qrsPageCount;
        return out;
    }
    static std::unique_ptr<TQRControlOutput> CompileExprMemo(TQRPrintable* control, TQRDataContext& data,
                                                             TQRPreparedReport& prepared, TDataSet* scope);

private:
    QStringList Wrap(const QString& text) const;

    TQRCustomLabel* FLabel;
    Kind FKind;
    int FFont = 0;
    double FLineHeight = 0;
    mutable std::optional<QFontMetricsF> FMetrics;
    std::function<QVariant()> FField;
    QString FMask;
    std::vector<std::unique_ptr<TQRExpression>> FExpressions;
    QStringList FMemoParts; // ExprMemo: text pieces around the expressions
    bool FPageCount = false;
    QStringList FLines; // the text of the current print, line by line
};

std::unique_ptr<TQRControlOutput> TQRTextOutput::CompileExprMemo(TQRPrintable* control, TQRDataContext& data,
                                                                 TQRPreparedReport& prepared, TDataSet* scope)
{
    auto out = std::make_unique<TQRTextOutput>(control, prepared, ExprMemo);
    // Literal pieces and the expressions in braces between them.
    const QString text = static_cast<TQRExprMemo*>(control)->Lines().join(QLatin1Char('\n'));
    QString literal;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('{')) {
            const qsizetype end = text.indexOf(QLatin1Char('}'), i);
            if (end < 0)
                throw EQRError(
                    QStringLiteral("%1: brak \"}\" po pozycji %2").arg(ControlErrorPrefix(control)).arg(i + 1));
            out->FMemoParts << literal;
            literal.clear();
            out->FExpressions.push_back(BindControlExpression(control, data, scope, text.mid(i + 1, end - i - 1)));
            i = end;
        } else {
            literal += text.at(i);
        }
    }
    out->FMemoParts << literal;
    return out;
}

QStringList TQRTextOutput::Wrap(const QString& text) const
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!FLabel->WordWrap() || FLabel->AutoSize() || FLabel->Width() <= 0)
        return lines;
    if (!FMetrics) {
        const TQRFontSpec& spec = FPrepared.Font(FFont);
        QFont font = spec.ToQFont();
        font.setPixelSize(qMax(1, qRound(spec.pointSize * 96.0 / 72.0)));
        FMetrics.emplace(font);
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

QString SysDataText(const TQRSysData& sys, const TQRRunInfo& info)
{
    switch (sys.Data()) {
    case QR::qrsTime: return info.started.time().toString(QStringLiteral("HH:mm:ss"));
    case QR::qrsDate: return info.started.date().toString(QStringLiteral("yyyy-MM-dd"));
    case QR::qrsDateTime: return info.started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QR::qrsDetailCount: return QString::number(info.detailCount ? info.detailCount() : 0);
    case QR::qrsDetailNo: return QString::number(info.detailNo);
    case QR::qrsPageNumber: return QString::number(info.pageNumber);
    case QR::qrsReportTitle: return info.reportTitle;
    case QR::qrsPageCount: return TQRPreparedReport::PageCountMark();
    }
    return QString();
}

double TQRTextOutput::Prepare(const TQRRunInfo& info)
{
    QString text;
    switch (FKind) {
    case Label: text = FLabel->Caption(); break;
    case DBText: text = QRValueToText(FField(), FMask); break;
    case Expr: text = QRValueToText(FExpressions.front()->Value(), FMask); break;
    case SysData: {
        const auto* sys = static_cast<const TQRSysData*>(FControl);
        text = sys->Text() + SysDataText(*sys, info);
        break;
    }
    case Memo: text = static_cast<const TQRMemo*>(FControl)->Lines().join(QLatin1Char('\n')); break;
    case ExprMemo:
        for (int i = 0; i < FMemoParts.size(); ++i) {
            text += FMemoParts.at(i);
            if (i < static_cast<int>(FExpressions.size()))
                text += QRValueToText(FExpressions[i]->Value(), QString());
        }
        break;
    }
    FLines = Wrap(text);
    if (FKind == ExprMemo && static_cast<const TQRExprMemo*>(FControl)->RemoveBlankLines())
        FLines.removeIf([](const QString& l) { return l.trimmed().isEmpty(); });
    if (!FLabel->AutoStretch())
        return FControl->Height();
    return qMax<double>(FControl->Height(), FLines.size() * FLineHeight);
}

void TQRTextOutput::Emit(TQRPreparedPage& page, quint16 bandIndex, const QRectF& band, double stretchedHeight) const
{
    QRectF box = BoxOn(band);
    if (FLabel->AutoStretch())
        box.setHeight(stretchedHeight);
    if (FLabel->AlignToBand()) {
        box.setLeft(band.left());
        box.setWidth(band.width());
    }
    if (!FLabel->Transparent() && FLabel->Color() != QR::clWhite)
        AddFillItem(page, bandIndex, box, FLabel->Color());
    TQRPageItem item;
    item.band = bandIndex;
    item.kind = TQRPageItem::Text;
    item.font = quint16(FFont);
    item.color = QRRgb(FLabel->Font()->Color());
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
        item.x = float(box.x());
        item.y = float(box.y() + i * FLineHeight);
        item.w = float(box.width());
        item.h = float(FLineHeight);
        page.items.push_back(item);
    }
    AddFrameItems(page, bandIndex, *FControl->Frame(), box);
}

} // namespace

void RegisterTextOutputs()
{
    TQRControlKinds& kinds = TQRControlKinds::Instance();
    kinds.SetOutputCompiler(&TQRCustomLabel::staticMetaObject, CompileOutput<TQRTextOutput, TQRTextOutput::Label>);
    kinds.SetOutputCompiler(&TQRDBText::staticMetaObject, TQRTextOutput::CompileDBText);
    kinds.SetOutputCompiler(&TQRExpr::staticMetaObject, TQRTextOutput::CompileExpr);
    kinds.SetOutputCompiler(&TQRSysData::staticMetaObject, TQRTextOutput::CompileSysData);
    kinds.SetOutputCompiler(&TQRMemo::staticMetaObject, CompileOutput<TQRTextOutput, TQRTextOutput::Memo>);
    kinds.SetOutputCompiler(&TQRExprMemo::staticMetaObject, TQRTextOutput::CompileExprMemo);
}
