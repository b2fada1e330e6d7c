/*
 * Builds the grid printable, binds its pen to it and sizes it 105 by 105.
 */
#include "engine/QRPControls.h"

TQRPGrid::TQRPGrid(QWidget* parent) : TQRPrintable(parent), FPen(this)
{
    resize(105, 105);
}
