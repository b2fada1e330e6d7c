// Output of formatted texts: rich texts (RTF or plain lines), rich texts from a field and
// HTML labels, laid out as the designer shows them and stretched with their text when asked.
#include "engine/generation/QRControlOutput.h"
#include "engine/text/QRRichResources.h"
#include "engine/generation/QRDataContext.h"
#include "engine/model/QRControlKinds.h"
#include "engine/model/QRGraphicControls.h"
#include <QTextDocument>

namespace {

class TQRRichOutput : public TQRControlOutput {
public:
    enum Kind { Rich, DBRich, Html };

    TQRRichOutput(TQRPrintable* control, TQRPreparedReport& prepared, Kind kind)
        : TQRControlOutput(control, prepared), FKind(kind)
    {
        const TFont* font = nullptr;
        if (const auto* rich = qobject_cast<const TQRRichText*>(control)) {
            font = rich->Font();
            FStretch = rich->AutoStretch();
            FBackground = rich->Color();
            FAlignment = rich->Alignment();
        } else {
            const auto* label = static_cast<const TQRCustomLabel*>(control);
            font = label->Font();
            FStretch = label->AutoStretch();
            FBackground = label->Transparent() ? QR::clWhite : label->Color();
            FAlignment = label->Alignment();
            FWrap = label->WordWrap() && !label->AutoSize();
        }
        FFont = prepared.AddFont(*font);
        FColor = QRRgb(font->Color());
    }

    double Prepare(const TQRRunInfo&) override
    {
        switch (FKind) {
        case Rich: FText = static_cast<const TQRRichText*>(FControl)->Lines().join(QLatin1Char('\n')); break;
        case DBRich: FText = FField().toString(); break;
        case Html: FText = static_cast<const TQRHTMLLabel*>(FControl)->ShownHtml(); break;
        }
        FSource = RichSourceOf(FText, FKind == Html);
        // A text that names pictures or files outside the report is told of once per control.
        const bool check = FSource == TQRRichSource::Html && !FRefusalTold && FText != FCheckedText;
        if (!FStretch && !check)
            return FControl->Height();
        TQRPageItem item;
        Fill(item, QRectF(0, 0, FControl->Width(), FControl->Height()));
        const std::shared_ptr<QTextDocument> doc = RichDocument(FPrepared.RichSpecOf(item));
        if (check) {
            FCheckedText = FText;
            const QString refused = RefusedResourcesMessage(FControl->Name(), RefusedResources(*doc));
            if (!refused.isEmpty()) {
                FPrepared.AddWarning(refused);
                FRefusalTold = true;
            }
        }
        if (!FStretch)
            return FControl->Height();
        return qMax<double>(FControl->Height(), RichDocumentHeight(*doc));
    }

    void Emit(TQRPreparedPage& page, quint16 bandIndex, const QRectF& band, double stretchedHeight) const override
    {
        QRectF box = BoxOn(band);
        if (FStretch)
            box.setHeight(stretchedHeight);
        if (FKind == Html && static_cast<const TQRCustomLabel*>(FControl)->AlignToBand()) {
            box.setLeft(band.left());
            box.setWidth(band.width());
        }
        if (FBackground != QR::clWhite)
            AddFillItem(page, bandIndex, box, FBackground);
        if (!FText.isEmpty()) {
            TQRPageItem item;
            item.band = bandIndex;
            Fill(item, box);
            page.items.push_back(item);
        }
        AddFrameItems(page, bandIndex, *FControl->Frame(), box);
    }

    static std::unique_ptr<TQRControlOutput> CompileDBRich(TQRPrintable* control, TQRDataContext& data,
                                                           TQRPreparedReport& prepared, TDataSet*)
    {
        auto* rich = static_cast<TQRDBRichText*>(control);
        auto out = std::make_unique<TQRRichOutput>(control, prepared, DBRich);
        out->FField = BindControlField(control, data, rich->DataSet(), rich->DataField());
        return out;
    }

private:
    void Fill(TQRPageItem& item, const QRectF& box) const
    {
        item.kind = TQRPageItem::Rich;
        item.font = quint16(FFont);
        item.color = FColor;
        item.text = FText;
        item.flags = (FAlignment == QR::taRightJustify ? TQRPageItem::AlignRight
                      : FAlignment == QR::taCenter     ? TQRPageItem::AlignCenter
                                                       : 0)
                     | (FSource == TQRRichSource::Rtf    ? TQRPageItem::RichRtf
                        : FSource == TQRRichSource::Html ? TQRPageItem::RichHtml
                                                         : 0)
                     | (FWrap ? 0 : TQRPageItem::NoWrap);
        item.x = float(box.x());
        item.y = float(box.y());
        item.w = float(box.width());
        item.h = float(box.height());
    }

    Kind FKind;
    int FFont = 0;
    quint32 FColor = 0;
    bool FStretch = false;
    bool FWrap = true;
    TColor FBackground = QR::clWhite;
    QR::TAlignment FAlignment = QR::taLeftJustify;
    std::function<QVariant()> FField;
    QString FText;
    QString FCheckedText;
    bool FRefusalTold = false;
    TQRRichSource FSource = TQRRichSource::Plain;
};

} // namespace

void RegisterRichOutputs()
{
    TQRControlKinds& kinds = TQRControlKinds::Instance();
    kinds.SetOutputCompiler(&TQRRichText::staticMetaObject, CompileOutput<TQRRichOutput, TQRRichOutput::Rich>);
    kinds.SetOutputCompiler(&TQRDBRichText::staticMetaObject, TQRRichOutput::CompileDBRich);
    kinds.SetOutputCompiler(&TQRHTMLLabel::staticMetaObject, CompileOutput<TQRRichOutput, TQRRichOutput::Html>);
}
