// One of the eight square handles around a selected control.
#pragma once
#include "reports/designer/GrabTypes.h"
#include <QPointer>
#include <QWidget>

class TGrabMenager;

class TGrabControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int HandleSize = 6;

    // An invisible handle at its point of control's bounds, on control's parent.
    TGrabControl(TGrabPosition position, TGrabMenager& menager, QWidget* control);

    TGrabPosition GrabPosition() const { return FGrabPosition; }
    QWidget* GrabbedControl() const { return FGrabbedControl; }
    // Moves to control's parent and to its point of control's bounds.
    void SetGrabbedControl(QWidget* control);
    TGrabCtrlStyle Style() const { return FStyle; }
    // Visible unless the style is gcsNotVisible.
    void SetStyle(TGrabCtrlStyle style);
    // Centres the handle on its point of the control's bounds.
    void UpdatePosition();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Forward(int message, QMouseEvent* event, const QPoint& point);

    TGrabPosition FGrabPosition;
    QPointer<QWidget> FGrabbedControl;
    TGrabCtrlStyle FStyle = gcsNotVisible;
    bool FDragged = false;
    TGrabMenager& FGrabMenager;
};

// The point of bounds on which the handle at position is centred.
QPoint GrabPoint(TGrabPosition position, const QRect& bounds);
