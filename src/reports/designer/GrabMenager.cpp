/*
 * Manages the handles around one selected control and resizes it through them. A press on a handle
 * copies the control's geometry into FCurrentRect and hides the handles. Each move erases the
 * previous dotted outline and draws the new one. Release erases the outline and applies the
 * normalised rectangle between the optional before- and after-resize callbacks. Then the rectangle
 * and handles are re-read from the control. SetState picks the handle style for selected,
 * multi-selected or hidden.
 */
#include "reports/designer/GrabMenager.h"
#include "engine/model/QRControl.h"
#include "platform/Log.h"
#include "reports/designer/FocusOutline.h"
#include "reports/designer/GrabControl.h"
#include "reports/Log.h"

void SetControlBounds(QWidget* control, const QRect& bounds)
{
    // Report controls are resized through their own setters. Any other widget just gets its
    // geometry.
    if (auto* qr = qobject_cast<TQRControl*>(control))
        qr->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    else
        control->setGeometry(bounds);
}

void SetControlScreenBounds(QWidget* control, const QRect& screen)
{
    if (auto* qr = qobject_cast<TQRControl*>(control))
        qr->SetScreenBounds(screen);
    else
        control->setGeometry(screen);
}

QRect ControlBounds(const QWidget* control)
{
    if (auto* qr = qobject_cast<const TQRControl*>(control))
        return qr->Bounds();
    return control->geometry();
}

TGrabMenager::TGrabMenager(QWidget* control)
{
    // One handle is made for each position, with the index cast to its TGrabPosition.
    for (int p = 0; p < GrabPositionCount; ++p)
        FGrabControls[p] = new TGrabControl(static_cast<TGrabPosition>(p), *this, control);
    SetGrabbedControl(control);
}

TGrabMenager::~TGrabMenager()
{
    // If the manager is destroyed during a drag, toggling the outline once more erases it from the
    // layer.
    if (StartPaintFocusRect && FGrabbedControl && FGrabbedControl->parentWidget())
        PaintFocusRect();
    // Guarded pointers are null for handles already deleted with their parent, and deleting those
    // does nothing.
    for (QPointer<TGrabControl>& handle : FGrabControls)
        delete handle.data();
}

void TGrabMenager::SetHandleStyles(TGrabCtrlStyle style)
{
    for (TGrabControl* handle : FGrabControls)
        if (handle)
            handle->SetStyle(style);
}

void TGrabMenager::SetState(TGrabMenagerState state)
{
    FState = state;
    switch (state) {
    case gmsSelected: SetHandleStyles(gcsBlack); break;
    case gmsMultiSelect: SetHandleStyles(gcsGray); break;
    case gmsHide: SetHandleStyles(gcsNotVisible); break;
    // Resizing leaves the handle styles as they are.
    case gmsResizing: break;
    }
}

void TGrabMenager::SetGrabbedControl(QWidget* control)
{
    FGrabbedControl = control;
    if (!control)
        return;
    // The rectangle starts from the control's geometry, in its parent's coordinates.
    FCurrentRect = TRect::FromBounds(control->geometry());
    try {
        for (TGrabControl* handle : FGrabControls)
            if (handle)
                handle->SetGrabbedControl(control);
    } catch (...) {
        platform::LogDropped(lcReports, "grab handle not moved");
        // A handle that cannot follow stays where it is.
    }
    // The control is raised first and then its handles above it, so the handles stay on top within
    // the same parent.
    control->raise();
    for (TGrabControl* handle : FGrabControls)
        if (handle && handle->parentWidget() == control->parentWidget())
            handle->raise();
}

// Only the edges that belong to the handle move. With gpSE and the point (120,80), Right becomes
// 120 and Bottom 80, while Left and Top stay put.
void TGrabMenager::CalcCurrentRect(TGrabPosition position, int X, int Y)
{
    switch (position) {
    case gpN: FCurrentRect.Top = Y; break;
    case gpNE:
        FCurrentRect.Top = Y;
        FCurrentRect.Right = X;
        break;
    case gpE: FCurrentRect.Right = X; break;
    case gpSE:
        FCurrentRect.Bottom = Y;
        FCurrentRect.Right = X;
        break;
    case gpS: FCurrentRect.Bottom = Y; break;
    case gpSW:
        FCurrentRect.Bottom = Y;
        FCurrentRect.Left = X;
        break;
    case gpW: FCurrentRect.Left = X; break;
    case gpNW:
        FCurrentRect.Top = Y;
        FCurrentRect.Left = X;
        break;
    }
}

void TGrabMenager::PaintFocusRect()
{
    // FCurrentRect is in the parent's coordinates, so the parent is passed as the control. The
    // outline goes on the layer of the parent's own parent, or on the parent itself when it has
    // none.
    PaintControlFocusRect(FGrabbedControl->parentWidget(), FCurrentRect);
}

void TGrabMenager::GrabControlMessage(TGrabPosition position, int message, const QPoint& screenPoint, bool leftNotHeld)
{
    QWidget* control = FGrabbedControl;
    // A control that is gone or has no parent gives no coordinates to map to, so the message is
    // dropped.
    if (!control || !control->parentWidget())
        return;
    switch (message) {
    case gmButtonDown:
        // The control may have moved since it was selected.
        FCurrentRect = TRect::FromBounds(control->geometry());
        SetHandleStyles(gcsNotVisible);
        StartPaintFocusRect = false;
        return;
    case gmMouseMove: {
        // Moves without the left button are ignored.
        if (leftNotHeld)
            return;
        const QPoint p = control->parentWidget()->mapFromGlobal(screenPoint);
        // The first move only draws. Later moves erase the previous outline by toggling it again
        // before the edge is moved.
        if (StartPaintFocusRect)
            PaintFocusRect();
        else
            StartPaintFocusRect = true;
        CalcCurrentRect(position, p.x(), p.y());
        PaintFocusRect();
        return;
    }
    case gmButtonUp: {
        if (StartPaintFocusRect)
            PaintFocusRect();
        StartPaintFocusRect = false;
        FState = gmsSelected;
        SetHandleStyles(gcsBlack);
        // An edge dragged past the opposite one turns the rectangle over.
        const QRect target = FCurrentRect.Normalized();
        // When the rectangle matches the current geometry, neither callback runs.
        const bool resized = target != control->geometry();
        if (resized) {
            if (OnBeforeResize)
                OnBeforeResize(control);
            SetControlScreenBounds(control, target);
            control->update();
        }
        // After the resize the rectangle and handles are taken from the control, which holds the
        // bounds actually applied.
        FCurrentRect = TRect::FromBounds(control->geometry());
        UpdatePosition();
        if (resized && OnAfterResize)
            OnAfterResize(control);
        return;
    }
    default: return;
    }
}

void TGrabMenager::UpdatePosition()
{
    // FCurrentRect is reset from the geometry first, so the next drag starts from where the
    // control is now.
    if (FGrabbedControl)
        FCurrentRect = TRect::FromBounds(FGrabbedControl->geometry());
    for (TGrabControl* handle : FGrabControls)
        if (handle)
            handle->UpdatePosition();
}
