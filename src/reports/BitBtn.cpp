/*
 * The button is built as the parent of its font and glyph, and starts 75 by 25 pixels.
 */
#include "reports/BitBtn.h"

TBitBtn::TBitBtn(QWidget* parent) : TQRControl(parent), FFont(this), FGlyph(this)
{
    resize(75, 25);
}
