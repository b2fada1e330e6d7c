// Dock sites: windows whose left and right edges take dock windows (the main window and the user
// panel), and the dock windows that move between them by a drag (the inspector). Qt docks a window
// only into the window it belongs to; a drag released over another site's edge docks it there.
#pragma once
#include <Qt>

class QDockWidget;
class QMainWindow;
class QPoint;

namespace gui {

void AddDockSite(QMainWindow* site);
// Watches the dock window's drags so that a drop on another site's edge docks it there.
void AddDockClient(QDockWidget* dock);
// Docks the window into the site under the point, on the side nearer to it: a narrow site takes
// it anywhere, a wide one near its left or right edge. False when no site is there.
bool DockAt(QDockWidget* dock, const QPoint& globalPos);
// Docks the window into the site on that side (or the other one when that side is not allowed to
// it), shown or hidden as it was.
void DockInto(QMainWindow* site, QDockWidget* dock, Qt::DockWidgetArea side);
// The site the window is docked in; nullptr while it floats.
QMainWindow* DockSiteOf(const QDockWidget* dock);

} // namespace gui
