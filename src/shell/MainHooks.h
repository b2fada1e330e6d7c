// Calls from the main window into the report and GUI parts of the program. Each part sets the
// hooks it serves when it is created; an unset hook does nothing.
#pragma once
#include <QString>
#include <functional>

class QObject;

namespace shell {
class TfrmMain;
}

namespace shell {

struct MainHooks {
    // The main window was created (before it is shown and first activated).
    std::function<void(TfrmMain* main)> mainWindowCreated;
    // Runs a command of the command form by name (acDelete, acCopy ...) with the sender.
    std::function<void(const QString& command, QObject* sender)> runCommand;
    // Hot keys: the key text of a key press and the lookup that runs its command (false when no button
    // carries the key).
    std::function<QString(int key, Qt::KeyboardModifiers modifiers)> hotKeyText;
    std::function<bool(const QString& keyText)> executeHotKey;
    // Creates the user panel when it does not exist and shows it (the designer's right click).
    std::function<void()> showUserPrivPanel;
    // F10: shows or hides the alignment palette.
    std::function<void()> toggleAlignPalette;
    // Closes the open choice menus of the ribbon.
    std::function<void()> closeExpMenus;
    // First activation: item registry, GUI build for the current user, popup registration.
    std::function<void()> loadGUIItems;
    std::function<void()> buildMainGUI;
    std::function<void()> registerPopups;
    // Opens a report file in a new designer window.
    std::function<void(const QString& fileName)> openReportFile;
    // Writes the user's section and button layout at close.
    std::function<void()> saveGUIMenu;
    // Shows the property inspector (F12).
    std::function<void()> showInspector;
    // The registry browser of button pictures (the hidden button BitBtn1, Ctrl+Shift+O).
    std::function<void()> showAppMenuItems;
};

MainHooks& Hooks();

} // namespace shell
