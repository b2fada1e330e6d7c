// Connects the main window to the configurable GUI.
#pragma once

namespace shell {
class TfrmMain;
}

namespace gui {

// Creates the GUI panel and the background box on the main window and sets the main-window
// hooks the GUI serves: item registry load, GUI build, command run, choice menus, layout save.
void InstallGUIHooks(shell::TfrmMain* main);

} // namespace gui
