#include "engine/model/QuickRep.h"
#include "engine/model/QRBands.h"
#include "engine/Log.h"
#include "platform/Log.h"
#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <utility>

namespace {

TQRExportWindowFactory& ExportWindowFactory()
{
    static TQRExportWindowFactory factory;
    return factory;
}

} // namespace

TQuickRep::TQuickRep(QWidget* parent) : TQRControl(parent), FFont(this), FFrame(this), FPage(this)
{
    SetInitialSize(794, 1123);
    if (ExportWindowFactory())
        FExportWindow = ExportWindowFactory()(*this);
}

TQuickRep::~TQuickRep()
{
    // Owned components go first, while the report is still whole; the export window after them.
    DestroyComponents();
    FExportWindow.reset();
}

void TQuickRep::SetExportWindowFactory(TQRExportWindowFactory factory)
{
    ExportWindowFactory() = std::move(factory);
}

void TQuickRep::SetDataSet(TDataSet* v)
{
    FDataSet = v;
    if (!FExportWindow || !v)
        return;
    try {
        FExportWindow->Feed(v);
    } catch (...) {
        // The window only mirrors the data set; the report works without it.
        platform::LogDropped(lcEngine, "export window not fed");
    }
}

void TQuickRep::FeedExportWindow()
{
    if (FExportWindow)
        FExportWindow->Feed(FDataSet);
}

void TQuickRep::Loaded()
{
    TQRControl::Loaded();
    // The page's lines first, then what the reader held (texts cut, numbers a setter held: the
    // reader's dynamic property "tolvidarHeldValues"), before what its bands note as they load.
    const char* const readerHeld = "tolvidarHeldValues";
    FHeld = FPage.HoldToPage() + property(readerHeld).toStringList() + FHeld;
    setProperty(readerHeld, QVariant());
}

QStringList TQuickRep::TakeHeldValues()
{
    return std::exchange(FHeld, {});
}

void TQuickRep::SetZoom(int v)
{
    v = std::clamp(v, 1, kMaxZoom);
    if (v == FZoom)
        return;
    FZoom = v;
    ApplyZoom();
    update();
    for (TQRControl* control : findChildren<TQRControl*>()) {
        control->ApplyZoom();
        control->update();
    }
    if (OnBandsArranged)
        OnBandsArranged();
}

std::vector<TQRCustomBand*> TQuickRep::Bands() const
{
    std::vector<TQRCustomBand*> bands;
    for (TComponent* c : Components())
        if (auto* band = qobject_cast<TQRCustomBand*>(c->Object()))
            bands.push_back(band);
    return bands;
}

std::vector<TDataSet*> TQuickRep::DataSets() const
{
    std::vector<TDataSet*> sets;
    for (TComponent* c : Components())
        if (auto* ds = qobject_cast<TDataSet*>(c->Object()))
            sets.push_back(ds);
    return sets;
}

namespace {

// Place of a band kind from the top of the page.
int BandRank(QR::TQRBandType type)
{
    switch (type) {
    case QR::rbPageHeader: return 0;
    case QR::rbTitle: return 1;
    case QR::rbColumnHeader: return 2;
    case QR::rbGroupHeader: return 3;
    case QR::rbDetail: return 4;
    case QR::rbSubDetail: return 5;
    case QR::rbGroupFooter: return 6;
    case QR::rbSummary: return 7;
    case QR::rbPageFooter: return 8;
    default: return 9;
    }
}

} // namespace

void TQuickRep::RequestBandLayout()
{
    if (!FArranging)
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

bool TQuickRep::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved: RequestBandLayout(); break;
    case QEvent::LayoutRequest: ArrangeBands(); return true;
    default: break;
    }
    return TQRControl::event(e);
}

namespace {

// Millimetres of the page as whole report pixels, held within what a widget can take.
int PixelsOfMM(double mm)
{
    const double px = mm * kPixelsPerMM;
    if (!(px > 0)) // also NaN
        return 0;
    return px >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : qRound(px);
}

} // namespace

void TQuickRep::ArrangeBands()
{
    if (FArranging)
        return;
    FArranging = true;
    bool moved = false;
    const QSizeF pageMM = FPage.PageSizeMM();
    const QSize pageSize(PixelsOfMM(pageMM.width()), PixelsOfMM(pageMM.height()));
    if (Bounds().size() != pageSize) {
        SetBounds(Left(), Top(), pageSize.width(), pageSize.height());
        moved = true;
    }

    // Bands on the report in component order; child bands go after their parents.
    std::vector<TQRCustomBand*> top;
    std::vector<TQRChildBand*> children;
    for (TQRCustomBand* band : Bands()) {
        if (band->parentWidget() != this)
            continue;
        auto* child = qobject_cast<TQRChildBand*>(band);
        if (child && child->ParentBand() && child->ParentBand() != band)
            children.push_back(child);
        else
            top.push_back(band);
    }
    std::stable_sort(top.begin(), top.end(), [](const TQRCustomBand* a, const TQRCustomBand* b) {
        return BandRank(a->BandType()) < BandRank(b->BandType());
    });
    std::vector<TQRCustomBand*> ordered;
    std::vector<bool> placed(children.size(), false);
    // Each child is placed once, so a chain of child bands ends even when it loops.
    const auto appendWithChildren = [&](auto&& self, TQRCustomBand* band) -> void {
        ordered.push_back(band);
        for (size_t i = 0; i < children.size(); ++i)
            if (!placed[i] && children[i]->ParentBand() == band) {
                placed[i] = true;
                self(self, children[i]);
            }
    };
    for (TQRCustomBand* band : top)
        appendWithChildren(appendWithChildren, band);
    for (size_t i = 0; i < children.size(); ++i)
        if (!placed[i])
            ordered.push_back(children[i]);

    const int left = PixelsOfMM(FPage.LeftMargin());
    const int width = pageSize.width() - left - PixelsOfMM(FPage.RightMargin());
    qint64 y = PixelsOfMM(FPage.TopMargin());
    for (TQRCustomBand* band : ordered) {
        const QRect target(left, int(std::min<qint64>(y, QWIDGETSIZE_MAX)), std::max(width, 1), band->Height());
        if (band->Bounds() != target) {
            band->SetBounds(target.x(), target.y(), target.width(), target.height());
            moved = true;
        }
        y += band->Height();
    }
    FArranging = false;
    if (moved && OnBandsArranged)
        OnBandsArranged();
}
