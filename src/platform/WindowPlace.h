// Where a window stands when it opens: in the middle of another window or of the screen.
#pragma once

class QWidget;

namespace platform {

// Moves the window (not yet shown, at its size) to the middle of `over`'s window, kept on
// `over`'s screen; without `over`, to the middle of the primary screen.
void CentreOnWindow(QWidget& window, const QWidget* over);
// Moves the window to the middle of the screen `near` is on (the primary screen without it).
void CentreOnScreen(QWidget& window, const QWidget* near = nullptr);

} // namespace platform
