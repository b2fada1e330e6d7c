// The GUI customisation actions of the command form and the helpers they share with the commands.
#pragma once

namespace gui {

class TActionList;
struct ImageListItem;

// The GUI customisation actions (GUIActionList of the command form).
TActionList& GUIActionList();
// Fills the list with the customisation actions that work on the sections and their buttons.
void RegisterGUIActions(TActionList& list);

// Shows or hides the stay-on-top user panel when it exists; the main window is repainted in every case.
void ShowUserPanel(bool visible);
// The stay-on-top user panel steps aside while a command's modal window is up, and shows again after.
class UserPanelAside {
public:
    UserPanelAside() { ShowUserPanel(false); }
    ~UserPanelAside() { ShowUserPanel(true); }
    UserPanelAside(const UserPanelAside&) = delete;
    UserPanelAside& operator=(const UserPanelAside&) = delete;
};
// Copies a button into the user panel (created and shown when needed): at the panel's selected
// button, else before its end-program button; the panel refits. False when not copied (a tag it holds).
bool AddButtonToUserPanel(const ImageListItem& item);
// Writes the main section pager's layout for the current user, once a build has read it.
void SaveMainGUILayout();
// Builds the ribbon for the current user and opens its first section.
void BuildCurrentUserGUI();

} // namespace gui
