// Base of every control of a report model: a widget that is also a component.
// Left, Top, Width and Height are pixels at 100 % zoom in the parent's coordinates; the
// widget itself sits at them scaled by the zoom of the report the control belongs to.
#pragma once
#include "platform/stream/Component.h"
#include <QWidget>

class TQRControl : public QWidget, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(int Cursor READ Cursor WRITE SetCursor)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
public:
    explicit TQRControl(QWidget* parent = nullptr);
    QObject* Object() override { return this; }

    int Tag() const { return FTag; }
    void SetTag(int v) { FTag = v; }
    int Left() const { return Bounds().x(); }
    void SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
    int Top() const { return Bounds().y(); }
    void SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
    int Width() const { return Bounds().width(); }
    void SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
    int Height() const { return Bounds().height(); }
    void SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }
    void SetBounds(int left, int top, int width, int height);
    // Left, Top, Width and Height as one rectangle.
    QRect Bounds() const;
    // The control's own area in logical pixels, as it paints.
    QRect LogicalRect() const { return {0, 0, Width(), Height()}; }
    // Moves or sizes the control to a rectangle in the parent's on-screen pixels; an edge that
    // stays where it is on screen keeps its logical place.
    void SetScreenBounds(const QRect& screen);
    // The zoom of the report the control belongs to as a factor (1 at 100 %).
    double ZoomScale() const;
    // Places the widget at the logical bounds scaled by the current zoom.
    void ApplyZoom();
    // The toolkit's cursor number (0 the default cursor).
    int Cursor() const { return FCursor; }
    void SetCursor(int v) { FCursor = v; }
    QString Hint() const { return FHint; }
    void SetHint(const QString& v);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool v);

Q_SIGNALS:
    // The control was moved or sized (SetBounds and the setters that call it), whoever did it.
    void BoundsSet();

protected:
    // Sets the size without notifying (constructors).
    void SetInitialSize(int width, int height);
    bool event(QEvent* event) override;
    // Called after SetBounds (and the Left, Top, Width and Height setters) moved or sized the control.
    virtual void BoundsChanged() {}
    // Draws the control as the report designer shows it, with the painter the design side
    // registered for its kind (see QRControlKinds.h).
    void paintEvent(QPaintEvent* event) override;

private:
    // Takes over a widget geometry set from outside (resize, setGeometry) as screen pixels.
    void SyncFromWidget() const;
    QRect FromScreen(const QRect& screen) const;

    // Logical bounds, and the widget geometry last applied with the scales it was applied at
    // (the size follows the control's zoom, the place its parent's).
    mutable QRect FBounds;
    mutable QRect FApplied;
    double FAppliedScale = 1.0;
    double FAppliedPlaceScale = 1.0;
    int FTag = 0;
    int FCursor = 0;
    QString FHint;
    bool FShowHint = false;
};
