/*
 * Constructors for the graphic printables. Each passes the parent on, binds its brush, pen,
 * picture or font to itself, and sets a starting size in pixels.
 */
#include "engine/QRGraphicControls.h"

TQRShape::TQRShape(QWidget* parent) : TQRPrintable(parent), FBrush(this), FPen(this)
{
    resize(65, 65);
}

TQRImage::TQRImage(QWidget* parent) : TQRPrintable(parent), FPicture(this)
{
    resize(105, 105);
}

TQRDBImage::TQRDBImage(QWidget* parent) : TQRPrintable(parent)
{
    resize(105, 105);
}

TQRRichText::TQRRichText(QWidget* parent) : TQRPrintable(parent), FFont(this)
{
    resize(185, 105);
}
