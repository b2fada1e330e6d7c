/*
 * Keeps a static list of dock sites and one shared event filter on each dock client. A left-button
 * release after a press is checked on the next event-loop turn: a floating window that moved goes
 * to DockAt, which picks the site under the cursor, and DockInto moves the window there.
 */
#include "GUI/DockSites.h"
#include "GUI/Log.h"
#include "platform/Log.h"
#include <QCursor>
#include <QDockWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace gui {

namespace {

// Sites narrower than this take a dock window anywhere on them.
constexpr int kNarrowSite = 400;
// Distance in pixels from a wide site's left or right frame edge within which it takes a dropped
// window.
constexpr int kEdgeZone = 80;

QList<QPointer<QMainWindow>>& sites()
{
    // QPointer entries turn null when their window is destroyed, and AddDockSite prunes them.
    static QList<QPointer<QMainWindow>> list;
    return list;
}

class DropWatcher : public QObject {
public:
    static DropWatcher* instance()
    {
        // Created on first use and shared by every client.
        static auto* watcher = new DropWatcher;
        return watcher;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // The filter never consumes an event, so Qt's own press and drag handling goes on.
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
            return false;
        // A window being destroyed is no longer a dock widget.
        auto* dock = qobject_cast<QDockWidget*>(watched);
        if (!dock)
            return false;
        if (type == QEvent::MouseButtonPress) {
            // The window's position at the press is kept as a property, so the release can tell
            // whether it moved.
            dock->setProperty(kPressedAt, dock->pos());
        } else if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // Qt ends its own drag first; a window it did not dock and that moved goes to the site under the mouse.
            const QVariant pressedAt = dock->property(kPressedAt);
            // The QPointer skips a window deleted before the timer fires. A click without a move
            // leaves the window where Qt put it.
            QTimer::singleShot(0, dock, [dock = QPointer<QDockWidget>(dock), pressedAt] {
                try {
                    if (dock && dock->isFloating() && pressedAt.isValid() && pressedAt.toPoint() != dock->pos())
                        DockAt(dock, QCursor::pos());
                } catch (...) {
                    // Failures are logged here rather than thrown out of the event loop.
                    platform::LogDropped(lcGUI, "docking a dropped window failed");
                }
            });
        }
        return false;
    }

private:
    static constexpr const char* kPressedAt = "tolvidarPressedAt";
};

} // namespace

void AddDockSite(QMainWindow* site)
{
    if (!site)
        return;
    // Destroyed sites are pruned, and a site added twice is kept once.
    sites().removeAll(nullptr);
    if (!sites().contains(site))
        sites().append(site);
}

void AddDockClient(QDockWidget* dock)
{
    // The property marks a client, so the filter is installed only once per window.
    if (!dock || dock->property("tolvidarDockClient").toBool())
        return;
    dock->setProperty("tolvidarDockClient", true);
    dock->installEventFilter(DropWatcher::instance());
}

bool DockAt(QDockWidget* dock, const QPoint& globalPos)
{
    if (!dock)
        return false;
    // The site added last (the user panel, on top of the main window) comes first.
    for (auto it = sites().crbegin(); it != sites().crend(); ++it) {
        QMainWindow* site = *it;
        if (!site || !site->isVisible() || site->isMinimized())
            continue;
        const QRect frame = site->frameGeometry();
        if (!frame.contains(globalPos))
            continue;
        const int fromLeft = globalPos.x() - frame.left();
        const int fromRight = frame.right() - globalPos.x();
        const bool narrow = frame.width() < kNarrowSite;
        // On a site 1000 pixels wide, a point 500 from both edges skips the site, while one 50
        // from the left docks it at the left. A site under 400 wide docks at whichever edge is
        // nearer.
        if (!narrow && fromLeft > kEdgeZone && fromRight > kEdgeZone)
            continue;
        DockInto(site, dock, fromLeft <= fromRight ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea);
        return true;
    }
    return false;
}

void DockInto(QMainWindow* site, QDockWidget* dock, Qt::DockWidgetArea side)
{
    if (!site || !dock)
        return;
    // A side the window does not allow falls back to the other side; if neither is allowed,
    // nothing changes.
    if (!dock->isAreaAllowed(side))
        side = side == Qt::LeftDockWidgetArea ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea;
    if (!dock->isAreaAllowed(side))
        return;
    // Visibility and width are read before reparenting, because docking may change them.
    const bool hidden = dock->isHidden();
    const int width = dock->width();
    if (auto* from = qobject_cast<QMainWindow*>(dock->parentWidget()))
        from->removeDockWidget(dock);
    site->addDockWidget(side, dock);
    dock->setFloating(false);
    dock->setVisible(!hidden);
    site->resizeDocks({dock}, {width}, Qt::Horizontal); // it keeps the width it had
}

QMainWindow* DockSiteOf(const QDockWidget* dock)
{
    return dock && !dock->isFloating() ? qobject_cast<QMainWindow*>(dock->parentWidget()) : nullptr;
}

} // namespace gui
