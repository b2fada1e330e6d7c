// Output of formatted texts: rich texts (RTF or plain lines), rich texts from a field and
// HTML labels, laid out as the designer shows them and stretched with their text when asked.
#include "engine/generation/QRControlOutput.h"
#include "engine/text/QRRichResources.h"
#include "engine/generation/QRDataContext.h"
#include "engine/model/QRControlKinds.h"
#include "engine/model/QRGraphicControls.h"
#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>

namespace {

// Where a document may be cut between pages: the top of each line outside tables and of each
// table (a table goes whole), with the cursor position there; the document's end comes last.
struct TCut {
    double y = 0;
    int position = 0;
};

// Adds cuts for the direct children of `frame` only, in document order, so y rises along the list.
// A child frame such as a table adds one cut at its bounding top, with the position just before
// its first character, and its inner lines add none. Each laid-out line of a block adds a cut at
// the block's y plus the line's y, with the block's position plus the line's text start.
void AddCuts(const QTextDocument& doc, QTextFrame* frame, std::vector<TCut>& cuts, const std::function<void()>& poll)
{
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    int blocks = 0;
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            cuts.push_back({layout->frameBoundingRect(child).top(), child->firstPosition() - 1});
            continue;
        }
        const QTextBlock block = it.currentBlock();
        const QTextLayout* lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            cuts.push_back({lines->position().y() + line.y(), block.position() + line.textStart()});
        }
        // Polls after every 256th block (256, 512, …), not after each one, so that long documents
        // still let the run check for cancel.
        if (++blocks % 256 == 0 && poll)
            poll();
    }
}

// The part [from, to) of the document as HTML that lays out as that part did.
QString PartHtml(QTextDocument& doc, int from, int to)
{
    // When `to` is a paragraph's first position, the range stops one character earlier. For
    // example, with "ab\ncd", to = 3 becomes 2, so the part is "ab" without the break before "cd".
    if (to > from && doc.findBlock(to).position() == to)
        --to; // the paragraph's end goes with the next part
    QTextCursor range(&doc);
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    // A fresh document with the source's default font and no margin, so the part's first line
    // starts at the top of its box.
    QTextDocument part;
    part.setDefaultFont(doc.defaultFont());
    part.setDocumentMargin(0);
    QTextCursor into(&part);
    QTextCursor at(&doc);
    at.setPosition(from);
    // Copies the block and character formats found at `from`, so a part that starts mid-paragraph
    // keeps that paragraph's formatting in the new document.
    into.setBlockFormat(at.blockFormat());
    into.setCharFormat(at.charFormat());
    into.insertFragment(QTextDocumentFragment(range));
    return part.toHtml();
}

// One output per rich control. Prepare is called for each print; TakePart is then called once per
// page while the text goes on. Emit draws either the whole control or, once TakePart has run
// (FInPart), only the current part.
class TQRRichOutput : public TQRControlOutput {
public:
    enum Kind { Rich, DBRich, Html };

    // Controls that are not TQRRichText are treated as labels. A transparent label gets a white
    // background, which Emit never fills. Only labels can turn wrapping off, and they do so when
    // auto-size is set.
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

    // Clears any part state left from the last print. A document is laid out only when the text
    // stretches or a resource check is due; otherwise the designed height is returned without
    // layout.
    double Prepare(const TQRRunInfo& info) override
    {
        FInfo = &info;
        FInPart = false;
        FDocument.reset();
        FCuts.clear();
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
        TQRRichSpec spec = FPrepared.RichSpecOf(item);
        spec.poll = info.keepAlive;
        // The document is built from the same item Emit draws, so it is measured at the control's
        // width.
        std::shared_ptr<QTextDocument> doc = RichDocument(spec);
        if (check) {
            FCheckedText = FText;
            const QString refused = RefusedResourcesMessage(FControl->Name(), RefusedResources(*doc));
            if (!refused.isEmpty()) {
                FPrepared.AddWarning(refused);
                FRefusalTold = true;
            }
        }
        // A document built only for the check is not kept, so FDocument stays null and TakePart
        // returns 0.
        if (!FStretch)
            return FControl->Height();
        FDocument = std::move(doc);
        // Never shorter than the design. A 40-high control holding 130 of text gives 130; holding
        // 25 of text it gives 40.
        return qMax<double>(FControl->Height(), RichDocumentHeight(*FDocument));
    }

    bool Splits() const override { return FStretch; }

    double TakePart(double room, bool first, bool atTop) override
    {
        if (!FDocument)
            return 0;
        // Cuts are built once per print, because Prepare clears them. A final cut at the
        // document's height and last character position closes the list.
        if (FCuts.empty()) {
            AddCuts(*FDocument, FDocument->rootFrame(), FCuts, FInfo ? FInfo->keepAlive : std::function<void()>());
            FCuts.push_back({RichDocumentHeight(*FDocument), FDocument->characterCount() - 1});
            FCut = 0;
        } else if (FInPart) {
            FCut = FNextCut;
        }
        FInPart = true;
        FFirstPart = first;
        const double from = FCuts[FCut].y;
        // The last cut that fits; the next one when none does on a page of its own.
        size_t next = FCut;
        // Example: cuts at y 0, 20, 40, 60 and room 45 give next = 2 and height 40, since 60 − 0
        // exceeds 45.01. The 0.01 absorbs rounding.
        while (next + 1 < FCuts.size() && FCuts[next + 1].y - from <= room + 0.01)
            ++next;
        // At a page's top at least one cut is taken, even if it is taller than the room, so each
        // new page moves the text on.
        if (next == FCut && atTop && FCut + 1 < FCuts.size())
            next = FCut + 1;
        FNextCut = next;
        // When nothing fits and the part is not at the top, the part is empty with height 0.
        // FNextCut then equals FCut, so the next call starts at the same cut.
        FPartHtml.clear();
        FPartHeight = FCuts[next].y - from;
        if (next > FCut) {
            FPartHtml = PartHtml(*FDocument, FCuts[FCut].position, FCuts[next].position);
            if (FInfo && FInfo->keepAlive)
                FInfo->keepAlive();
        }
        return FPartHeight;
    }

    // False before the first TakePart. After that, true while the part did not reach the final
    // cut.
    bool HasRest() const override { return FInPart ? FNextCut + 1 < FCuts.size() : false; }

    void Emit(TQRPreparedPage& page, quint16 bandIndex, const QRectF& band, double stretchedHeight) const override
    {
        QRectF box = BoxOn(band);
        if (FInPart) {
            // One page's part of a text that goes on over pages, as a document of its own.
            if (FPartHtml.isEmpty())
                return;
            // Parts after the first start at the band's top rather than at the control's own
            // offset.
            if (!FFirstPart)
                box.moveTop(band.top());
            box.setHeight(FPartHeight);
        } else if (FStretch) {
            box.setHeight(stretchedHeight);
        }
        // Only HTML labels align to the band; the cast holds because Html outputs are made only
        // for HTML labels.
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
            if (FInPart) {
                item.text = FPartHtml;
                // Part text comes from toHtml, so the RTF flag that Fill may have set from the
                // source is replaced by the HTML flag.
                item.flags = (item.flags & ~(TQRPageItem::RichRtf | TQRPageItem::RichHtml)) | TQRPageItem::RichHtml;
            }
            page.items.push_back(item);
        }
        // The frame is drawn even when the text is empty.
        AddFrameItems(page, bandIndex, *FControl->Frame(), box);
    }

    static std::unique_ptr<TQRControlOutput> CompileDBRich(TQRPrintable* control, TQRDataContext& data,
                                                           TQRPreparedReport& prepared, TDataSet*)
    {
        auto* rich = static_cast<TQRDBRichText*>(control);
        auto out = std::make_unique<TQRRichOutput>(control, prepared, DBRich);
        // The field is read at each Prepare, so each print shows the current record's value.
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
        // Left alignment gives no alignment flag; plain source gives no source flag.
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
    // Once a warning has been given, no further checks are made for this output.
    bool FRefusalTold = false;
    TQRRichSource FSource = TQRRichSource::Plain;
    const TQRRunInfo* FInfo = nullptr;
    // The document measured for this print and, while it goes on over pages, its cuts and the
    // part on the page being made.
    std::shared_ptr<QTextDocument> FDocument;
    std::vector<TCut> FCuts;
    size_t FCut = 0, FNextCut = 0;
    bool FInPart = false;
    bool FFirstPart = true;
    QString FPartHtml;
    double FPartHeight = 0;
};

} // namespace

// Plain rich texts and HTML labels use the generic compiler with their kind; database rich texts
// also bind their field.
void RegisterRichOutputs()
{
    TQRControlKinds& kinds = TQRControlKinds::Instance();
    kinds.SetOutputCompiler(&TQRRichText::staticMetaObject, CompileOutput<TQRRichOutput, TQRRichOutput::Rich>);
    kinds.SetOutputCompiler(&TQRDBRichText::staticMetaObject, TQRRichOutput::CompileDBRich);
    kinds.SetOutputCompiler(&TQRHTMLLabel::staticMetaObject, CompileOutput<TQRRichOutput, TQRRichOutput::Html>);
}
