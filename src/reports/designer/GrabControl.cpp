/*
 * Draws the small square resize handles of a selected control and passes their mouse events to the
 * owning TGrabMenager. Each handle is a sibling of its control, so both share the parent's
 * coordinates. GrabPoint places a handle on a corner or edge midpoint. The style decides whether
 * it shows, and in black or grey. Press and release send the handle-local position, while a move
 * sends the global one.
 */
#include "reports/designer/GrabControl.h"
#include "reports/designer/GrabMenager.h"
#include <QMouseEvent>
#include <QPainter>

namespace {

// Each handle shows the resize cursor for its direction. Opposite handles share a cursor.
Qt::CursorShape CursorOf(TGrabPosition position)
{
    switch (position) {
    case gpN:
    case gpS: return Qt::SizeVerCursor;
    case gpNE:
    case gpSW: return Qt::SizeBDiagCursor;
    case gpE:
    case gpW: return Qt::SizeHorCursor;
    case gpSE:
    case gpNW: return Qt::SizeFDiagCursor;
    }
    return Qt::ArrowCursor;
}

} // namespace

// Midpoints use integer division. For bounds (10,20,31,40), gpN gives (25,20), gpE gives (41,40)
// and gpSE gives (41,60).
QPoint GrabPoint(TGrabPosition position, const QRect& bounds)
{
    const int l = bounds.x();
    const int t = bounds.y();
    const int w = bounds.width();
    const int h = bounds.height();
    switch (position) {
    case gpN: return {l + w / 2, t};
    case gpNE: return {l + w, t};
    case gpE: return {l + w, t + h / 2};
    case gpSE: return {l + w, t + h};
    case gpS: return {l + w / 2, t + h};
    case gpSW: return {l, t + h};
    case gpW: return {l, t + h / 2};
    case gpNW: return {l, t};
    }
    return {l, t};
}

// The handle is parented beside the control. With a null control it has no parent and stays
// hidden.
TGrabControl::TGrabControl(TGrabPosition position, TGrabMenager& menager, QWidget* control)
    : QWidget(control ? control->parentWidget() : nullptr), FGrabPosition(position), FGrabbedControl(control),
      FGrabMenager(menager)
{
    setObjectName(QStringLiteral("GrabControl"));
    hide();
    setCursor(CursorOf(position));
    // The size is set first because UpdatePosition centres the handle using its own width and
    // height.
    resize(HandleSize, HandleSize);
    UpdatePosition();
}

void TGrabControl::SetGrabbedControl(QWidget* control)
{
    FGrabbedControl = control;
    QWidget* parent = control ? control->parentWidget() : nullptr;
    // Reparenting happens only when the parent changes. setParent hides a widget, so visibility is
    // set again from the style, and stays hidden without a parent.
    if (parent != parentWidget()) {
        const bool shown = FStyle != gcsNotVisible;
        setParent(parent);
        setVisible(shown && parent);
    }
    UpdatePosition();
}

void TGrabControl::SetStyle(TGrabCtrlStyle style)
{
    FStyle = style;
    // A handle without a parent would become a window of its own. The handle being dragged
    // only stops drawing itself: hiding it would end its hold on the mouse.
    if (!FDragged)
        setVisible(style != gcsNotVisible && parentWidget());
    update();
}

void TGrabControl::UpdatePosition()
{
    if (!FGrabbedControl)
        return;
    const QPoint centre = GrabPoint(FGrabPosition, FGrabbedControl->geometry());
    // A 6-pixel handle is moved 3 pixels up and left so that its centre lies on the grab point.
    move(centre.x() - width() / 2, centre.y() - height() / 2);
    update();
}

void TGrabControl::paintEvent(QPaintEvent*)
{
    if (FStyle == gcsNotVisible)
        return;
    QPainter p(this);
    p.fillRect(rect(), FStyle == gcsGray ? QColor(128, 128, 128) : QColor(Qt::black));
}

void TGrabControl::Forward(int message, QMouseEvent* event, const QPoint& point)
{
    event->accept();
    // The last argument is true when the left button is not held, and the manager then ignores the
    // move.
    FGrabMenager.GrabControlMessage(FGrabPosition, message, point, !(event->buttons() & Qt::LeftButton));
}

void TGrabControl::mousePressEvent(QMouseEvent* event)
{
    // FDragged is set before forwarding. The manager hides all handles on button-down, and this
    // flag keeps the pressed handle visible so it holds the mouse.
    FDragged = true;
    Forward(gmButtonDown, event, event->position().toPoint());
}

void TGrabControl::mouseMoveEvent(QMouseEvent* event)
{
    Forward(gmMouseMove, event, event->globalPosition().toPoint());
}

void TGrabControl::mouseReleaseEvent(QMouseEvent* event)
{
    // FDragged is cleared before forwarding, so the styles the manager sets on button-up also set
    // visibility. The SetStyle after it applies visibility for the current style once more.
    FDragged = false;
    Forward(gmButtonUp, event, event->position().toPoint());
    SetStyle(FStyle);
}
