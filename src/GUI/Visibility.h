// Showing and hiding the main window's GUI panel and background box, the background picture,
// window-state codes and bringing a window to the front.
#pragma once
#include <Qt>

class QWidget;

namespace gui {

class TImageListBox;

void HideAppGUIPanel();
void ShowAppGUIPanel();
void HideBackgroundBox();
void ShowBackgroundBox();
// Expands the panel around the main section pager when it is collapsed.
void ExpandAppMenuPanel();
// The user's background picture in the box when the user's look row asks for it (and holds one);
// otherwise the box is hidden. Errors of the query reach the caller.
void LoadBackgroundImage(int userKey, TImageListBox* box);
// One item of the screen's size, no captions: the box shows a single picture.
void MakeSinglePictureBox(TImageListBox* box);
// The widget takes its parent's whole area, now and whenever the parent is resized.
void KeepFillingParent(QWidget* widget);
// True in the start modes that load no pictures (-r, -ur, -rsl).
bool PicturesOff();
// Removes the click, mouse and key handlers of a box, so that it runs no command.
void DetachBoxEvents(TImageListBox* box);
// 0 normal, 1 minimised, 2 maximised; any other code gives the default.
int WindowStateCode(Qt::WindowStates state);
Qt::WindowStates WindowStateFromCode(int code, Qt::WindowStates fallback);
// Raises and activates the window; a minimised one is shown normal first. True when it is active.
bool ForceForegroundWindow(QWidget* window);

} // namespace gui
