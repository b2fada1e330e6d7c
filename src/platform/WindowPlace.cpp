#include "platform/WindowPlace.h"
#include <QGuiApplication>
#include <QLayout>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace platform {

namespace {

QScreen* ScreenOf(const QWidget* near)
{
    if (near && near->screen())
        return near->screen();
    return QGuiApplication::primaryScreen();
}

// The window's frame centred on `centre`, then moved inside `room` as far as it fits.
void PlaceAround(QWidget& window, const QPoint& centre, const QRect& room)
{
    // At the size it opens with: styled, and grown to what its layout needs.
    window.ensurePolished();
    if (QLayout* layout = window.layout())
        layout->activate();
    QRect frame = window.frameGeometry();
    frame.moveCenter(centre);
    if (room.isValid()) {
        frame.moveLeft(std::max(room.left(), std::min(frame.left(), room.right() - frame.width() + 1)));
        frame.moveTop(std::max(room.top(), std::min(frame.top(), room.bottom() - frame.height() + 1)));
    }
    window.move(frame.topLeft());
}

} // namespace

void CentreOnWindow(QWidget& window, const QWidget* over)
{
    const QWidget* top = over ? over->window() : nullptr;
    if (!top || !top->isVisible()) {
        CentreOnScreen(window, top);
        return;
    }
    const QScreen* screen = ScreenOf(top);
    PlaceAround(window, top->frameGeometry().center(), screen ? screen->availableGeometry() : QRect());
}

void CentreOnScreen(QWidget& window, const QWidget* near)
{
    const QScreen* screen = ScreenOf(near);
    if (!screen)
        return;
    PlaceAround(window, screen->availableGeometry().center(), screen->availableGeometry());
}

} // namespace platform
