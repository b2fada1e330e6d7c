/*
 * Constructs the grid printable, owning its pen, at 105 by 105.
 */
#include "engine/model/QRPControls.h"

TQRPGrid::TQRPGrid(QWidget* parent) : TQRPrintable(parent), FPen(this)
{
    SetInitialSize(105, 105);
}
