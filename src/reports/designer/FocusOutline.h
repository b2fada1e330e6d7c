// Dotted outlines drawn over a widget and its children: where dragged controls will land,
// the rubber band of a control being inserted, the new bounds of a control being resized.
#pragma once
#include "reports/designer/GrabTypes.h"
#include <QList>
#include <QWidget>

// The outline layer of one host widget: a transparent child above its siblings. Drawing an
// outline a second time removes it, as an inverting focus rectangle would.
class TFocusOutline : public QWidget {
    Q_OBJECT
public:
    // The layer of host, created on first use.
    static TFocusOutline* Of(QWidget* host);
    // The layer of host, nullptr when it has none.
    static TFocusOutline* Find(const QWidget* host);

    // Draws r (host coordinates) when it is not drawn, else removes it.
    void Toggle(const QRect& r);
    void Clear();
    const QList<QRect>& Rects() const { return FRects; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit TFocusOutline(QWidget* host);
    void UpdateOutline(const QRect& r);

    QList<QRect> FRects;
};

// Draws rect, given in control's coordinates, as a dotted outline over control's parent
// (clipped by it); a control without a parent draws on itself. Drawing it again erases it.
void PaintControlFocusRect(QWidget* control, const TRect& rect);
// The outlines drawn over control's parent, in control's coordinates.
QList<QRect> ControlFocusRects(const QWidget* control);
