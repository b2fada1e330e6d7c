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
#include <cmath>
#include <limits>

namespace {

// Where a document may be cut between pages: the top of each line outside tables, of each table
// and of each of its rows that no cell of an earlier row reaches into, with the cursor position
// there (for a row, the table and the row); the document's end comes last.
struct TCut {
    double y = 0;
    int position = 0;
    QTextTable* table = nullptr;
    int row = 0;
};

void AddTableCuts(const QTextDocument& doc, QTextTable* table, std::vector<TCut>& cuts)
{
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    cuts.push_back({layout->frameBoundingRect(table).top(), table->firstPosition() - 1, table, 0});
    const QTextTableFormat format = table->format();
    const double above = format.cellPadding() + format.border();
    for (int r = 1; r < table->rows(); ++r) {
        double top = std::numeric_limits<double>::infinity();
        bool spanned = false;
        for (int c = 0; c < table->columns() && !spanned; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            spanned = cell.row() != r;
            if (!spanned)
                top = std::min(top, layout->blockBoundingRect(cell.firstCursorPosition().block()).top() - above);
        }
        if (!spanned && std::isfinite(top))
            cuts.push_back({top, table->cellAt(r, 0).firstPosition(), table, r});
    }
}

void AddCuts(const QTextDocument& doc, QTextFrame* frame, std::vector<TCut>& cuts, const std::function<void()>& poll)
{
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    int blocks = 0;
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            if (auto* table = qobject_cast<QTextTable*>(child))
                AddTableCuts(doc, table, cuts);
            else
                cuts.push_back({layout->frameBoundingRect(child).top(), child->firstPosition() - 1});
            if (poll)
                poll();
            continue;
        }
        const QTextBlock block = it.currentBlock();
        const QTextLayout* lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            cuts.push_back({lines->position().y() + line.y(), block.position() + line.textStart()});
        }
        if (++blocks % 256 == 0 && poll)
            poll();
    }
}

// The part between cuts `from` and `to` of the document as HTML that lays out as that part did:
// its text, and of a table the rows it holds.
QString PartHtml(QTextDocument& doc, const std::vector<TCut>& cuts, size_t from, size_t to)
{
    QTextDocument part;
    part.setDefaultFont(doc.defaultFont());
    part.setDocumentMargin(0);
    QTextCursor into(&part);
    for (size_t i = from, j = from; i < to; i = j) {
        const TCut& cut = cuts[i];
        QTextCursor range(&doc);
        j = i + 1;
        while (j < to && (cuts[j].table == cut.table))
            ++j;
        if (cut.table) {
            const int last = cuts[j].table == cut.table ? cuts[j].row - 1 : cut.table->rows() - 1;
            range.setPosition(cut.table->cellAt(cut.row, 0).firstPosition());
            range.setPosition(cut.table->cellAt(last, cut.table->columns() - 1).lastPosition(),
                              QTextCursor::KeepAnchor);
        } else {
            int end = cuts[j].position;
            if (end > cut.position && doc.findBlock(end).position() == end)
                --end; // the paragraph's end goes with the next part
            range.setPosition(cut.position);
            range.setPosition(end, QTextCursor::KeepAnchor);
            if (i == from) {
                QTextCursor at(&doc);
                at.setPosition(cut.position);
                into.setBlockFormat(at.blockFormat());
                into.setCharFormat(at.charFormat());
            }
        }
        into.insertFragment(QTextDocumentFragment(range));
    }
    return part.toHtml();
}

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
        std::shared_ptr<QTextDocument> doc = RichDocument(spec);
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
        FDocument = std::move(doc);
        return qMax<double>(FControl->Height(), RichDocumentHeight(*FDocument));
    }

    bool Splits() const override { return FStretch; }

    double TakePart(double room, bool first, bool atTop) override
    {
        if (!FDocument)
            return 0;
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
        while (next + 1 < FCuts.size() && FCuts[next + 1].y - from <= room + 0.01)
            ++next;
        if (next == FCut && atTop && FCut + 1 < FCuts.size())
            next = FCut + 1;
        FPartHtml.clear();
        FPartHeight = 0;
        // The part as drawn on its own (a table's borders at both ends) may stand taller than
        // its cuts say: then it ends a cut earlier.
        for (; next > FCut; --next) {
            FPartHtml = PartHtml(*FDocument, FCuts, FCut, next);
            FPartHeight = PartHeight(FPartHtml);
            if (FInfo && FInfo->keepAlive)
                FInfo->keepAlive();
            if (FPartHeight <= room + 0.01 || next == FCut + 1)
                break;
        }
        if (FPartHeight > room + 0.01 && atTop) {
            // Taller than a page and not to be cut (a table row, a picture): its top is printed.
            FPartHeight = std::max(0.0, room);
            FPrepared.AddWarning(QStringLiteral("%1: część tekstu nie mieści się na stronie; wydrukowano jej początek.")
                                     .arg(FControl->Name()));
        }
        FNextCut = next;
        return FPartHeight;
    }

    bool HasRest() const override { return FInPart ? FNextCut + 1 < FCuts.size() : false; }

    void Emit(TQRPreparedPage& page, quint16 bandIndex, const QRectF& band, double stretchedHeight) const override
    {
        QRectF box = BoxOn(band);
        if (FInPart) {
            // One page's part of a text that goes on over pages, as a document of its own.
            if (FPartHtml.isEmpty())
                return;
            if (!FFirstPart)
                box.moveTop(band.top());
            box.setHeight(FPartHeight);
        } else if (FStretch) {
            box.setHeight(stretchedHeight);
            // A band that cannot go on over pages (a page header, a title) shows what fits.
            if (FInfo && box.height() > FInfo->pageRoom + 0.01) {
                box.setHeight(FInfo->pageRoom);
                FPrepared.AddWarning(QStringLiteral("%1: tekst nie mieści się na stronie; wydrukowano jego początek.")
                                         .arg(FControl->Name()));
            }
        }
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
                item.flags = (item.flags & ~(TQRPageItem::RichRtf | TQRPageItem::RichHtml)) | TQRPageItem::RichHtml;
            }
            page.items.push_back(item);
        }
        AddFrameItems(page, bandIndex, *FControl->Frame(), box);
    }

    // The height of a part as the outputs lay it out.
    double PartHeight(const QString& html) const
    {
        TQRPageItem item;
        Fill(item, QRectF(0, 0, FControl->Width(), FControl->Height()));
        TQRRichSpec spec = FPrepared.RichSpecOf(item);
        spec.text = html;
        spec.source = TQRRichSource::Html;
        return RichDocumentHeight(*MakeRichDocument(spec));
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

void RegisterRichOutputs()
{
    TQRControlKinds& kinds = TQRControlKinds::Instance();
    kinds.SetOutputCompiler(&TQRRichText::staticMetaObject, CompileOutput<TQRRichOutput, TQRRichOutput::Rich>);
    kinds.SetOutputCompiler(&TQRDBRichText::staticMetaObject, TQRRichOutput::CompileDBRich);
    kinds.SetOutputCompiler(&TQRHTMLLabel::staticMetaObject, CompileOutput<TQRRichOutput, TQRRichOutput::Html>);
}
