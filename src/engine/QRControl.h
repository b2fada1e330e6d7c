// Base of every control of a report model: a widget that is also a component.
// Left, Top, Width and Height are pixels at 100 % zoom in the parent's coordinates.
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
    int Left() const { return x(); }
    void SetLeft(int v) { SetBounds(v, y(), width(), height()); }
    int Top() const { return y(); }
    void SetTop(int v) { SetBounds(x(), v, width(), height()); }
    int Width() const { return width(); }
    void SetWidth(int v) { SetBounds(x(), y(), v, height()); }
    int Height() const { return height(); }
    void SetHeight(int v) { SetBounds(x(), y(), width(), v); }
    void SetBounds(int left, int top, int width, int height);
    // The toolkit's cursor number (0 the default cursor).
    int Cursor() const { return FCursor; }
    void SetCursor(int v) { FCursor = v; }
    QString Hint() const { return FHint; }
    void SetHint(const QString& v);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool v);

protected:
    // Called after SetBounds (and the Left, Top, Width and Height setters) moved or sized the control.
    virtual void BoundsChanged() {}
    // Draws the control as the report designer shows it.
    void paintEvent(QPaintEvent* event) override;

private:
    int FTag = 0;
    int FCursor = 0;
    QString FHint;
    bool FShowHint = false;
};
