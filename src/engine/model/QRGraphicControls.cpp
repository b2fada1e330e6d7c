/*
 * Constructors set each control's starting logical size through SetInitialSize, which skips
 * BoundsChanged and BoundsSet, and hand the control to its owned brush, pen, picture or font.
 */
#include "engine/model/QRGraphicControls.h"

TQRShape::TQRShape(QWidget* parent) : TQRPrintable(parent), FBrush(this), FPen(this)
{
    SetInitialSize(65, 65);
}

TQRImage::TQRImage(QWidget* parent) : TQRPrintable(parent), FPicture(this)
{
    SetInitialSize(105, 105);
}

TQRDBImage::TQRDBImage(QWidget* parent) : TQRPrintable(parent)
{
    SetInitialSize(105, 105);
}

TQRRichText::TQRRichText(QWidget* parent) : TQRPrintable(parent), FFont(this)
{
    SetInitialSize(185, 105);
}
