/*
 * Computes global top-left positions for popup windows from the cursor, the window size and the
 * screen's whole and usable rectangles. Each placer applies its own margins, 10 pixels sideways
 * and 20 vertically, and flips to the other side near an edge. It then passes the result through
 * KeepOnScreen, which clamps it onto the usable area. ScreenAt supplies both rectangles for a
 * point.
 */
#include "GUI/PopupPlacement.h"
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace gui {

QPoint KeepOnScreen(const QPoint& topLeft, const QSize& size, const QRect& available)
{
    if (available.isEmpty())
        return topLeft;
    // right() + 1 is the exclusive edge of a QRect. Example: usable x from 0 to 1919, width 300, x
    // 1800 gives min(1800, 1620) = 1620, then max(0, 1620) = 1620. A window wider than the area
    // gets the area's left edge, because the max is applied last.
    const int left = std::max(available.left(), std::min(topLeft.x(), available.right() + 1 - size.width()));
    const int top = std::max(available.top(), std::min(topLeft.y(), available.bottom() + 1 - size.height()));
    return {left, top};
}

QPoint PlaceMainPopup(const QPoint& cursor, const QSize& size, const QRect& screen, const QRect& available)
{
    // cursor and edges relative to the screen
    const int x = cursor.x() - screen.left();
    const int y = cursor.y() - screen.top();
    // All the height the usable area lacks is treated as lying at the bottom edge.
    const int taskbar = screen.height() - available.height();
    int left = std::max(x, 10);
    int top = std::max(y, 20);
    // Example: screen width 1920, popup 400, cursor offset 1600: 400 + 1600 + 10 > 1920, so left
    // becomes 1510, 10 pixels from the right edge.
    if (size.width() + x + 10 > screen.width())
        left = screen.width() - size.width() - 10;
    if (size.height() + y + 20 > screen.height())
        top = screen.height() - taskbar - size.height() - 20;
    return KeepOnScreen(screen.topLeft() + QPoint(left, top), size, available);
}

QPoint PlaceChildInPlace(const QPoint& cursor, int left, const QSize& size, const QRect& screen, const QRect& available)
{
    const int x = cursor.x() - screen.left();
    const int y = cursor.y() - screen.top();
    int childLeft = left + 10;
    if (x > screen.width())
        childLeft = left - size.width() - 10;
    int top = y;
    if (y + size.height() + 20 > screen.height())
        top = screen.height() - size.height() - 20;
    return KeepOnScreen(QPoint(childLeft, screen.top() + top), size, available);
}

QPoint PlaceChildBeside(const QRect& mainPopup, int selectedIndex, int columns, int rowHeight, const QSize& size,
                        const QRect& screen, const QRect& available)
{
    // Row of the selected item in a grid of the given column count. A negative index counts as 0
    // and zero columns as 1. Example: index 7 with 3 columns gives row 2.
    const int row = std::max(0, selectedIndex) / std::max(1, columns);
    int top = mainPopup.top() + rowHeight * row;
    int left = mainPopup.left() + mainPopup.width() + 10;
    if (left + size.width() > screen.right() + 1)
        left = mainPopup.left() - size.width() - 10;
    if (top + size.height() + 20 > screen.bottom() + 1)
        top = screen.bottom() + 1 - size.height() - 20;
    return KeepOnScreen(QPoint(left, top), size, available);
}

QPoint PlaceSettingsMenu(const QPoint& cursor, const QSize& size, const QRect& screen, const QRect& available)
{
    QPoint at = cursor;
    if (size.width() + (cursor.x() - screen.left()) + 10 > screen.width())
        at.rx() = cursor.x() - size.width();
    if (size.height() + (cursor.y() - screen.top()) + 20 > screen.height())
        at.ry() = cursor.y() - size.height();
    return KeepOnScreen(at, size, available);
}

void ScreenAt(const QPoint& point, QRect& screen, QRect& available)
{
    // With no screen at all both rectangles are null, and KeepOnScreen then returns positions
    // unchanged.
    QScreen* s = QGuiApplication::screenAt(point);
    if (!s)
        s = QGuiApplication::primaryScreen();
    screen = s ? s->geometry() : QRect();
    available = s ? s->availableGeometry() : QRect();
}

} // namespace gui
