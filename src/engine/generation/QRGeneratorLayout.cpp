/*
 * Lays bands out on pages. PrintBand runs a band's before-print event, decides whether a page or
 * column break comes first, measures the band, places it and then prints its child band. Measure
 * asks each enabled control how much room it needs, and Place turns the band and its controls into
 * page items at the running y. Every routine here shares y, maxY, column and noBreak. StartPage
 * and EndPage frame each page with overlays, page headers, titles, column headers, reprinted group
 * headers, wild bands, page footers and the report's frame, and NewPage and NextColumnOrPage chain
 * the two.
 */
#include "engine/generation/QRGeneratorImpl.h"
#include "engine/model/QRBands.h"
#include "engine/model/QRPrintables.h"
#include "engine/model/QuickRep.h"
#include <algorithm>

double TQRGenerator::Impl::Measure(BandOut* b)
{
    // This is the number of the page the band is about to go on, so controls that show it during
    // Prepare see the current page.
    info.pageNumber = prepared->PageCount() + 1;
    double height = b->band->Height();
    for (size_t i = 0; i < b->controls.size(); ++i) {
        TQRControlOutput& c = *b->controls[i];
        if (!c.Control()->Enabled())
            continue;
        // needs[i] keeps what Prepare returned, for Place and PlaceInParts to read. A disabled
        // control keeps its old entry and is skipped there too.
        b->needs[i] = c.Prepare(info);
        // The band grows to reach its lowest control: a band 20 high with a control at top 5
        // needing 30 becomes 35 high.
        height = std::max(height, c.Control()->Top() + b->needs[i]);
        // One control's long work (a large picture read) lets the run stop before the next.
        KeepAlive();
    }
    return height;
}

void TQRGenerator::Impl::Place(BandOut* b, double height, int part)
{
    // Only a column band in a layout of several columns takes one column's slot. With left 10,
    // columnWidth 100, columnSpace 5 and column 2, x = 10 + 2 * 105 = 220.
    const bool col = b->column && columns > 1;
    const QRectF rect(col ? left + column * (columnWidth + columnSpace) : left, y, col ? columnWidth : printWidth,
                      height);
    // This is the index of the band entry pushed below. Every item of this band refers to it.
    const auto bandIndex = quint16(page.bands.size());
    TQRPageBand pb;
    pb.name = quint16(b->name);
    pb.type = quint8(b->band->BandType());
    pb.x = float(rect.x());
    pb.y = float(rect.y());
    pb.w = float(rect.width());
    pb.h = float(rect.height());
    page.bands.push_back(pb);
    // The fill goes in before the controls' items, so it lies under them.
    if (!b->band->TransparentBand() && b->band->Color() != QR::clWhite) {
        TQRPageItem fill;
        fill.kind = TQRPageItem::Rect;
        fill.band = bandIndex;
        fill.fill = ColorToQColor(b->band->Color()).rgba();
        fill.x = pb.x;
        fill.y = pb.y;
        fill.w = pb.w;
        fill.h = pb.h;
        page.items.push_back(fill);
    }
    for (size_t i = 0; i < b->controls.size(); ++i)
        if (b->controls[i]->Control()->Enabled() && (part == 0 || b->controls[i]->Splits()))
            b->controls[i]->Emit(page, bandIndex, rect, b->needs[i]);
    AddFrameItems(page, bandIndex, *b->band->Frame(), rect);
    y += height;
    // maxY keeps the lowest point reached in any column, so a later full-width band can start
    // below all of them.
    maxY = std::max(maxY, y);
}

namespace {

// How often a run reports progress between pages.
constexpr qint64 kProgressMs = 40;

} // namespace

void TQRGenerator::Impl::KeepAlive()
{
    // A cancelled run reports at once, so that Progress can stop it. Otherwise progress is
    // reported at most once every kProgressMs.
    if (cancelled || sinceProgress.elapsed() >= kProgressMs)
        Progress();
}

double TQRGenerator::Impl::LinkedHeight(const BandOut* b)
{
    double height = 0;
    int guard = 0;
    // Follows the LinkBand chain until it ends, returns to the band itself or has taken 64 steps,
    // so a loop of links cannot hang the run.
    for (TQRCustomBand* l = b->band->LinkBand(); l && l != b->band && guard < 64; l = l->LinkBand(), ++guard) {
        if (!l->Enabled())
            continue;
        BandOut* linked = byBand.value(l);
        // A linked band with compiled output is measured with the current data. Any other linked
        // band counts its design height.
        height += linked ? Measure(linked) : l->Height();
    }
    return height;
}

bool TQRGenerator::Impl::PrintBand(BandOut* b)
{
    if (!b)
        return false;
    CheckCancel();
    KeepAlive();
    bool print = true;
    // The event runs before the Enabled test, so it can stop the print by clearing print.
    if (b->band->BeforePrint)
        b->band->BeforePrint(b->band, print);
    if (!print || !b->band->Enabled())
        return false;
    // Breaks are skipped while noBreak is set, which happens while the page set-up and the aside
    // bands print their fixed bands.
    if (!noBreak) {
        if (!b->column || columns == 1) {
            // A full-width band goes below every column.
            if (column > 0 || maxY > y)
                y = maxY;
            column = 0;
        }
        // The 0.01 tolerance keeps a band that forces a new page at the very top of the content
        // from leaving an empty page.
        if (b->band->ForceNewPage() && y > contentTop + 0.01)
            NewPage();
        else if (b->band->ForceNewColumn() && b->column && y > columnTop + 0.01)
            NextColumnOrPage();
    }
    double height = Measure(b);
    // The band is split only when it cannot fit even on an empty page or column and it has an
    // enabled control that splits. A band that is too tall but has no such control is placed
    // whole.
    if (!noBreak && height > bottomLimit - PageTop(b) + 0.01
        && std::any_of(b->controls.begin(), b->controls.end(),
                       [](const auto& c) { return c->Control()->Enabled() && c->Splits(); })) {
        // Taller than any page: it starts here and goes on over the next pages.
        PlaceInParts(b);
    } else {
        // The band and its linked bands must fit together. With y 900, height 50, linked 80 and
        // bottomLimit 1000, the total reaches 1030, so the band breaks first, unless it already
        // stands at the top, where a break would gain no room.
        const double together = noBreak ? 0 : height + LinkedHeight(b);
        if (!noBreak && y + together > bottomLimit + 0.01 && y > PageTop(b) + 0.01) {
            BreakFor(b);
            // The band is measured again because the new page number can change what its controls
            // show.
            height = Measure(b);
        }
        // An aligned summary is pushed down until its bottom meets bottomLimit, and it is never
        // moved up.
        if (!noBreak && b->band->AlignToBottom() && b->band->BandType() == QR::rbSummary)
            y = std::max(y, bottomLimit - height);
        Place(b, height);
    }
    for (const auto& c : b->controls)
        if (c->Control()->Enabled())
            c->AfterPrint();
    // A band without a child passes nullptr, which returns at once.
    PrintBand(b->child);
    return true;
}

double TQRGenerator::Impl::PageTop(const BandOut* b) const
{
    return b->column ? columnTop : contentTop;
}

void TQRGenerator::Impl::BreakFor(const BandOut* b)
{
    if (b->column)
        NextColumnOrPage();
    else
        NewPage();
    // After a page break, a full-width band starts below the lowest point already used on the new
    // page.
    if (!b->column && maxY > y)
        y = maxY;
}

void TQRGenerator::Impl::PlaceInParts(BandOut* b)
{
    // The band's own height (what does not go on) starts on a page with room for it.
    if (y > PageTop(b) + 0.01 && y + b->band->Height() > bottomLimit + 0.01)
        BreakFor(b);
    for (int part = 0;; ++part) {
        CheckCancel();
        const bool first = part == 0;
        const bool atTop = y <= PageTop(b) + 0.01;
        // In the first part, each splitting control gets this room minus its own top.
        const double room = bottomLimit - y;
        // Only the first part carries the band's design height and the controls' tops. Later parts
        // start at the band's top and are only as tall as the parts taken.
        double height = first ? b->band->Height() : 0;
        bool more = false;
        for (size_t i = 0; i < b->controls.size(); ++i) {
            TQRControlOutput& c = *b->controls[i];
            if (!c.Control()->Enabled())
                continue;
            const double top = first ? c.Control()->Top() : 0;
            if (c.Splits()) {
                height = std::max(height, top + c.TakePart(room - top, first, atTop));
                more = more || c.HasRest();
            } else if (first) {
                height = std::max(height, top + b->needs[i]);
            }
        }
        Place(b, height, part);
        // The loop ends once no splitting control has anything left. Otherwise the next part goes
        // to the next column or page.
        if (!more)
            break;
        BreakFor(b);
    }
}

void TQRGenerator::Impl::PrintAll(const std::vector<BandOut*>& bands)
{
    for (BandOut* b : bands)
        PrintBand(b);
}

void TQRGenerator::Impl::PrintAside(const std::vector<BandOut*>& bands, double atY)
{
    if (bands.empty())
        return;
    // Saves the position, prints at atY in column 0 with breaks off, then restores it, so these
    // bands take no room in the flow.
    const double keepY = y, keepMaxY = maxY;
    const bool keepNoBreak = noBreak;
    const int keepColumn = column;
    noBreak = true;
    y = atY;
    column = 0;
    PrintAll(bands);
    y = keepY;
    maxY = keepMaxY;
    noBreak = keepNoBreak;
    column = keepColumn;
}

void TQRGenerator::Impl::StartPage()
{
    page.Clear();
    pageOpen = true;
    column = 0;
    y = top;
    maxY = y;
    const bool first = prepared->PageCount() == 0;
    // Overlay bands lie under everything else, from the top of the page.
    PrintAside(overlays, top);
    noBreak = true;
    // Page headers are left off the first page unless the FirstPageHeader option is set. Titles
    // print only on the first page, below the headers.
    if (!first || report.Options().testFlag(QR::FirstPageHeader))
        PrintAll(pageHeaders);
    if (first)
        PrintAll(titles);
    noBreak = false;
    // columnTop lies below the headers and titles, and contentTop below the column headers.
    // ForceNewPage and ForceNewColumn compare y against these.
    columnTop = y;
    PrintColumnHeaders();
    contentTop = y;
    // Reprinted group headers print with breaks allowed, like any other band.
    for (Group* g : openGroups)
        if (g->band->ReprintOnNewPage())
            PrintBand(g->header);
}

void TQRGenerator::Impl::PrintColumnHeaders()
{
    noBreak = true;
    PrintAll(columnHeaders);
    noBreak = false;
}

void TQRGenerator::Impl::EndPage(bool last)
{
    // Wild bands right below the content of the page.
    PrintAside(wilds, std::max(y, maxY));
    // Footers print on every page but the last, and on the last only when LastPageFooter is set.
    // They always start at footerTop, however far the content reached.
    if (!last || report.Options().testFlag(QR::LastPageFooter)) {
        noBreak = true;
        y = footerTop;
        column = 0;
        maxY = y;
        PrintAll(pageFooters);
        noBreak = false;
    }
    const TQRPage& p = *report.Page();
    // The report frame spans from top down to the page height less the bottom margin, converted
    // from millimetres to pixels.
    AddFrameItems(page, TQRPageItem::kPageBand, *report.Frame(),
                  QRectF(left, top, printWidth, pageHeight - top - p.BottomMargin() * kPixelsPerMM));
    // Handed over without copying its items; the moved-from page starts empty.
    prepared->AddPage(std::move(page));
    ++pagesDone;
    page.Clear();
    pageOpen = false;
    // Progress runs after each page, and it can stop the run.
    Progress();
}

void TQRGenerator::Impl::NewPage()
{
    EndPage(false);
    StartPage();
}

void TQRGenerator::Impl::NextColumnOrPage()
{
    // With 3 columns, columns 0 and 1 move on to the next column, and column 2 starts a new page.
    if (column + 1 < columns) {
        ++column;
        y = columnTop;
        PrintColumnHeaders();
    } else {
        NewPage();
    }
}
