// The dispatch of the GUI's buttons to commands, and the choice menus it closes and focuses.
#pragma once

namespace platform {
class MemTable;
}

namespace gui {

class TActionList;
class TImageListBox;

// Runs the command of the box's selected button: tag -> item row -> command of that exact name,
// called with the box as sender. Nothing runs for an unknown tag or name; a failing command is
// reported with the common exception reporter.
void ExecuteItemAction(platform::MemTable& items, const TActionList& actions, TImageListBox* box);
// Gives a box the main window's click, Enter and Shift+arrow handlers (once).
void AttachBoxCommandHandlers(TImageListBox* box);
// The same, and its right clicks open its popup.
void AttachBoxHandlers(TImageListBox* box);
// Hides the open choice menus (form boxes whose name does not begin with APPTAB) and shows the user
// panel again.
void CloseExpMenus();
// Gives the focus to a shown choice menu.
void FocusOpenExpMenus();

} // namespace gui
