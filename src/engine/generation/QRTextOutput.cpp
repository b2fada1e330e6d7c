// Output of the printables that show lines of text: labels, database texts, expressions,
// system data, memos and expression memos, wrapped at the control's width and stretched
// downwards with their text when asked.
#include "engine/generation/QRControlOutput.h"
#include "engine/generation/QRDataContext.h"
#include "engine/model/QRControlKinds.h"
#include "engine/model/QRPrintables.h"
#include <QFontMetricsF>
#include <algorithm>
#include <optional>

namespace {

// Lines longer than this are never wrapped to a page: what follows them cannot show.
constexpr qsizetype kMaxLineChars = 1 << 16;
// Lines made between two looks at the run's cancel.
constexpr int kLinesPerPoll = 256;

QString WithoutBlankLines(const QString& text)
{
    QStringList kept;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            kept << line;
    return kept.join(QLatin1Char('\n'));
}

// The text of one print, cut into the lines it prints as, as far as they are asked for: a text of
// millions of characters is measured only as far as its pages go.
class TQRTextLines {
public:
    // Starts over with `text`; keeps the lines already made when it is the same text.
    void Reset(const QString& text)
    {
        if (text.size() == FText.size() && (text.constData() == FText.constData() || text == FText)) {
            if (FBase == 0)
                return;
        } else {
            FText = text;
        }
        FLines.clear();
        FBase = 0;
        FPos = 0;
        FParaEnd = -1;
        FDone = false;
    }
    // Wrapping at `width` report pixels (0: at line ends only); blank lines left out when asked.
    void SetWrap(const QFontMetricsF* metrics, double width, bool skipBlank)
    {
        FMetrics = metrics;
        FWidth = width;
        FSkipBlank = skipBlank;
    }
    // Makes lines up to `count` (counted from the text's first); polls the run now and then.
    void Ensure(qsizetype count, const std::function<void()>& poll)
    {
        int made = 0;
        while (!FDone && FBase + FLines.size() < count) {
            MakeLine();
            if (++made % kLinesPerPoll == 0 && poll)
                poll();
        }
    }
    const QString& Text() const { return FText; }
    bool SkipsBlank() const { return FSkipBlank; }
    // Lines from the text's first kept so far: [Base(), End()).
    qsizetype Base() const { return FBase; }
    qsizetype End() const { return FBase + FLines.size(); }
    bool Done() const { return FDone; }
    const QString& Line(qsizetype index) const { return FLines.at(index - FBase); }
    // Lines before `index` are no longer needed.
    void DropBefore(qsizetype index)
    {
        const qsizetype n = std::clamp<qsizetype>(index - FBase, 0, FLines.size());
        FLines.remove(0, n);
        FBase += n;
    }

private:
    void MakeLine()
    {
        const qsizetype n = FText.size();
        if (FPos > n) {
            FDone = true;
            return;
        }
        if (FParaEnd < FPos) {
            FParaEnd = FText.indexOf(QLatin1Char('\n'), FPos);
            if (FParaEnd < 0)
                FParaEnd = n;
        }
        const qsizetype avail = FParaEnd - FPos;
        qsizetype take = std::min(avail, kMaxLineChars);
        qsizetype next = FParaEnd + 1; // a line cut at the limit loses the rest of its paragraph
        if (FMetrics && FWidth > 0 && avail > 0) {
            const qsizetype fit = FitChars(take);
            if (fit < take) {
                // At the last space that fits; a word wider than the line is cut where it fills it.
                qsizetype space = -1;
                if (FText.at(FPos + fit) == QLatin1Char(' '))
                    space = FPos + fit;
                else
                    for (qsizetype k = FPos + fit - 1; k > FPos; --k)
                        if (FText.at(k) == QLatin1Char(' ')) {
                            space = k;
                            break;
                        }
                take = space > FPos ? space - FPos : fit;
                next = space > FPos ? space + 1 : FPos + fit;
            }
        }
        QString line = FText.mid(FPos, take);
        FPos = next;
        if (FPos > n)
            FDone = true;
        if (FSkipBlank && line.trimmed().isEmpty())
            return;
        FLines.append(std::move(line));
    }

    bool Fits(qsizetype count) const { return FMetrics->horizontalAdvance(FText.mid(FPos, count)) <= FWidth; }

    // How many characters from the line's start (at most `avail`, at least one) fit its width.
    qsizetype FitChars(qsizetype avail) const
    {
        qsizetype lo = 0, hi = 0;
        for (qsizetype probe = 64;; probe *= 2) {
            probe = std::min(probe, avail);
            if (!Fits(probe)) {
                hi = probe;
                break;
            }
            lo = probe;
            if (probe == avail)
                return avail;
        }
        while (hi - lo > 1) {
            const qsizetype mid = lo + (hi - lo) / 2;
            (Fits(mid) ? lo : hi) = mid;
        }
        if (lo > 0 && FText.at(FPos + lo - 1).isHighSurrogate())
            --lo;
        if (lo == 0)
            lo = std::min<qsizetype>(avail, FText.at(FPos).isHighSurrogate() ? 2 : 1);
        return lo;
    }

    QString FText;
    QStringList FLines;
    qsizetype FBase = 0;     // the index of FLines' first line in the text
    qsizetype FPos = 0;      // where the next line starts
    qsizetype FParaEnd = -1; // the end of the paragraph FPos is in
    bool FDone = false;
    const QFontMetricsF* FMetrics = nullptr;
    double FWidth = 0;
    bool FSkipBlank = false;
};

class TQRTextOutput : public TQRControlOutput {
public:
    enum Kind { Label, DBText, Expr, SysData, Memo, ExprMemo };

    TQRTextOutput(TQRPrintable* control, TQRPreparedReport& prepared, Kind kind)
        : TQRControlOutput(control, prepared), FLabel(static_cast<TQRCustomLabel*>(control)), FKind(kind)
    {
        FFont = prepared.AddFont(*FLabel->Font());
        FLineHeight = qMax(1.0, prepared.Font(FFont).height);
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
    bool Splits() const override { return FLabel->AutoStretch(); }
    double TakePart(double room, bool first, bool atTop) override;
    bool HasRest() const override { return !FLines.Done() || FPartFirst + FPartCount < FLines.End(); }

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
    QString Text(const TQRRunInfo& info);
    const QFontMetricsF* Metrics() const;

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
    QStringList FMemoLines; // Memo: the lines FMemoText was joined from
    QString FMemoText;
    TQRTextLines FLines; // the text of the current print, line by line
    const TQRRunInfo* FInfo = nullptr;
    // The lines this print (or its part on this page) shows, and where they start in the band.
    qsizetype FPartFirst = 0, FPartCount = 0;
    bool FInPart = false;
    bool FFirstPart = true;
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

const QFontMetricsF* TQRTextOutput::Metrics() const
{
    if (!FLabel->WordWrap() || FLabel->AutoSize() || FLabel->Width() <= 0)
        return nullptr;
    if (!FMetrics) {
        const TQRFontSpec& spec = FPrepared.Font(FFont);
        QFont font = spec.ToQFont();
        font.setPixelSize(qMax(1, qRound(spec.pointSize * 96.0 / 72.0)));
        FMetrics.emplace(font);
    }
    return &*FMetrics;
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

QString TQRTextOutput::Text(const TQRRunInfo& info)
{
    switch (FKind) {
    case Label: return FLabel->Caption();
    case DBText: return QRValueToText(FField(), FMask);
    case Expr: return QRValueToText(FExpressions.front()->Value(), FMask);
    case SysData: {
        const auto* sys = static_cast<const TQRSysData*>(FControl);
        return sys->Text() + SysDataText(*sys, info);
    }
    case Memo: {
        // Joined once while the memo keeps the same lines.
        const QStringList lines = static_cast<const TQRMemo*>(FControl)->Lines();
        if (lines.size() != FMemoLines.size() || lines.constData() != FMemoLines.constData()) {
            FMemoLines = lines;
            FMemoText = lines.join(QLatin1Char('\n'));
        }
        return FMemoText;
    }
    case ExprMemo: {
        QString text;
        for (int i = 0; i < FMemoParts.size(); ++i) {
            text += FMemoParts.at(i);
            if (i < static_cast<int>(FExpressions.size()))
                text += QRValueToText(FExpressions[i]->Value(), QString());
        }
        return text;
    }
    }
    return QString();
}

double TQRTextOutput::Prepare(const TQRRunInfo& info)
{
    FInfo = &info;
    FLines.Reset(Text(info));
    FLines.SetWrap(Metrics(), FLabel->Width(),
                   FKind == ExprMemo && static_cast<const TQRExprMemo*>(FControl)->RemoveBlankLines());
    FInPart = false;
    FFirstPart = true;
    FPartFirst = 0;
    if (!FLabel->AutoStretch()) {
        // Only the lines the box shows.
        const auto visible = qMax<qsizetype>(1, qsizetype(FControl->Height() / FLineHeight + 0.01));
        FLines.Ensure(visible, info.keepAlive);
        FPartCount = std::min(visible, FLines.End());
        return FControl->Height();
    }
    // Measured no further than a page: a taller text goes on over pages anyway.
    const auto pageLines = qsizetype(std::min(info.pageRoom / FLineHeight, 1e7)) + 2;
    FLines.Ensure(pageLines, info.keepAlive);
    FPartCount = FLines.End();
    return qMax<double>(FControl->Height(), double(FPartCount) * FLineHeight);
}

double TQRTextOutput::TakePart(double room, bool first, bool atTop)
{
    if (FInPart)
        FPartFirst += FPartCount;
    FInPart = true;
    FFirstPart = first;
    FLines.DropBefore(FPartFirst);
    qsizetype lines = room > 0 ? qsizetype(std::min(room / FLineHeight + 0.01, 1e7)) : 0;
    if (lines == 0 && atTop)
        lines = 1;
    FLines.Ensure(FPartFirst + lines, FInfo ? FInfo->keepAlive : std::function<void()>());
    FPartCount = std::clamp<qsizetype>(FLines.End() - FPartFirst, 0, lines);
    const double height = double(FPartCount) * FLineHeight;
    return first && !HasRest() ? qMax<double>(height, qMin<double>(FControl->Height(), room)) : height;
}

void TQRTextOutput::Emit(TQRPreparedPage& page, quint16 bandIndex, const QRectF& band, double stretchedHeight) const
{
    QRectF box = BoxOn(band);
    if (FInPart) {
        if (FPartCount == 0)
            return;
        if (!FFirstPart)
            box.moveTop(band.top());
        box.setHeight(FFirstPart && !HasRest() ? qMax<double>(FControl->Height(), FPartCount * FLineHeight)
                                               : FPartCount * FLineHeight);
    } else if (FLabel->AutoStretch()) {
        box.setHeight(stretchedHeight);
        // A band that cannot go on over pages (a page header, a title) shows what fits.
        if (HasRest())
            FPrepared.AddWarning(QStringLiteral("%1: tekst nie mieści się na stronie; wydrukowano jego początek.")
                                     .arg(FControl->Name()));
    }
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
    // Lines carry the text only when it is one whole line; otherwise the print's first part carries
    // the whole value for the exports, which no limit of the drawing cuts.
    const QString& whole = FLines.Text();
    const bool oneLine = FLines.Done() && FLines.Base() == 0 && FLines.End() == 1 && FPartFirst == 0 && FPartCount == 1
                         && FLines.Line(0).size() == whole.size();
    if (!oneLine && !whole.isEmpty()) {
        if (FPartFirst == 0) {
            TQRPageItem value = item;
            value.kind = TQRPageItem::Value;
            value.text = FLines.SkipsBlank() ? WithoutBlankLines(whole) : whole;
            value.x = float(box.x());
            value.y = float(box.y());
            value.w = float(box.width());
            value.h = float(box.height());
            page.items.push_back(std::move(value));
        }
        item.flags |= TQRPageItem::InValue;
    }
    for (qsizetype i = 0; i < FPartCount; ++i) {
        const QString& line = FLines.Line(FPartFirst + i);
        if (line.isEmpty())
            continue;
        item.text = line;
        item.x = float(box.x());
        item.y = float(box.y() + double(i) * FLineHeight);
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
