/*
 * Turns Qt paint and mouse events into the designer's handler calls. ShiftStateFromKeys folds
 * buttons and modifiers into a TShiftState, and DispatchMouseMessage picks the handler by event
 * type and passes the control with the local position.
 */
#include "reports/QRDesignEvents.h"
#include <QMouseEvent>
#include <QWidget>

TShiftState ShiftStateFromKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    TShiftState shift;
    // The else-if chain keeps only one button: with left and right both held, only ssLeft is set.
    if (buttons & Qt::LeftButton)
        shift |= ssLeft;
    else if (buttons & Qt::RightButton)
        shift |= ssRight;
    else if (buttons & Qt::MiddleButton)
        shift |= ssMiddle;
    if (modifiers & Qt::ControlModifier)
        shift |= ssCtrl;
    if (modifiers & Qt::ShiftModifier)
        shift |= ssShift;
    return shift;
}

namespace {

// Buttons other than left, right and middle give false, so their presses and releases call no
// handler.
bool ButtonOf(Qt::MouseButton button, TMouseButton& out)
{
    switch (button) {
    case Qt::LeftButton: out = mbLeft; return true;
    case Qt::RightButton: out = mbRight; return true;
    case Qt::MiddleButton: out = mbMiddle; return true;
    default: return false;
    }
}

} // namespace

void TQRDesignEvents::DispatchMouseMessage(QWidget* control, QEvent* event) const
{
    switch (event->type()) {
    case QEvent::Paint:
        if (FOnPaint)
            FOnPaint(control);
        return;
    case QEvent::MouseMove: {
        if (!FOnMouseMove)
            return;
        const auto* me = static_cast<QMouseEvent*>(event);
        // toPoint rounds the fractional position to the nearest pixel.
        const QPoint pos = me->position().toPoint();
        FOnMouseMove(control, ShiftStateFromKeys(me->buttons(), me->modifiers()), pos.x(), pos.y());
        return;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        const auto* me = static_cast<QMouseEvent*>(event);
        TMouseButton button;
        if (!ButtonOf(me->button(), button))
            return;
        // A press picks the mouse-down handler and a release picks the mouse-up one; if that one
        // is unassigned, nothing is called.
        const TMouseEvent& handler = event->type() == QEvent::MouseButtonPress ? FOnMouseDown : FOnMouseUp;
        if (!handler)
            return;
        const QPoint pos = me->position().toPoint();
        handler(control, button, ShiftStateFromKeys(me->buttons(), me->modifiers()), pos.x(), pos.y());
        return;
    }
    default: return;
    }
}
