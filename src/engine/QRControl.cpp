/*
 * The base report control keeps its tooltip in step with its hint and reports each bounds change
 * after the move. It paints through the designer's drawing routine.
 */
#include "engine/QRControl.h"
#include "engine/QRDesignPainter.h"
#include <QPainter>

TQRControl::TQRControl(QWidget* parent) : QWidget(parent)
{
}

void TQRControl::SetHint(const QString& v)
{
    FHint = v;
    // The tooltip shows the hint only while ShowHint is on, and both setters refresh it.
    setToolTip(FShowHint ? FHint : QString());
}

void TQRControl::SetShowHint(bool v)
{
    FShowHint = v;
    setToolTip(FShowHint ? FHint : QString());
}

void TQRControl::SetBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
    // Called after setGeometry, so overrides see the new bounds.
    BoundsChanged();
}

void TQRControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintDesignView(*this, painter);
}
