// The paint and mouse handlers through which the report designer edits controls.
// Every extended report class carries them and calls them before its base class
// handles the event; they are assigned at run time and never stored.
#pragma once
#include <QFlags>
#include <Qt>
#include <functional>

class QEvent;
class QObject;
class QWidget;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TShiftStateFlag { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };
Q_DECLARE_FLAGS(TShiftState, TShiftStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

using TNotifyEvent = std::function<void(QObject* sender)>;
using TMouseEvent = std::function<void(QObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(QObject* sender, TShiftState shift, int x, int y)>;
using TKeyEvent = std::function<void(QObject* sender, int& key, TShiftState shift)>;

// Shift state of a mouse event: one button element (the first held of left, right,
// middle), plus ssCtrl and ssShift as the keys give them; never ssAlt or ssDouble.
TShiftState ShiftStateFromKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

class TQRDesignEvents {
public:
    virtual ~TQRDesignEvents() = default;

    const TNotifyEvent& OnPaint() const { return FOnPaint; }
    void SetOnPaint(TNotifyEvent handler) { FOnPaint = std::move(handler); }
    const TMouseEvent& OnMouseDown() const { return FOnMouseDown; }
    void SetOnMouseDown(TMouseEvent handler) { FOnMouseDown = std::move(handler); }
    const TMouseEvent& OnMouseUp() const { return FOnMouseUp; }
    void SetOnMouseUp(TMouseEvent handler) { FOnMouseUp = std::move(handler); }
    const TMouseMoveEvent& OnMouseMove() const { return FOnMouseMove; }
    void SetOnMouseMove(TMouseMoveEvent handler) { FOnMouseMove = std::move(handler); }
    // A second name for the mouse-move handler: both read and write the same one.
    const TMouseMoveEvent& OnMouseClick() const { return FOnMouseMove; }
    void SetOnMouseClick(TMouseMoveEvent handler) { FOnMouseMove = std::move(handler); }

protected:
    // Calls the handler that the event stands for, if assigned: paint, mouse move,
    // and presses and releases of the left, right and middle buttons. Positions are
    // the control's own pixel coordinates, negative left of or above it.
    void DispatchMouseMessage(QWidget* control, QEvent* event) const;

private:
    TNotifyEvent FOnPaint;
    TMouseEvent FOnMouseDown;
    TMouseEvent FOnMouseUp;
    TMouseMoveEvent FOnMouseMove;
};

// Adds the designer's handlers to a report class.
template <class Base>
class TQRExt : public Base, public TQRDesignEvents {
public:
    explicit TQRExt(QWidget* parent = nullptr) : Base(parent) { this->setMouseTracking(true); }

protected:
    bool event(QEvent* e) override
    {
        DispatchMouseMessage(this, e);
        return Base::event(e);
    }
};
