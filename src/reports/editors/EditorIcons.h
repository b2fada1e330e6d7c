// Pictures of the editors' tool buttons, drawn rather than loaded.
#pragma once
#include "reports/designer/GrabTypes.h"
#include <QIcon>

// A control alignment: the anchor in dark blue, the others in grey, placed as the alignment leaves them.
QIcon ControlAlignIcon(TControlAlign align, int size);
// Text lines aligned left, centred or right (Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight).
QIcon TextAlignIcon(Qt::Alignment alignment, int size);
// A letter "A" in the style of a font button.
QIcon FontIcon(int size);
