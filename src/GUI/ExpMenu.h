// Where a choice menu opens and how many columns it gets.
#pragma once

class QObject;
class QWidget;

namespace gui {

class TImageListBox;

// Rows of buttons that fit the height; 0 when not even one does.
int RowsThatFit(int availableHeight, int itemHeight, int verticalSpacing);
// The smallest column count from 1 to 15 that holds the items in the rows; 1 when none does.
int ColumnsForItems(int rows, int count);
// Columns of a menu docked at the left or right edge: about count / rows, at least 1.
int SideColumns(int rows, int count);
// Columns of a menu spread over a width: as many as fit, at least 1.
int SpreadColumns(int width, int itemWidth, int horizontalSpacing);

// Height the main window leaves a choice menu below the section pager.
int ExpMenuAvailableHeight(const TImageListBox* menu);
int RowsThatFit(const TImageListBox* menu);
int ColumnsForItems(const TImageListBox* menu, int count);
// Left edge of a menu opened next to the sender's selected button: the button's own left edge on
// the main window.
int ExpMenuDefaultLeft(const QObject* sender);
// The left edge of a menu opened next to its button (its width already fitted) from where it was
// placed: a menu narrower than that distance ends under the end of the section button, a
// transparent one that fits moves back by two spacings, one too far left goes to the section
// pager's left edge; the menu stays on the window.
int ClampedExpMenuLeft(const TImageListBox* menu, const QWidget* form, int left);
// EXP_MENU_POSITION of the user's look row: 0 next to the button, 1 left, 2 right, 3 top, 4 bottom.
int ExpMenuPosition(int userKey);
// Opens a choice menu on the main window by the current user's menu position.
void ShowExpMenu(QObject* sender, TImageListBox* menu);
// Lays the menu out for a position within the main window; another position leaves it as it is.
void PlaceExpMenu(QObject* sender, TImageListBox* menu, int position);

} // namespace gui
