// Where popup windows open. Positions are global; a screen is given by its whole geometry and the
// part of it that windows may use (the whole geometry less the task bar). Every result lies on the
// usable part of the screen as far as the window's size allows, its top-left corner first.
#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

namespace gui {

// The main popup at the cursor: 10 pixels from the left and right edges, 20 from the top and 20
// plus the task bar from the bottom.
QPoint PlaceMainPopup(const QPoint& cursor, const QSize& size, const QRect& screen, const QRect& available);
// A child popup shown instead of the main popup (whose left edge it took) near the cursor.
QPoint PlaceChildInPlace(const QPoint& cursor, int left, const QSize& size, const QRect& screen,
                         const QRect& available);
// A child popup beside the main popup, at the row of the main popup's selected item.
QPoint PlaceChildBeside(const QRect& mainPopup, int selectedIndex, int columns, int rowHeight, const QSize& size,
                        const QRect& screen, const QRect& available);
// The editing menu at the cursor, opening to the left or above it near the right or bottom edge.
QPoint PlaceSettingsMenu(const QPoint& cursor, const QSize& size, const QRect& screen, const QRect& available);
// Moves a window of the size at the position onto the usable area (its top-left corner wins).
QPoint KeepOnScreen(const QPoint& topLeft, const QSize& size, const QRect& available);
// The geometry and usable geometry of the screen under the point.
void ScreenAt(const QPoint& point, QRect& screen, QRect& available);

} // namespace gui
