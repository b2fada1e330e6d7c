/*
 * Keeps one transparent outline layer per host widget and draws dotted rectangles on it. Drawing
 * the same rectangle a second time removes it. PaintControlFocusRect converts a control's
 * coordinates to its parent's and toggles the rectangle on the parent's layer. ControlFocusRects
 * reads them back in the control's coordinates. The layer hides itself whenever its list empties.
 */
#include "reports/designer/FocusOutline.h"
#include <QPainter>
#include <QPaintEvent>

TFocusOutline::TFocusOutline(QWidget* host) : QWidget(host)
{
    setObjectName(QStringLiteral("FocusOutline"));
    // Clicks go through to the controls underneath, so the layer can cover the whole host.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(host->rect());
    hide();
}

TFocusOutline* TFocusOutline::Find(const QWidget* host)
{
    // Only direct children count, so layers belonging to nested child widgets are never picked up.
    return host->findChild<TFocusOutline*>(QString(), Qt::FindDirectChildrenOnly);
}

TFocusOutline* TFocusOutline::Of(QWidget* host)
{
    if (TFocusOutline* layer = Find(host))
        return layer;
    return new TFocusOutline(host);
}

void TFocusOutline::Toggle(const QRect& r)
{
    // The match is exact. Toggling (10,10,50,20) twice leaves nothing, but a rectangle one pixel
    // off is added as a second outline.
    const qsizetype at = FRects.indexOf(r);
    if (at >= 0)
        FRects.remove(at);
    else
        FRects.append(r);
    if (FRects.isEmpty()) {
        hide();
        return;
    }
    if (!isVisible()) {
        // The geometry is refreshed on each show because the host may have been resized while the
        // layer was hidden.
        setGeometry(parentWidget()->rect());
        raise();
        show();
    }
    UpdateOutline(r);
}

void TFocusOutline::Clear()
{
    FRects.clear();
    hide();
}

void TFocusOutline::UpdateOutline(const QRect& r)
{
    // Only the frame changes, not what lies inside it.
    const QRect outer = r.adjusted(-1, -1, 1, 1);
    // Only a 1-pixel-wide band outside r and a 2-pixel-wide band inside it are repainted.
    // Rectangles 4 pixels or smaller in either direction are repainted whole.
    QRegion frame(outer);
    if (r.width() > 4 && r.height() > 4)
        frame -= QRegion(r.adjusted(2, 2, -2, -2));
    update(frame);
}

void TFocusOutline::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Inverting the pixels under the pen keeps the dots visible on both light and dark
    // backgrounds.
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.setPen(QPen(Qt::black, 0, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    for (const QRect& r : FRects)
        p.drawRect(r.adjusted(0, 0, -1, -1));
}

void PaintControlFocusRect(QWidget* control, const TRect& rect)
{
    QWidget* host = control->parentWidget();
    const QRect r = rect.Normalized();
    if (!host) {
        TFocusOutline::Of(control)->Toggle(r);
        return;
    }
    // control->pos() is its place in the host, so a rectangle at (0,0) on a control at (30,40) is
    // drawn at (30,40) on the host's layer.
    TFocusOutline::Of(host)->Toggle(r.translated(control->pos()));
}

QList<QRect> ControlFocusRects(const QWidget* control)
{
    const QWidget* host = control->parentWidget();
    const TFocusOutline* layer = TFocusOutline::Find(host ? host : control);
    QList<QRect> rects;
    if (!layer)
        return rects;
    for (const QRect& r : layer->Rects())
        rects << (host ? r.translated(-control->pos()) : r);
    return rects;
}
