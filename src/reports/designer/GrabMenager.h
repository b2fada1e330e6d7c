// One selected control with its eight handles; resizes the control when a handle is dragged.
#pragma once
#include "reports/designer/GrabControl.h"
#include "reports/designer/GrabTypes.h"
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class TGrabMenager {
public:
    // Selects control: eight handles, invisible until a state is set.
    explicit TGrabMenager(QWidget* control);
    ~TGrabMenager();
    TGrabMenager(const TGrabMenager&) = delete;
    TGrabMenager& operator=(const TGrabMenager&) = delete;

    TGrabMenagerState State() const { return FState; }
    // gmsSelected: black handles; gmsMultiSelect: grey; gmsHide: hidden; gmsResizing: unchanged.
    void SetState(TGrabMenagerState state);
    QWidget* GrabbedControl() const { return FGrabbedControl; }
    // Takes another control and brings it (then its handles) to the front of its parent.
    void SetGrabbedControl(QWidget* control);
    TGrabControl* GrabControl(TGrabPosition position) const { return FGrabControls[position]; }
    // The control's bounds in its parent; while a handle is dragged, the bounds to apply.
    const TRect& CurrentRect() const { return FCurrentRect; }

    // A handle's mouse message: press hides the handles, moves with the left button held
    // follow the mouse with an outline, release applies the outline to the control.
    // screenPoint is the global mouse position for gmMouseMove.
    void GrabControlMessage(TGrabPosition position, int message, const QPoint& screenPoint, bool leftNotHeld);
    // Moves the edges of CurrentRect that the handle at position controls to (X, Y).
    void CalcCurrentRect(TGrabPosition position, int X, int Y);
    // Re-places the handles after the control moved or changed size.
    void UpdatePosition();

    // Called before a handle drag changes the control's bounds.
    std::function<void(QWidget* control)> OnBeforeResize;
    // Called after a handle drag gave the control its new bounds.
    std::function<void(QWidget* control)> OnAfterResize;

private:
    void SetHandleStyles(TGrabCtrlStyle style);
    void PaintFocusRect();

    TGrabMenagerState FState = gmsSelected;
    QPointer<QWidget> FGrabbedControl;
    std::array<QPointer<TGrabControl>, GrabPositionCount> FGrabControls;
    TRect FCurrentRect;
    bool StartPaintFocusRect = false;
};

// Sets a control's bounds through the report model when it is a report control (logical
// pixels at 100 % zoom).
void SetControlBounds(QWidget* control, const QRect& bounds);
// The same from a rectangle in the parent's on-screen pixels (report controls convert it by their zoom).
void SetControlScreenBounds(QWidget* control, const QRect& screen);
// A control's bounds in the units SetControlBounds takes: logical for report controls.
QRect ControlBounds(const QWidget* control);
