#include "engine/model/QRControl.h"
#include <algorithm>
#include "engine/model/QRControlKinds.h"
#include "engine/model/QuickRep.h"
#include "platform/PlainText.h"
#include <QEvent>
#include <QPainter>

namespace {

// Scale of the report a widget belongs to, itself included; 1 outside a report.
double ReportScale(const QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (auto* report = qobject_cast<const TQuickRep*>(w))
            return report->Zoom() > 0 ? report->Zoom() / 100.0 : 1.0;
    return 1.0;
}

// One axis of logical bounds in screen pixels: the place at the parent's scale, the far edge
// at the control's, so that neighbouring controls meet without gaps.
void AxisToScreen(int pos, int len, double scale, double placeScale, int& sPos, int& sLen)
{
    sPos = qRound(pos * placeScale);
    sLen = qRound((pos + len) * scale) - qRound(pos * scale);
}

// The reverse for a screen axis that changed from the applied one: each edge moves by its
// screen move divided by the scale, an edge that stays keeps its logical place.
void AxisFromScreen(int sPos, int sLen, int aPos, int aLen, int& pos, int& len, double scale, double placeScale)
{
    const int end = pos + len;
    const int dPos = sPos - aPos;
    const int newPos = dPos ? pos + qRound(dPos / placeScale) : pos;
    if (sPos + sLen == aPos + aLen)
        len = end - newPos;
    else if (sLen != aLen)
        len += qRound((sLen - aLen) / scale);
    pos = newPos;
}

} // namespace

TQRControl::TQRControl(QWidget* parent) : QWidget(parent), FBounds(geometry()), FApplied(geometry()) {}

void TQRControl::SetHint(const QString& v)
{
    FHint = v;
    setToolTip(FShowHint ? platform::PlainToolTip(FHint) : QString());
}

void TQRControl::SetShowHint(bool v)
{
    FShowHint = v;
    setToolTip(FShowHint ? platform::PlainToolTip(FHint) : QString());
}

double TQRControl::ZoomScale() const
{
    return ReportScale(this);
}

QRect TQRControl::FromScreen(const QRect& screen) const
{
    int x = FBounds.x(), w = FBounds.width(), y = FBounds.y(), h = FBounds.height();
    AxisFromScreen(screen.x(), screen.width(), FApplied.x(), FApplied.width(), x, w, FAppliedScale, FAppliedPlaceScale);
    AxisFromScreen(screen.y(), screen.height(), FApplied.y(), FApplied.height(), y, h, FAppliedScale,
                   FAppliedPlaceScale);
    return {x, y, w, h};
}

void TQRControl::SyncFromWidget() const
{
    const QRect g = geometry();
    if (g == FApplied)
        return;
    FBounds = FromScreen(g);
    FApplied = g;
}

QRect TQRControl::Bounds() const
{
    SyncFromWidget();
    return FBounds;
}

void TQRControl::ApplyZoom()
{
    SyncFromWidget();
    FAppliedScale = ZoomScale();
    FAppliedPlaceScale = ReportScale(parentWidget());
    int x, y, w, h;
    AxisToScreen(FBounds.x(), FBounds.width(), FAppliedScale, FAppliedPlaceScale, x, w);
    AxisToScreen(FBounds.y(), FBounds.height(), FAppliedScale, FAppliedPlaceScale, y, h);
    FApplied = QRect(x, y, w, h);
    setGeometry(FApplied);
}

namespace {

// Bounds are held within what a widget can take, as the widget layer clamps them; a damaged
// report file cannot overflow the zoom and edge arithmetic.
int ClampPos(int v)
{
    return std::clamp(v, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}
int ClampLen(int v)
{
    return std::clamp(v, 0, QWIDGETSIZE_MAX);
}

// Dynamic property: the height last given when the widget's limits held it (see TQRCustomBand).
const char* const kGivenHeight = "tolvidarGivenHeight";

} // namespace

void TQRControl::SetInitialSize(int width, int height)
{
    SyncFromWidget();
    FBounds.setSize(QSize(ClampLen(width), ClampLen(height)));
    ApplyZoom();
}

void TQRControl::SetBounds(int left, int top, int width, int height)
{
    // A height beyond what a widget takes (a file's value) is kept beside it, so that what holds
    // it to a page can name it.
    if (height != ClampLen(height) || property(kGivenHeight).isValid())
        setProperty(kGivenHeight, height != ClampLen(height) ? QVariant(height) : QVariant());
    FBounds = QRect(ClampPos(left), ClampPos(top), ClampLen(width), ClampLen(height));
    FApplied = geometry();
    ApplyZoom();
    BoundsChanged();
    Q_EMIT BoundsSet();
}

void TQRControl::SetScreenBounds(const QRect& screen)
{
    SyncFromWidget();
    const QRect b = FromScreen(screen);
    SetBounds(b.x(), b.y(), b.width(), b.height());
}

bool TQRControl::event(QEvent* event)
{
    // Moved into another report (or out of one): place the widgets at that report's zoom.
    if (event->type() == QEvent::ParentChange) {
        ApplyZoom();
        for (TQRControl* child : findChildren<TQRControl*>())
            child->ApplyZoom();
    }
    return QWidget::event(event);
}

void TQRControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double scale = ZoomScale();
    if (scale != 1.0)
        painter.scale(scale, scale);
    if (const TQRDesignPainter paint = TQRControlKinds::Instance().DesignPainterOf(metaObject()))
        paint(*this, painter);
}
