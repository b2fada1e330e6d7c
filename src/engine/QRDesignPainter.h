// How report controls look in the report designer: the page with its margins, the
// bands with their names, and each printable drawn from its own properties.
#pragma once

class QPainter;
class TQRControl;

// Draws the control over its whole area in its own pixel coordinates.
void PaintDesignView(TQRControl& control, QPainter& painter);
