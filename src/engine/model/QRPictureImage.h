// A report's pictures as they print: read through the one picture reader (whether one can be read
// at all and how large it is, found from its header without decoding it, and the picture decoded
// once and scaled down to the size it prints at). The designer, generation and the outputs keep
// what this gives, so that a picture of thousands of pixels a side is decoded once, not at every
// row or repaint.
#pragma once
#include "platform/PictureReader.h"
#include <QSizeF>

// Printed pixels kept per report pixel: pictures print at 300 dots per inch (report pixels are 96).
inline constexpr double kPicturePrintScale = 300.0 / 96.0;

// The pixels a box of `reportPixels` prints with: at least one each way.
QSize PrintPixels(const QSizeF& reportPixels);
